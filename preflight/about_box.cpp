// about_box.cpp: the box's layout, painting and its own small event loop.
#include "preflight/about_box.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <memory>

#include "preflight/x_canvas.h"

namespace preflight {
namespace {

constexpr int kWidth = 260;
constexpr int kHeight = 100;
constexpr Rect kIconRect{14, 14, 32, 32};
constexpr int kTextX = 62;
constexpr int kTextTop = 22;
// The OK button sits 12 pixels in from the right and bottom edges: x = 260 − 75 − 12 = 173, y =
// 100 − 23 − 12 = 65.
constexpr Rect kOkRect{kWidth - 75 - 12, kHeight - 23 - 12, 75, 23};

// Icon 128 of the program: a small window with a title bar.
void paintIcon(XCanvas& canvas) {
  // The icon is painted in its 32 × 32 square at (14, 14): an 8-pixel title band, a dark outline,
  // and two 3-pixel lines at y + 14 and y + 20, 20 and 16 pixels wide.
  const Rect& r = kIconRect;
  canvas.fill(r, kWindowColour);
  canvas.fill({r.x, r.y, r.width, 8}, kHighlightColour);
  canvas.outline(r, kDarkShadowColour);
  canvas.fill({r.x + 6, r.y + 14, r.width - 12, 3}, kShadowColour);
  canvas.fill({r.x + 6, r.y + 20, r.width - 16, 3}, kShadowColour);
}

// The constructor creates and maps a top-level window, `run` reads events until `m_closed` is set,
// and the destructor releases the canvas and then the window.
class AboutBox {
 public:
  AboutBox(Display* display, Window owner, XftFont* font) : m_display(display), m_font(font) {
    int screen = DefaultScreen(display);
    int ownerX = 0;
    int ownerY = 0;
    Window child;
    XWindowAttributes ownerAttributes{};
    XGetWindowAttributes(display, owner, &ownerAttributes);
    // Translating the owner's (0, 0) to root coordinates gives its position on screen. For a 400 ×
    // 300 owner, the box lands at that position plus (70, 100).
    XTranslateCoordinates(display, owner, RootWindow(display, screen), 0, 0, &ownerX, &ownerY, &child);
    Rect rect{ownerX + (ownerAttributes.width - kWidth) / 2, ownerY + (ownerAttributes.height - kHeight) / 2, kWidth,
              kHeight};

    XSetWindowAttributes attributes{};
    attributes.background_pixel = WhitePixel(display, screen);
    attributes.event_mask = ExposureMask | KeyPressMask | ButtonPressMask | ButtonReleaseMask |
                            PointerMotionMask | StructureNotifyMask;
    // The window is a child of the root, not of the owner; the transient hint and the dialog and
    // modal properties set below are what keep it over the owner.
    m_window = XCreateWindow(display, RootWindow(display, screen), rect.x, rect.y, kWidth, kHeight, 0,
                             CopyFromParent, InputOutput, CopyFromParent, CWBackPixel | CWEventMask, &attributes);
    setTitleAndClass(display, m_window, kAboutTitle, "preflight", "PREFLIGHT_ABOUT");
    fixGeometry(display, m_window, rect);
    XSetTransientForHint(display, m_window, owner);
    Atom type = XInternAtom(display, "_NET_WM_WINDOW_TYPE_DIALOG", False);
    XChangeProperty(display, m_window, XInternAtom(display, "_NET_WM_WINDOW_TYPE", False), XA_ATOM, 32,
                    PropModeReplace, reinterpret_cast<unsigned char*>(&type), 1);
    Atom modal = XInternAtom(display, "_NET_WM_STATE_MODAL", False);
    XChangeProperty(display, m_window, XInternAtom(display, "_NET_WM_STATE", False), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&modal), 1);
    // With WM_DELETE_WINDOW in the window's protocols, the window manager's close button arrives
    // as a ClientMessage instead of ending the connection.
    m_deleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);
    XSetWMProtocols(display, m_window, &m_deleteWindow, 1);
    m_canvas = std::make_unique<XCanvas>(display, m_window, kWidth, kHeight);
    XMapRaised(display, m_window);
  }

  ~AboutBox() {
    // The canvas draws into the window, so it is released before the window is destroyed. The
    // flush sends the destroy request now, since the caller may not read events soon.
    m_canvas.reset();
    XDestroyWindow(m_display, m_window);
    XFlush(m_display);
  }

  // Every event of the box's own window goes to `handle`; every other event goes to `ownerEvent`,
  // and a false answer ends the loop as a close would.
  void run(const std::function<bool(XEvent&)>& ownerEvent) {
    while (!m_closed) {
      XEvent event;
      XNextEvent(m_display, &event);
      if (event.xany.window == m_window) {
        handle(event);
      } else if (!ownerEvent(event)) {
        m_closed = true;
      }
    }
  }

 private:
  void paint() {
    m_canvas->fill({0, 0, kWidth, kHeight}, kFaceColour);
    paintIcon(*m_canvas);
    m_canvas->text(m_font, kTextX, kTextTop, kAboutText, kTextColour);
    // The first flag is true only while Button1 is held on OK and the pointer is still over it, so
    // dragging off the button paints it released.
    drawPushButton(*m_canvas, kOkRect, m_font, "OK",
                   {m_okHeld && m_pointerOnOk, true, true});
    m_canvas->present();
  }

  void handle(XEvent& event) {
    switch (event.type) {
      case Expose:
        // A count of 0 marks the last Expose of a series, so one paint covers all of them.
        if (event.xexpose.count == 0) paint();
        break;
      case MapNotify:
        // The box takes the keyboard as soon as it shows.
        XSetInputFocus(m_display, m_window, RevertToParent, CurrentTime);
        break;
      case KeyPress: {
        // Index 0 gives the keysym without Shift, so Shift+Enter or Shift+Space still closes the
        // box.
        KeySym key = XLookupKeysym(&event.xkey, 0);
        if (key == XK_Return || key == XK_KP_Enter || key == XK_space || key == XK_Escape) m_closed = true;
        break;
      }
      case ButtonPress:
        // A press only arms the button; the box closes on a release inside it.
        if (event.xbutton.button == Button1 && kOkRect.contains(event.xbutton.x, event.xbutton.y)) {
          m_okHeld = m_pointerOnOk = true;
          paint();
        }
        break;
      case MotionNotify:
        if (m_okHeld) {
          m_pointerOnOk = kOkRect.contains(event.xmotion.x, event.xmotion.y);
          paint();
        }
        break;
      case ButtonRelease:
        if (event.xbutton.button == Button1 && m_okHeld) {
          m_okHeld = false;
          // A release outside OK disarms the button without closing the box.
          if (kOkRect.contains(event.xbutton.x, event.xbutton.y)) m_closed = true;
          paint();
        }
        break;
      case ClientMessage:
        // For the WM_PROTOCOLS message, the first data word holds the protocol atom.
        if (static_cast<Atom>(event.xclient.data.l[0]) == m_deleteWindow) m_closed = true;
        break;
      case DestroyNotify:
        m_closed = true;
        break;
      default:
        break;
    }
  }

  Display* m_display;
  XftFont* m_font;
  Window m_window = 0;
  Atom m_deleteWindow = 0;
  std::unique_ptr<XCanvas> m_canvas;
  bool m_closed = false;
  bool m_okHeld = false;
  bool m_pointerOnOk = false;
};

}  // namespace

// The box lives on the stack, so its window is destroyed before this function returns to the
// owner's loop.
void showAboutBox(Display* display, Window owner, XftFont* font, const std::function<bool(XEvent&)>& ownerEvent) {
  AboutBox box(display, owner, font);
  box.run(ownerEvent);
}

}  // namespace preflight
