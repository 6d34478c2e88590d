// check_window.h: the window shown while the launcher's runtime is missing,
// drawn with Xlib and Xft (the program must run where Qt is missing).
//
// Layout, in the window's own pixels (the window manager's frame is outside):
// a menu bar of kMenuBarHeight along the top, and below it the client area
// with the message at (15, 50) and the "確定" button at (160, 150), 60 × 30.
// The window is 400 × 300 and cannot be resized; its outer corner (the
// window manager's frame included) is at ((screen width − 400) / 2,
// (screen height − 300) / 2).
//
// Input: "確定" by click, Enter or Space (it holds the focus); the menus by
// click or Alt+F / Alt+H, arrows, Enter, Escape and the items' letters;
// Alt+? and Alt+/ open the about box. Closing the window in any way ends the
// program's loop.
#pragma once

#include "preflight/prerequisite_check.h"

namespace preflight {

inline constexpr const char* kWindowTitle = "VC按裝元件檢查";
inline constexpr const char* kWindowClass = "PREFLIGHT";
inline constexpr const char* kMissingRuntimeMessage = "尚未按裝VC關聯元件，請按【確定】按鈕繼續按裝。";
inline constexpr const char* kConfirmCaption = "確定";

class XCheckWindow : public CheckWindow {
 public:
  // Opens the display (DISPLAY) only now: when the runtime is present no
  // window is ever made. std::nullopt when the display cannot be opened.
  std::optional<int> runUntilClosed(const std::function<void()>& confirm) override;
};

}  // namespace preflight
