// x_canvas.h: drawing for preflight's two windows on Xlib and Xft, with
// nothing from a widget toolkit: fonts chosen to cover their texts, a back
// buffer each window paints whole and then shows, and the classic 3-D push
// button both windows have.
#pragma once

#include <X11/Xft/Xft.h>
#include <X11/Xlib.h>

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace preflight {

struct Rect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  bool contains(int px, int py) const { return px >= x && py >= y && px < x + width && py < y + height; }
};

// Colours of the classic desktop look, as Xft colour names.
inline constexpr const char* kWindowColour = "#ffffff";   // window background
inline constexpr const char* kTextColour = "#000000";
inline constexpr const char* kFaceColour = "#f0f0f0";     // buttons, menu bar, dialogs
inline constexpr const char* kLightColour = "#ffffff";
inline constexpr const char* kShadowColour = "#a0a0a0";
inline constexpr const char* kDarkShadowColour = "#696969";
inline constexpr const char* kHighlightColour = "#0078d7";  // chosen menu item
inline constexpr const char* kHighlightTextColour = "#ffffff";

// Opens the font nearest to `families` at `pixelSize` that holds every
// character of `coverText`: Xft draws a string in one font without falling
// back per character, so the Chinese texts need a font that has them all.
// `language` (e.g. "zh-tw") picks the regional glyph forms. Never null while
// the display has any font; the caller closes it with XftFontClose.
XftFont* openFont(Display* display, int screen, const std::vector<std::string>& families, double pixelSize,
                  std::string_view coverText, const char* language);

// A caption with "&" marking its mnemonic: the text shown and the key.
std::string withoutMnemonic(std::string_view caption);
char mnemonicOf(std::string_view caption);  // lower case; 0 when none

class XCanvas {
 public:
  XCanvas(Display* display, Window window, int width, int height);
  ~XCanvas();
  XCanvas(const XCanvas&) = delete;
  XCanvas& operator=(const XCanvas&) = delete;

  void fill(const Rect& rect, const char* colour);
  void outline(const Rect& rect, const char* colour);
  // A dotted outline, as keyboard focus is shown.
  void dottedOutline(const Rect& rect, const char* colour);
  // Text whose cell's top-left corner is (x, top).
  void text(XftFont* font, int x, int top, std::string_view text, const char* colour);
  // A caption with its mnemonic underlined.
  void caption(XftFont* font, int x, int top, std::string_view caption, const char* colour);
  int textWidth(XftFont* font, std::string_view text) const;

  // Copies the back buffer to the window.
  void present();

 private:
  const XftColor& colour(const char* name);

  Display* m_display;
  Window m_window;
  int m_width;
  int m_height;
  Pixmap m_buffer;
  XftDraw* m_draw;
  GC m_gc;
  std::map<std::string, XftColor> m_colours;
};

struct ButtonLook {
  bool pressed = false;    // sunken while the mouse holds it
  bool isDefault = false;  // the extra dark frame of the default button
  bool focused = false;    // the dotted focus outline
};

void drawPushButton(XCanvas& canvas, const Rect& rect, XftFont* font, std::string_view caption,
                    const ButtonLook& look);

// Sets a window's title as UTF-8 (WM_NAME and _NET_WM_NAME) and its class.
void setTitleAndClass(Display* display, Window window, std::string_view title, const char* resourceName,
                      const char* className);

// Fixes a window's size (no resizing) and asks for its outer corner, the
// window manager's frame included, at the position given.
void fixGeometry(Display* display, Window window, const Rect& rect);

}  // namespace preflight
