// launcher_fonts_test.cpp: the main window's font height (10 points, scaled
// with the screen height when AutoFont is on, never above 15 pixels) and
// the font families per code page.
#include "launcher/ui/launcher_fonts.h"

#include <gtest/gtest.h>

#include "gui_test_support.h"

namespace launcher::ui {
namespace {

TEST(FontHeightTest, TenPointsScaledWithTheScreenWhenAutoFontIsOn) {
  struct Case {
    int dpiY, screenHeight, autoFont, expected;
  } cases[] = {
      {96, 600, 1, 15},   // 13 * 600 / 480 = 16, held to 15
      {96, 600, 0, 13},   // AutoFont 0: the 10-point height on every screen
      {96, 480, 1, 13},   // not more than 480 pixels high: no scaling
      {96, 481, 1, 13},   // 13 * 481 / 480 = 13
      {72, 520, 1, 10},   // 10 * 520 / 480 = 10
      {72, 600, 1, 12},   // 10 * 600 / 480 = 12
      {120, 1080, 1, 15}, // 16 scaled far above 15
      {120, 1080, 0, 16}, // unscaled heights are not held to 15
      {96, 600, -1, 15},  // any value but 0 switches scaling on
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.dpiY << " dpi, " << c.screenHeight << " high, AutoFont " << c.autoFont);
    EXPECT_EQ(fontHeightPixels(c.dpiY, c.screenHeight, c.autoFont), c.expected);
  }
}

class LauncherFontsTest : public launcheruitest::GuiTest {};

TEST_F(LauncherFontsTest, FamiliesAndSizesFollowTheCodePage) {
  const LauncherFonts big5 = launcherFonts(false, 14);
  EXPECT_EQ(big5.normal.family(), QStringLiteral("細明體"));
  EXPECT_EQ(big5.normal.pixelSize(), 14);
  EXPECT_EQ(big5.normal.weight(), QFont::Normal);
  EXPECT_EQ(big5.large.family(), QStringLiteral("細明體"));
  EXPECT_EQ(big5.large.pixelSize(), 21);
  EXPECT_EQ(big5.large.weight(), QFont::Bold);

  const LauncherFonts gbk = launcherFonts(true, 14);
  EXPECT_EQ(gbk.normal.family(), QStringLiteral("新宋体"));
  EXPECT_EQ(gbk.normal.pixelSize(), 14);
  EXPECT_EQ(gbk.large.family(), QStringLiteral("新宋体"));
  EXPECT_EQ(gbk.large.pixelSize(), 28);
  EXPECT_EQ(gbk.large.weight(), QFont::Bold);
}

}  // namespace
}  // namespace launcher::ui
