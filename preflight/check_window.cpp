// check_window.cpp: the main window's layout, painting, menus and loop.
#include "preflight/check_window.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "preflight/about_box.h"
#include "preflight/x_canvas.h"

namespace preflight {
namespace {

constexpr int kWindowWidth = 400;
constexpr int kWindowHeight = 300;
constexpr int kMenuBarHeight = 20;
constexpr int kMessageX = 15;
constexpr int kMessageTop = 50;
// In window pixels the button's top is 20 + 150 = 170, just under the menu bar.
constexpr Rect kConfirmRect{160, kMenuBarHeight + 150, 60, 30};
constexpr int kMenuItemHeight = 22;
constexpr int kMenuMinimumWidth = 120;

// Command numbers of the window's controls and menu items.
constexpr int kCommandConfirm = 7;
constexpr int kCommandAbout = 104;
constexpr int kCommandExit = 105;

// A `&` in a caption marks its mnemonic letter; drawing and width measurement go through
// `caption`, `withoutMnemonic` and `mnemonicOf`.
struct MenuItem {
  const char* caption;
  int command;
};
struct Menu {
  const char* caption;
  std::vector<MenuItem> items;
};
// Titles are laid out left to right in this array's order; arrow keys wrap around it.
const std::array<Menu, 2> kMenus = {{
    {"&File", {{"E&xit", kCommandExit}}},
    {"&Help", {{"&About ...", kCommandAbout}}},
}};

// Motif hints: the window manager gives the window a title bar with its
// menu and close button, and no resizing, minimising or maximising.
struct MotifHints {
  // Five long fields, matching the count of 5 in the format-32 `XChangeProperty` below, since Xlib
  // passes format-32 data as longs.
  unsigned long flags;
  unsigned long functions;
  unsigned long decorations;
  long inputMode;
  unsigned long status;
};
// Flag bits 1 and 2 mark the functions and decorations fields as valid; 4 | 32 allows move and
// close; 2 | 8 | 16 asks for border, title and window menu.
constexpr unsigned long kMotifFunctionsAndDecorations = 1 | 2;
constexpr unsigned long kMotifMoveAndClose = 4 | 32;
constexpr unsigned long kMotifBorderTitleMenu = 2 | 8 | 16;

class MainWindow {
 public:
  // Each font is opened with the text it must draw: the message font with the message, the UI font
  // with every caption and letter the menus and buttons use. On a 1920 × 1080 screen the window
  // goes to (760, 390).
  MainWindow(Display* display, std::function<void()> confirm) : m_display(display), m_confirm(std::move(confirm)) {
    int screen = DefaultScreen(display);
    m_messageFont = openFont(display, screen, {"PMingLiU", "新細明體"}, 16, kMissingRuntimeMessage, "zh-tw");
    m_uiFont = openFont(display, screen, {"Tahoma", "DejaVu Sans", "sans-serif"}, 12,
                        std::string(kConfirmCaption) + "FileExitHelpAbout .OK", "zh-tw");

    Rect rect{(DisplayWidth(display, screen) - kWindowWidth) / 2, (DisplayHeight(display, screen) - kWindowHeight) / 2,
              kWindowWidth, kWindowHeight};
    XSetWindowAttributes attributes{};
    attributes.background_pixel = WhitePixel(display, screen);
    attributes.event_mask = ExposureMask | KeyPressMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask |
                            FocusChangeMask | StructureNotifyMask;
    m_window = XCreateWindow(display, RootWindow(display, screen), rect.x, rect.y, rect.width, rect.height, 0,
                             CopyFromParent, InputOutput, CopyFromParent, CWBackPixel | CWEventMask, &attributes);
    setTitleAndClass(display, m_window, kWindowTitle, "preflight", kWindowClass);
    fixGeometry(display, m_window, rect);
    MotifHints motif{kMotifFunctionsAndDecorations, kMotifMoveAndClose, kMotifBorderTitleMenu, 0, 0};
    Atom motifAtom = XInternAtom(display, "_MOTIF_WM_HINTS", False);
    XChangeProperty(display, m_window, motifAtom, motifAtom, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&motif), 5);
    m_deleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);
    XSetWMProtocols(display, m_window, &m_deleteWindow, 1);
    // `paint` dereferences the canvas, so it has to exist before the first Expose.
    m_canvas = std::make_unique<XCanvas>(display, m_window, kWindowWidth, kWindowHeight);
    XMapWindow(display, m_window);
    XFlush(display);
  }

  // `destroy` returns at once when the window is already gone; the fonts are closed after it in
  // every case.
  ~MainWindow() {
    destroy();
    XftFontClose(m_display, m_messageFont);
    XftFontClose(m_display, m_uiFont);
  }

  // Events of other windows are dropped. The loop ends when `m_destroyed` is set by `destroy`, by
  // DestroyNotify, or by the about box's callback.
  void run() {
    while (!m_destroyed) {
      XEvent event;
      XNextEvent(m_display, &event);
      if (event.xany.window == m_window) handle(event);
    }
  }

 private:
  // Titles are placed by summing widths: each is its caption's width without the `&` plus 14
  // pixels. If "File" measures 20, Help starts at x = 34. The loop has no bound, so `menu` must be
  // below `kMenus.size()`.
  Rect menuTitleRect(std::size_t menu) const {
    int x = 0;
    for (std::size_t i = 0;; ++i) {
      int width = m_canvas->textWidth(m_uiFont, withoutMnemonic(kMenus[i].caption)) + 14;
      if (i == menu) return {x, 0, width, kMenuBarHeight};
      x += width;
    }
  }

  // Width is the widest item plus 40, but never below 120; height is 22 per item plus a 2-pixel
  // border on each side, so a one-item menu is 26 tall.
  Rect dropDownRect(std::size_t menu) const {
    int width = kMenuMinimumWidth;
    for (const MenuItem& item : kMenus[menu].items)
      width = std::max(width, m_canvas->textWidth(m_uiFont, withoutMnemonic(item.caption)) + 40);
    return {menuTitleRect(menu).x, kMenuBarHeight, width, static_cast<int>(kMenus[menu].items.size()) * kMenuItemHeight + 4};
  }

  Rect itemRect(std::size_t menu, std::size_t item) const {
    Rect box = dropDownRect(menu);
    return {box.x + 2, box.y + 2 + static_cast<int>(item) * kMenuItemHeight, box.width - 4, kMenuItemHeight};
  }

  int titleAt(int x, int y) const {
    for (std::size_t i = 0; i < kMenus.size(); ++i)
      if (menuTitleRect(i).contains(x, y)) return static_cast<int>(i);
    return -1;
  }

  // Returns −1 when no menu is open or the point lies in none of its rows.
  int itemAt(int x, int y) const {
    if (m_openMenu < 0) return -1;
    for (std::size_t i = 0; i < kMenus[m_openMenu].items.size(); ++i)
      if (itemRect(m_openMenu, i).contains(x, y)) return static_cast<int>(i);
    return -1;
  }

  // The drop-down is painted last so it covers the message and button beneath it. After `destroy`
  // the canvas is gone, which is why this returns early.
  void paint() {
    if (m_destroyed) return;
    XCanvas& canvas = *m_canvas;
    canvas.fill({0, 0, kWindowWidth, kWindowHeight}, kWindowColour);
    canvas.fill({0, 0, kWindowWidth, kMenuBarHeight}, kFaceColour);
    // This centres the text in the 20-pixel bar: for ascent + descent of 14, the top is 3.
    int textTop = (kMenuBarHeight - (m_uiFont->ascent + m_uiFont->descent)) / 2;
    for (std::size_t i = 0; i < kMenus.size(); ++i) {
      Rect title = menuTitleRect(i);
      bool open = m_openMenu == static_cast<int>(i);
      if (open) canvas.fill(title, kHighlightColour);
      canvas.caption(m_uiFont, title.x + 7, textTop, kMenus[i].caption, open ? kHighlightTextColour : kTextColour);
    }
    canvas.text(m_messageFont, kMessageX, kMenuBarHeight + kMessageTop, kMissingRuntimeMessage, kTextColour);
    drawPushButton(canvas, kConfirmRect, m_uiFont, kConfirmCaption,
                   {m_confirmHeld && m_pointerOnConfirm, true, m_focused && m_openMenu < 0});
    if (m_openMenu >= 0) {
      Rect box = dropDownRect(m_openMenu);
      canvas.fill(box, kFaceColour);
      canvas.outline(box, kShadowColour);
      for (std::size_t i = 0; i < kMenus[m_openMenu].items.size(); ++i) {
        Rect row = itemRect(m_openMenu, i);
        bool chosen = m_chosenItem == static_cast<int>(i);
        if (chosen) canvas.fill(row, kHighlightColour);
        int top = row.y + (row.height - (m_uiFont->ascent + m_uiFont->descent)) / 2;
        canvas.caption(m_uiFont, row.x + 20, top, kMenus[m_openMenu].items[i].caption,
                       chosen ? kHighlightTextColour : kTextColour);
      }
    }
    canvas.present();
  }

  // A chosen item of −1 highlights no row; the mouse opens menus that way and the keyboard with
  // row 0.
  void openMenu(int menu, int chosenItem) {
    m_openMenu = menu;
    m_chosenItem = chosenItem;
    paint();
  }

  void closeMenu() {
    if (m_openMenu < 0) return;
    m_openMenu = -1;
    m_chosenItem = -1;
    paint();
  }

  // The menu index is kept first because `closeMenu` clears it. The menu is closed and repainted
  // before the command runs, so the about box or exit never sees it open.
  void chooseItem(int item) {
    int menu = m_openMenu;
    closeMenu();
    if (menu >= 0 && item >= 0) execute(kMenus[menu].items[item].command);
  }

  void execute(int command) {
    switch (command) {
      case kCommandConfirm:
        // Shown released while the installer runs; the window repaints
        // again only after the registrations.
        paint();
        // The callback runs to its end in this thread, and no events are read meanwhile.
        m_confirm();
        // A close request: handled as the window's close button is.
        destroy();
        break;
      case kCommandAbout:
        // Events of other windows pass through. The owner's events only repaint it. A
        // DestroyNotify ends the box, and `run`'s loop then stops too because `m_destroyed` is
        // set.
        showAboutBox(m_display, m_window, m_uiFont, [this](XEvent& event) {
          if (event.xany.window != m_window) return true;
          // Disabled while the box is up: the window only repaints.
          if (event.type == Expose && event.xexpose.count == 0) paint();
          if (event.type == DestroyNotify) m_destroyed = true;
          return !m_destroyed;
        });
        break;
      case kCommandExit:
        destroy();
        break;
      default:
        break;
    }
  }

  // `m_destroyed` can be set while `m_window` is still nonzero when the about box's callback saw
  // DestroyNotify. Then only the canvas is released, since the server has already destroyed the
  // window.
  void destroy() {
    if (m_window == 0) return;
    m_canvas.reset();
    if (!m_destroyed) XDestroyWindow(m_display, m_window);
    XFlush(m_display);
    m_window = 0;
    m_destroyed = true;
  }

  void handleKey(XKeyEvent& event) {
    char text[8];
    KeySym key = NoSymbol;
    // XLookupString applies Shift, so Alt+Shift+/ arrives as `XK_question` on layouts that put ?
    // there.
    XLookupString(&event, text, sizeof text, &key, nullptr);
    bool alt = (event.state & Mod1Mask) != 0;
    if (alt && (key == XK_question || key == XK_slash)) {
      closeMenu();
      execute(kCommandAbout);
      return;
    }
    if (alt) {
      KeySym lower, upper;
      // The keysym is lowered so that Alt+F and Alt+Shift+F both open the File menu.
      XConvertCase(key, &lower, &upper);
      for (std::size_t i = 0; i < kMenus.size(); ++i) {
        if (lower == static_cast<KeySym>(mnemonicOf(kMenus[i].caption))) {
          openMenu(static_cast<int>(i), 0);
          return;
        }
      }
    }
    // While a menu is open, every other key belongs to it, so Enter chooses an item instead of
    // confirming.
    if (m_openMenu >= 0) {
      handleMenuKey(key);
      return;
    }
    // The button holds the focus, so Enter and Space press it when no menu is open.
    if (key == XK_Return || key == XK_KP_Enter || key == XK_space) execute(kCommandConfirm);
  }

  void handleMenuKey(KeySym key) {
    const std::vector<MenuItem>& items = kMenus[m_openMenu].items;
    int count = static_cast<int>(items.size());
    int menus = static_cast<int>(kMenus.size());
    switch (key) {
      case XK_Escape:
        closeMenu();
        return;
      case XK_Left:
        // Adding `menus − 1` before the modulo keeps the result nonnegative: with 2 menus, Left
        // from 0 gives 1.
        openMenu((m_openMenu + menus - 1) % menus, 0);
        return;
      case XK_Right:
        openMenu((m_openMenu + 1) % menus, 0);
        return;
      case XK_Up:
        // With 3 items, Up from row 0 gives 2 and Down from −1 gives 0.
        openMenu(m_openMenu, (m_chosenItem + count - 1) % count);
        return;
      case XK_Down:
        openMenu(m_openMenu, (m_chosenItem + 1) % count);
        return;
      case XK_Return:
      case XK_KP_Enter:
      case XK_space:
        // With no row chosen (−1), `chooseItem` only closes the menu.
        chooseItem(m_chosenItem);
        return;
      default:
        break;
    }
    KeySym lower, upper;
    XConvertCase(key, &lower, &upper);
    for (int i = 0; i < count; ++i) {
      if (lower == static_cast<KeySym>(mnemonicOf(items[i].caption))) {
        chooseItem(i);
        return;
      }
    }
  }

  // While a menu is open, a press on its own title closes it, on another title switches to it, and
  // outside both title and drop-down closes it. A press inside the drop-down does nothing, since
  // choosing happens on release.
  void handlePress(const XButtonEvent& event) {
    if (event.button != Button1) return;
    if (m_openMenu >= 0) {
      int title = titleAt(event.x, event.y);
      if (title == m_openMenu) {
        closeMenu();
      } else if (title >= 0) {
        openMenu(title, -1);
      } else if (!dropDownRect(m_openMenu).contains(event.x, event.y)) {
        // A click beside an open menu only closes it.
        closeMenu();
      }
      return;
    }
    // With no menu open, a press on a title opens it without a chosen row, and a press on the
    // button only arms it.
    if (int title = titleAt(event.x, event.y); title >= 0) {
      openMenu(title, -1);
    } else if (kConfirmRect.contains(event.x, event.y)) {
      m_confirmHeld = m_pointerOnConfirm = true;
      paint();
    }
  }

  void handleRelease(const XButtonEvent& event) {
    if (event.button != Button1) return;
    if (m_openMenu >= 0) {
      // A release outside every row leaves the menu open, so a click to open and a second click on
      // an item both work.
      if (int item = itemAt(event.x, event.y); item >= 0) chooseItem(item);
      return;
    }
    // A release after dragging off the button disarms it and repaints without confirming.
    if (!m_confirmHeld) return;
    m_confirmHeld = false;
    if (kConfirmRect.contains(event.x, event.y)) {
      execute(kCommandConfirm);
    } else {
      paint();
    }
  }

  // PointerMotionMask reports motion without a button held too. So hovering another title switches
  // menus, hovering a row highlights it, and leaving the rows keeps the last highlight.
  void handleMotion(const XMotionEvent& event) {
    if (m_openMenu >= 0) {
      int title = titleAt(event.x, event.y);
      if (title >= 0 && title != m_openMenu) {
        openMenu(title, -1);
      } else if (int item = itemAt(event.x, event.y); item != m_chosenItem && item >= 0) {
        openMenu(m_openMenu, item);
      }
    } else if (m_confirmHeld) {
      bool inside = kConfirmRect.contains(event.x, event.y);
      // This repaints only when the pointer crosses the button's edge, not on every motion.
      if (inside != m_pointerOnConfirm) {
        m_pointerOnConfirm = inside;
        paint();
      }
    }
  }

  void handle(XEvent& event) {
    switch (event.type) {
      case Expose:
        if (event.xexpose.count == 0) paint();
        break;
      case KeyPress:
        handleKey(event.xkey);
        break;
      case ButtonPress:
        handlePress(event.xbutton);
        break;
      case ButtonRelease:
        handleRelease(event.xbutton);
        break;
      case MotionNotify:
        handleMotion(event.xmotion);
        break;
      case FocusIn:
        m_focused = true;
        paint();
        break;
      case FocusOut:
        m_focused = false;
        // Losing the focus drops any open menu and the focus mark in a single paint.
        m_openMenu = -1;
        m_chosenItem = -1;
        paint();
        break;
      case ClientMessage:
        if (static_cast<Atom>(event.xclient.data.l[0]) == m_deleteWindow) destroy();
        break;
      case DestroyNotify:
        // Destroyed from outside (or by destroy(), which already knows).
        m_destroyed = true;
        m_window = 0;
        m_canvas.reset();
        break;
      default:
        break;
    }
  }

  Display* m_display;
  std::function<void()> m_confirm;
  XftFont* m_messageFont = nullptr;
  XftFont* m_uiFont = nullptr;
  Window m_window = 0;
  Atom m_deleteWindow = 0;
  std::unique_ptr<XCanvas> m_canvas;
  bool m_destroyed = false;
  bool m_focused = false;
  int m_openMenu = -1;
  int m_chosenItem = -1;
  bool m_confirmHeld = false;
  bool m_pointerOnConfirm = false;
};

}  // namespace

// The display is opened only here. The inner block makes `MainWindow`'s destructor close its
// window and fonts before the display connection closes.
std::optional<int> XCheckWindow::runUntilClosed(const std::function<void()>& confirm) {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return std::nullopt;
  {
    MainWindow window(display, confirm);
    window.run();
  }
  XCloseDisplay(display);
  // The loop ends when the window is destroyed, with exit code 0.
  return 0;
}

}  // namespace preflight
