// exclusive_use_test.cpp: the exclusive-use test against another process
// that holds a table open, over missing tables, and its removal of the
// leftovers of interrupted runs.
#include <signal.h>
#include <sys/wait.h>

#include "launcher/core/data_files.h"
#include "launcher/core/exclusive_use_test.h"
#include "launcher/launcher_fixture.h"

namespace launchertest {
namespace {

class ExclusiveUseTestTest : public LauncherTest {
 protected:
  // run() returns 0 when every table can be used exclusively and -1 otherwise, using the fixture's
  // directory, table register and progress recorder.
  int runTest() { return launcher::ExclusiveUseTest(dir.path(), tables, progress).run(); }
};

TEST_F(ExclusiveUseTestTest, PassesOverMissingTablesAndRemovesLeftovers) {
  // Before maintenance no tables exist, so the test must pass over them. Files starting with '#'
  // count as leftovers and are removed, while keep.txt stays.
  for (const char* leftover : {"#AUT1234", "#AUT1234.dbf", "#0123456789abcdef.tmp"}) writeBytes(dir.file(leftover), "x");
  writeBytes(dir.file("keep.txt"), "x");
  EXPECT_EQ(runTest(), 0);
  EXPECT_TRUE(shownTexts().empty());
  EXPECT_TRUE(launcher::files::listMatching(dir.path(), "#*.*").empty());
  EXPECT_TRUE(launcher::files::exists(dir.path(), "keep.txt"));
  EXPECT_EQ(progress.captions, std::vector<std::string>{"檢查是否有開啟資料檔"});
}

TEST_F(ExclusiveUseTestTest, FailsWhileAnotherProcessHoldsATableOpen) {
  ASSERT_TRUE(maintain(launcher::MaintenanceOption::Upgrade).ran);
  box.clear();
  // The pipe lets the child report whether it opened PRD_MAST before the parent runs the test. The
  // child then pauses until it is killed, and _exit skips the parent's exit handlers.
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    engine::Engine other;
    const bool opened = other.open(table("PRD_MAST")) != nullptr;
    (void)!::write(ready[1], opened ? "y" : "n", 1);
    ::pause();
    ::_exit(0);
  }
  char c = 0;
  // The blocking read waits for the child's report.
  ASSERT_EQ(::read(ready[0], &c, 1), 1);
  ASSERT_EQ(c, 'y');
  EXPECT_EQ(runTest(), -1);
  EXPECT_EQ(shownTexts(), std::vector<std::string>{"開檔測試失敗\n請確定其他使用者均已離開本系統!\nprd_mast.dbf\n"});
  EXPECT_EQ(box.shown().at(0).kind, dbtool::BoxKind::Error);

  // Maintenance asks whether to force; No changes nothing.
  box.clear();
  const auto before = snapshot();
  EXPECT_FALSE(maintain(launcher::MaintenanceOption::UpgradeAndReindex).ran);
  EXPECT_EQ(questions.asked(), std::vector<std::string>{"強制執行？"});
  EXPECT_EQ(snapshot(), before);

  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  ::close(ready[0]);
  ::close(ready[1]);
  // Once the child is killed and reaped, the table is free again and the test passes.
  EXPECT_EQ(runTest(), 0);
}

}  // namespace
}  // namespace launchertest
