// launcher_fonts.h: the fonts of the launcher's main window. The height is a
// 10-point font on the screen, scaled up with the screen height when the
// "AutoFont" setting asks for it (never above 15 pixels); Simplified Chinese
// systems (code page 936) use 新宋体, all others 細明體.
// Invariants: the family names are kept as the system names them; where the
// platform lacks them, installFontSubstitutes() maps them onto fonts that
// hold the same characters, so the texts render rather than show boxes.
#pragma once

#include <QFont>

namespace launcher::ui {

inline constexpr int kScaleReferenceHeight = 480;
inline constexpr int kMaximumScaledHeight = 15;

// Pixel height of the normal font: dpiY * 10 / 72; when autoFont is not 0
// and the screen is more than 480 pixels high, screenHeight * that / 480,
// at most 15.
int fontHeightPixels(int dpiY, int screenHeight, int autoFont);

struct LauncherFonts {
  QFont normal;  // weight 400
  QFont large;   // weight 700: 1.5 x the height (細明體) or 2 x (新宋体)
};

LauncherFonts launcherFonts(bool gbkSystem, int heightPixels);

// Maps 細明體 and 新宋体 onto installed fonts with the same characters.
void installFontSubstitutes();

}  // namespace launcher::ui
