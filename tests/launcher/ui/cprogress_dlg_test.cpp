// cprogress_dlg_test.cpp: the progress window: percent text, owner disabled
// while it lives, cancel requests consumed by one check, and window events
// delivered while the caller is busy in a loop of its own.
#include "launcher/ui/cprogress_dlg.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include "dbtool/code_page.h"
#include "gui_test_support.h"

namespace launcher::ui {
namespace {

class ProgressDialogTest : public launcheruitest::GuiTest {
 protected:
  QWidget owner;
};

TEST(ProgressPercentTest, FollowsThePositionWrapsAndReadsHundredOnlyAtTheEnd) {
  struct Case {
    long lower, upper, position;
    const char* text;
  } cases[] = {
      {1, 91, 1, "0%"},     {1, 91, 11, "11%"},  {1, 91, 37, "40%"},    {1, 91, 91, "100%"},
      {0, 10, 4, "40%"},    {0, 10, 15, "50%"},  {0, 10, 20, "0%"},     {0, 10, 10, "100%"},
      {5, 5, 5, "0%"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.lower << ".." << c.upper << " at " << c.position);
    EXPECT_EQ(CProgressDlg::percentFor(c.lower, c.upper, c.position).toStdString(), c.text);
  }
}

TEST_F(ProgressDialogTest, BlocksItsOwnerWhileItLivesAndStaysUsableItself) {
  owner.show();
  {
    CProgressDlg dialog(&owner, CProgressDlg::maintenanceCaption());
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("更新版本...."));
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.findChild<QLabel*>("lblPercent")->text(), QStringLiteral(" 0 %"));
    EXPECT_EQ(dialog.findChild<QPushButton*>("btnCancel")->text(), QStringLiteral("取消"));
    EXPECT_EQ(dialog.windowModality(), Qt::WindowModal);
    EXPECT_EQ(QApplication::activeModalWidget(), &dialog);
    QTest::mouseClick(dialog.findChild<QPushButton*>("btnCancel"), Qt::LeftButton);
    EXPECT_TRUE(dialog.checkCancel());
  }
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(ProgressDialogTest, StepsThroughTheRangeAsFileMaintenanceDrivesIt) {
  CProgressDlg dialog(&owner);
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("資料處理中..."));
  dialog.setRange(1, 9 * 10 + 1);
  dialog.setStep(10);
  dialog.setPos(1);
  EXPECT_EQ(dialog.percentText(), QStringLiteral("0%"));
  for (int i = 0; i < 4; ++i) dialog.stepIt();
  EXPECT_EQ(dialog.position(), 41);
  EXPECT_EQ(dialog.percentText(), QStringLiteral("44%"));
  for (int i = 0; i < 5; ++i) dialog.stepIt();
  EXPECT_EQ(dialog.percentText(), QStringLiteral("100%"));
  EXPECT_EQ(dialog.findChild<QProgressBar*>("progressBar")->value(), 91);
  // Past the end the bar starts over from the lower end.
  dialog.stepIt();
  EXPECT_EQ(dialog.position(), 11);
}

TEST_F(ProgressDialogTest, StatusTextArrivesInTheActiveCodePage) {
  CProgressDlg dialog(&owner);
  ProgressSink& sink = dialog;
  sink.status(dbtool::fromUtf8("索引 ＯＫ！"));
  EXPECT_EQ(dialog.statusText(), QStringLiteral("索引 ＯＫ！"));
  sink.setRange(0, 4);
  sink.setPosition(1);
  EXPECT_EQ(dialog.percentText(), QStringLiteral("25%"));
}

TEST_F(ProgressDialogTest, CancelIsSeenByExactlyOneCheck) {
  CProgressDlg dialog(&owner);
  EXPECT_FALSE(dialog.checkCancel());
  QTest::mouseClick(dialog.findChild<QPushButton*>("btnCancel"), Qt::LeftButton);
  EXPECT_TRUE(dialog.cancelRequested());
  EXPECT_FALSE(dialog.cancelRequested());
  // Esc (and the close box) ask for cancel too and leave the window open.
  QTest::keyClick(&dialog, Qt::Key_Escape);
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_TRUE(dialog.checkCancel());
}

TEST_F(ProgressDialogTest, ButtonPressedWhileTheWorkLoopsIsDeliveredByTheChecks) {
  CProgressDlg dialog(&owner);
  // The press is posted as a window event; only the dialog's own dispatch
  // can deliver it, since this loop never returns to the event loop.
  QTimer::singleShot(0, [&] { dialog.findChild<QPushButton*>("btnCancel")->click(); });
  bool seen = false;
  for (int round = 0; round < 100 && !seen; ++round) {
    dialog.setPos(round % 50);
    seen = dialog.checkCancel();
  }
  EXPECT_TRUE(seen);
}

}  // namespace
}  // namespace launcher::ui
