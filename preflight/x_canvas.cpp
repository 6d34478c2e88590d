// x_canvas.cpp: Xft text on a pixmap back buffer; window properties.
#include "preflight/x_canvas.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <fontconfig/fontconfig.h>

#include <cctype>

namespace preflight {

// Builds a fontconfig pattern from the families, size, regular weight, roman slant, optional
// language and the characters of coverText. Xft picks the best match, and Xft's "sans-serif" is
// opened when that match cannot be.
XftFont* openFont(Display* display, int screen, const std::vector<std::string>& families, double pixelSize,
                  std::string_view coverText, const char* language) {
  FcPattern* pattern = FcPatternCreate();
  for (const std::string& family : families)
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcPatternAddDouble(pattern, FC_PIXEL_SIZE, pixelSize);
  FcPatternAddInteger(pattern, FC_WEIGHT, FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ROMAN);
  if (language != nullptr) FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>(language));
  if (!coverText.empty()) {
    // Fontconfig ranks coverage of the character set above the family.
    FcCharSet* characters = FcCharSetCreate();
    const auto* bytes = reinterpret_cast<const FcChar8*>(coverText.data());
    int left = static_cast<int>(coverText.size());
    // Decodes coverText as UTF-8 one code point at a time; a malformed sequence stops the loop, so
    // only the characters before it join the set.
    while (left > 0) {
      FcChar32 character = 0;
      int used = FcUtf8ToUcs4(bytes, &character, left);
      if (used <= 0) break;
      FcCharSetAddChar(characters, character);
      bytes += used;
      left -= used;
    }
    FcPatternAddCharSet(pattern, FC_CHARSET, characters);
    // The pattern keeps its own copy of the set, so the local one is released here.
    FcCharSetDestroy(characters);
  }
  FcResult result;
  // XftFontMatch applies the configured substitutions and defaults before choosing; the request
  // pattern is not needed after it.
  FcPattern* match = XftFontMatch(display, screen, pattern, &result);
  FcPatternDestroy(pattern);
  // When XftFontOpenPattern succeeds it owns match; only when it fails is match destroyed here.
  XftFont* font = match != nullptr ? XftFontOpenPattern(display, match) : nullptr;
  if (font == nullptr) {
    if (match != nullptr) FcPatternDestroy(match);
    font = XftFontOpenName(display, screen, "sans-serif");
  }
  return font;
}

// Drops each '&' that has a character after it and keeps that character. For example, "&Yes" gives
// "Yes", "A&&B" gives "A&B", and a trailing '&' stays.
std::string withoutMnemonic(std::string_view caption) {
  std::string shown;
  for (std::size_t i = 0; i < caption.size(); ++i) {
    if (caption[i] == '&' && i + 1 < caption.size()) ++i;
    shown += caption[i];
  }
  return shown;
}

// Only the first '&' counts, e.g. "&Yes" gives 'y', while "A&&B" gives '&'.
char mnemonicOf(std::string_view caption) {
  std::size_t at = caption.find('&');
  if (at == std::string_view::npos || at + 1 >= caption.size()) return 0;
  return static_cast<char>(std::tolower(static_cast<unsigned char>(caption[at + 1])));
}

// Drawing goes to an off-screen pixmap of the window's size and default depth; the GC serves only
// present's copy to the window.
XCanvas::XCanvas(Display* display, Window window, int width, int height)
    : m_display(display), m_window(window), m_width(width), m_height(height) {
  int screen = DefaultScreen(display);
  m_buffer = XCreatePixmap(display, window, width, height, DefaultDepth(display, screen));
  m_draw = XftDrawCreate(display, m_buffer, DefaultVisual(display, screen), DefaultColormap(display, screen));
  m_gc = XCreateGC(display, window, 0, nullptr);
}

XCanvas::~XCanvas() {
  int screen = DefaultScreen(m_display);
  // Each colour cached by colour() is freed with the same visual and colormap it was allocated
  // with.
  for (auto& entry : m_colours)
    XftColorFree(m_display, DefaultVisual(m_display, screen), DefaultColormap(m_display, screen), &entry.second);
  XftDrawDestroy(m_draw);
  XFreeGC(m_display, m_gc);
  XFreePixmap(m_display, m_buffer);
}

// Allocates each named colour once and caches it. A name that fails is cached as opaque black, so
// it is tried only once. The std::map keeps returned references valid across later inserts.
const XftColor& XCanvas::colour(const char* name) {
  auto found = m_colours.find(name);
  if (found != m_colours.end()) return found->second;
  int screen = DefaultScreen(m_display);
  XftColor allocated{};
  if (!XftColorAllocName(m_display, DefaultVisual(m_display, screen), DefaultColormap(m_display, screen), name,
                         &allocated)) {
    allocated.color = XRenderColor{0, 0, 0, 0xffff};
    allocated.pixel = BlackPixel(m_display, screen);
  }
  return m_colours.emplace(name, allocated).first->second;
}

// A zero or negative width or height draws nothing.
void XCanvas::fill(const Rect& rect, const char* colourName) {
  if (rect.width <= 0 || rect.height <= 0) return;
  XftDrawRect(m_draw, &colour(colourName), rect.x, rect.y, rect.width, rect.height);
}

void XCanvas::outline(const Rect& rect, const char* colourName) {
  fill({rect.x, rect.y, rect.width, 1}, colourName);
  fill({rect.x, rect.y + rect.height - 1, rect.width, 1}, colourName);
  fill({rect.x, rect.y, 1, rect.height}, colourName);
  fill({rect.x + rect.width - 1, rect.y, 1, rect.height}, colourName);
}

void XCanvas::dottedOutline(const Rect& rect, const char* colourName) {
  // Dots every second pixel from the corner, e.g. width 5 at x 0 gives dots at 0, 2 and 4.
  for (int x = rect.x; x < rect.x + rect.width; x += 2) {
    fill({x, rect.y, 1, 1}, colourName);
    fill({x, rect.y + rect.height - 1, 1, 1}, colourName);
  }
  for (int y = rect.y; y < rect.y + rect.height; y += 2) {
    fill({rect.x, y, 1, 1}, colourName);
    fill({rect.x + rect.width - 1, y, 1, 1}, colourName);
  }
}

void XCanvas::text(XftFont* font, int x, int top, std::string_view text, const char* colourName) {
  // Xft draws from the baseline, so the ascent is added to the cell's top.
  XftDrawStringUtf8(m_draw, &colour(colourName), font, x, top + font->ascent,
                    reinterpret_cast<const FcChar8*>(text.data()), static_cast<int>(text.size()));
}

void XCanvas::caption(XftFont* font, int x, int top, std::string_view caption, const char* colourName) {
  std::string shown = withoutMnemonic(caption);
  text(font, x, top, shown, colourName);
  // This is the first '&', so nothing before it was removed and index `at` in shown is the
  // mnemonic character.
  std::size_t at = caption.find('&');
  if (at == std::string_view::npos || at + 1 >= caption.size()) return;
  // The underline starts after the text before the mnemonic, spans that character and lies one
  // pixel below the baseline.
  int before = textWidth(font, shown.substr(0, at));
  int width = textWidth(font, shown.substr(at, 1));
  fill({x + before, top + font->ascent + 1, width, 1}, colourName);
}

// xOff is the advance, so the widths of consecutive pieces add up to the width of the whole.
int XCanvas::textWidth(XftFont* font, std::string_view text) const {
  XGlyphInfo extents{};
  XftTextExtentsUtf8(m_display, font, reinterpret_cast<const FcChar8*>(text.data()), static_cast<int>(text.size()),
                     &extents);
  return extents.xOff;
}

// Everything drawn since the last present appears at once; XFlush sends the copy without waiting
// for the event loop.
void XCanvas::present() {
  XCopyArea(m_display, m_buffer, m_window, m_gc, 0, 0, m_width, m_height, 0, 0);
  XFlush(m_display);
}

void drawPushButton(XCanvas& canvas, const Rect& rect, XftFont* font, std::string_view caption,
                    const ButtonLook& look) {
  Rect body = rect;
  canvas.fill(body, kFaceColour);
  // A default or pressed button gets a one-pixel black frame, and the bevel is drawn one pixel
  // inside it.
  if (look.isDefault || look.pressed) {
    canvas.outline(body, kTextColour);
    body = {body.x + 1, body.y + 1, body.width - 2, body.height - 2};
  }
  if (look.pressed) {
    canvas.outline(body, kShadowColour);
  } else {
    // Light edge top and left, two shades of shadow bottom and right.
    canvas.fill({body.x, body.y, body.width - 1, 1}, kLightColour);
    canvas.fill({body.x, body.y, 1, body.height - 1}, kLightColour);
    canvas.fill({body.x, body.y + body.height - 1, body.width, 1}, kDarkShadowColour);
    canvas.fill({body.x + body.width - 1, body.y, 1, body.height}, kDarkShadowColour);
    canvas.fill({body.x + 1, body.y + body.height - 2, body.width - 2, 1}, kShadowColour);
    canvas.fill({body.x + body.width - 2, body.y + 1, 1, body.height - 2}, kShadowColour);
  }
  std::string shown = withoutMnemonic(caption);
  int shift = look.pressed ? 1 : 0;
  // Centres the text without its '&' in the full rect; pressing moves it one pixel right and down.
  int textX = rect.x + (rect.width - canvas.textWidth(font, shown)) / 2 + shift;
  int textTop = rect.y + (rect.height - (font->ascent + font->descent)) / 2 + shift;
  canvas.caption(font, textX, textTop, caption, kTextColour);
  if (look.focused) canvas.dottedOutline({rect.x + 4, rect.y + 4, rect.width - 8, rect.height - 8}, kTextColour);
}

void setTitleAndClass(Display* display, Window window, std::string_view title, const char* resourceName,
                      const char* className) {
  // UTF8_STRING as the property type marks both titles as UTF-8; XInternAtom creates the atom when
  // the server lacks it.
  Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
  const auto* bytes = reinterpret_cast<const unsigned char*>(title.data());
  int length = static_cast<int>(title.size());
  XChangeProperty(display, window, XA_WM_NAME, utf8, 8, PropModeReplace, bytes, length);
  XChangeProperty(display, window, XInternAtom(display, "_NET_WM_NAME", False), utf8, 8, PropModeReplace, bytes,
                  length);
  // XClassHint takes non-const char*, so the names are copied into strings first.
  std::string name = resourceName;
  std::string klass = className;
  XClassHint classHint{name.data(), klass.data()};
  XSetClassHint(display, window, &classHint);
  XWMHints hints{};
  // input True asks the window manager to give the window keyboard focus.
  hints.flags = InputHint | StateHint;
  hints.input = True;
  hints.initial_state = NormalState;
  XSetWMHints(display, window, &hints);
}

void fixGeometry(Display* display, Window window, const Rect& rect) {
  XSizeHints* hints = XAllocSizeHints();
  // Equal minimum and maximum sizes fix the size; the US and P flags ask the window manager to
  // keep the given position and size.
  hints->flags = USPosition | PPosition | USSize | PSize | PMinSize | PMaxSize | PWinGravity;
  hints->x = rect.x;
  hints->y = rect.y;
  hints->width = hints->min_width = hints->max_width = rect.width;
  hints->height = hints->min_height = hints->max_height = rect.height;
  // The outer corner, frame included, sits at (x, y), as the position of a
  // window with its caption is meant.
  hints->win_gravity = NorthWestGravity;
  XSetWMNormalHints(display, window, hints);
  // Memory from XAllocSizeHints is released with XFree.
  XFree(hints);
}

}  // namespace preflight
