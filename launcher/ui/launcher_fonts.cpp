// launcher_fonts.cpp: see launcher_fonts.h.
#include "launcher/ui/launcher_fonts.h"

#include <QStringList>
#include <algorithm>

namespace launcher::ui {

namespace {
const QString kBig5Family = QStringLiteral("細明體");
const QString kGbkFamily = QStringLiteral("新宋体");

QFont makeFont(const QString& family, int pixelHeight, int weight) {
  QFont font(family);
  font.setPixelSize(std::max(1, pixelHeight));
  font.setWeight(static_cast<QFont::Weight>(weight));
  return font;
}
}  // namespace

// Worked example: dpiY 96 gives 960 / 72 = 13 pixels. With autoFont set and a 768-pixel screen it
// becomes 768 * 13 / 480 = 20, capped to 15. A 480-pixel screen is not above the reference, so it
// keeps 13. The cap applies only when scaling does, so at 144 dpi it can shrink the font: 20
// pixels unscaled, 15 scaled.
int fontHeightPixels(int dpiY, int screenHeight, int autoFont) {
  int height = dpiY * 10 / 72;
  if (autoFont != 0 && screenHeight > kScaleReferenceHeight)
    height = std::min(screenHeight * height / kScaleReferenceHeight, kMaximumScaledHeight);
  return height;
}

// The large font uses integer arithmetic: at height 13 it is 13 * 3 / 2 = 19 for 細明體 and 26 for
// 新宋体.
LauncherFonts launcherFonts(bool gbkSystem, int heightPixels) {
  if (gbkSystem)
    return {makeFont(kGbkFamily, heightPixels, 400), makeFont(kGbkFamily, heightPixels * 2, 700)};
  return {makeFont(kBig5Family, heightPixels, 400), makeFont(kBig5Family, heightPixels * 3 / 2, 700)};
}

// When the named family is not installed, Qt's font matching uses the families listed here
// instead. Both lists end in the same shared family.
void installFontSubstitutes() {
  QFont::insertSubstitutions(kBig5Family, {QStringLiteral("PMingLiU"), QStringLiteral("MingLiU"),
                                           QStringLiteral("AR PL UMing TW"), QStringLiteral("Noto Serif CJK TC"),
                                           QStringLiteral("WenQuanYi Micro Hei")});
  QFont::insertSubstitutions(kGbkFamily, {QStringLiteral("NSimSun"), QStringLiteral("SimSun"),
                                          QStringLiteral("AR PL UMing CN"), QStringLiteral("Noto Serif CJK SC"),
                                          QStringLiteral("WenQuanYi Micro Hei")});
}

}  // namespace launcher::ui
