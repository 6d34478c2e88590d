// about_box.h: the program's about box, "About preflight", shown modally
// over the main window from Help/About or Alt+? / Alt+/. OK (Enter, Space,
// a click) or Cancel (Escape, the window's close button) closes it.
#pragma once

#include <X11/Xft/Xft.h>
#include <X11/Xlib.h>

#include <functional>

namespace preflight {

inline constexpr const char* kAboutTitle = "About preflight";
inline constexpr const char* kAboutText = "preflight, Version 1.0";

// Shows the box centred over `owner` and returns when it closes. While it is
// up, events of other windows go to `ownerEvent`: the owner repaints but takes
// no input; `ownerEvent` returns false when the owner is gone, which closes
// the box too.
void showAboutBox(Display* display, Window owner, XftFont* font, const std::function<bool(XEvent&)>& ownerEvent);

}  // namespace preflight
