// lock_wait_window_test.cpp: the lock-wait window: what it names, its
// "取消" ending the wait, and, through dbtool's retry loop, a lock call
// that fails once the user cancels.
#include "launcher/ui/lock_wait_window.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include "dbtool/code_page.h"
#include "gui_test_support.h"

namespace launcher::ui {
namespace {

class LockWaitWindowTest : public launcheruitest::GuiTest {
 protected:
  // Clears the hook that the retry-loop test installs, so dbtool keeps no pointer to this
  // fixture's `prompt` once the fixture is destroyed.
  void TearDown() override { dbtool::setLockWaitPrompt(nullptr); }
  LockWaitWindow prompt;
};

TEST_F(LockWaitWindowTest, NamesTableAndRecordAndEndsTheWaitOnCancel) {
  // Record 12 puts the record number into the text; record 0 gives the shorter text that names
  // only the table.
  struct Case {
    long record;
    QString text;
  } cases[] = {
      {12, QStringLiteral("資料檔 SAL_MAST 第 12 筆資料正由其他使用者使用中，等待中……")},
      {0, QStringLiteral("資料檔 SAL_MAST 正由其他使用者使用中，等待中……")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.record);
    prompt.show(dbtool::fromUtf8("SAL_MAST"), c.record);
    ASSERT_NE(prompt.window(), nullptr);
    EXPECT_TRUE(prompt.window()->isVisible());
    EXPECT_EQ(prompt.window()->findChild<QLabel*>("lblLockWait")->text(), c.text);
    auto* cancel = prompt.window()->findChild<QPushButton*>("btnCancel");
    EXPECT_EQ(cancel->text(), QStringLiteral("取消"));
    EXPECT_FALSE(prompt.cancelled());
    // The click only sets the cancelled flag; close() then destroys the window and clears the
    // flag, so the next case starts uncancelled on the same prompt.
    cancel->click();
    EXPECT_TRUE(prompt.cancelled());
    prompt.close();
    EXPECT_EQ(prompt.window(), nullptr);
    EXPECT_FALSE(prompt.cancelled());
  }
}

TEST_F(LockWaitWindowTest, EscapeCountsAsCancel) {
  prompt.show("AUT_MAST", 0);
  // On a QDialog, Esc calls reject(), so this stands for the user pressing Esc.
  prompt.window()->reject();
  EXPECT_TRUE(prompt.cancelled());
}

// The retry loop waits about a second before it shows the window: this test
// takes that long, once.
TEST_F(LockWaitWindowTest, CancelInTheWindowMakesTheLockCallFail) {
  dbtool::setLockWaitPrompt(&prompt);
  QString shownText;
  QTimer presser;
  presser.setInterval(0);
  // The timer fires whenever events are processed while waitForLock runs. It does nothing until
  // the window is up and visible, then records the label, clicks cancel once and stops itself.
  QObject::connect(&presser, &QTimer::timeout, [&] {
    if (prompt.window() == nullptr || !prompt.window()->isVisible()) return;
    shownText = prompt.window()->findChild<QLabel*>("lblLockWait")->text();
    prompt.window()->findChild<QPushButton*>("btnCancel")->click();
    presser.stop();
  });
  presser.start();
  int tries = 0;
  const dbtool::LockWaitOutcome outcome = dbtool::waitForLock(
      [&] {
        ++tries;
        return engine::Status::locked("held by another station");
      },
      "PRD_MAST", 3);
  EXPECT_EQ(outcome, dbtool::LockWaitOutcome::Cancelled);
  EXPECT_GE(tries, dbtool::kRetriesBeforePrompt);
  EXPECT_EQ(shownText, LockWaitWindow::waitText(QStringLiteral("PRD_MAST"), 3));
  EXPECT_EQ(prompt.window(), nullptr);
}

}  // namespace
}  // namespace launcher::ui
