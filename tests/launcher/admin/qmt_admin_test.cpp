// qmt_admin_test.cpp: the headless command end to end on a demo data
// directory: every command, its status texts and messages in UTF-8, its
// exit status, and questions answered only by --yes.
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdio>

#include "launcher/launcher_fixture.h"

namespace launchertest {
namespace {

// exitCode stays -1 if the command cannot be started or does not end by exiting.
struct AdminRun {
  int exitCode = -1;
  std::string output;
  bool says(const std::string& text) const { return output.find(text) != std::string::npos; }
};

AdminRun run(const std::string& arguments) {
  AdminRun r;
  // stderr is merged into the captured output, and stdin comes from /dev/null, so any question
  // reads end of input instead of waiting.
  const std::string command = testsupport::binDir() + "/qmt-admin " + arguments + " 2>&1 </dev/null";
  FILE* p = ::popen(command.c_str(), "r");
  if (p == nullptr) return r;
  char buf[4096];
  while (std::size_t n = std::fread(buf, 1, sizeof buf, p)) r.output.append(buf, n);
  const int status = ::pclose(p);
  r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

// Returns dbfcheck's exit status; 0 is taken as a table that checks out.
int dbfcheck(const std::string& path) {
  const std::string command = testsupport::binDir() + "/dbfcheck " + path + " >/dev/null 2>&1";
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Sets BAK_PATH on the first record of the given table, which the backup command then uses.
void setBackupPath(const std::string& table, const std::string& path) {
  engine::Engine e;
  engine::Table* t = e.open(table);
  ASSERT_NE(t, nullptr);
  ASSERT_TRUE(t->top().ok());
  ASSERT_TRUE(t->field("BAK_PATH")->assign(path).ok());
  ASSERT_EQ(e.closeAll(), 0);
}

TEST(QmtAdmin, RunsEveryCommandOnADemoDirectory) {
  testsupport::TempDir dir;
  const std::string data = dir.file("data");
  // Small demo data keeps each maintain run short.
  ASSERT_EQ(std::system((testsupport::binDir() + "/demo-data " + data + " --days 2 --orders-per-day 10 >/dev/null").c_str()), 0);

  AdminRun r = run(data + " version-check");
  EXPECT_EQ(r.exitCode, 0) << r.output;
  EXPECT_TRUE(r.says("資料版本相符 1.000-00005"));
  r = run(data + " exclusive-test");
  EXPECT_EQ(r.exitCode, 0) << r.output;
  EXPECT_TRUE(r.says("== 檢查是否有開啟資料檔 =="));

  for (const char* option : {"1", "2", "3", "4"}) {
    SCOPED_TRACE(option);
    r = run(data + " maintain " + option);
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_TRUE(r.says("== 更新版本.... =="));
    EXPECT_TRUE(r.says("qmt-admin: info: 作業完成!"));
    EXPECT_TRUE(r.says("[ 90%]"));  // the tenth of eleven tables
    for (const auto& def : schema::allTables())
      EXPECT_EQ(dbfcheck(data + "/" + std::string(def.name) + ".dbf"), 0) << def.name;
  }

  // With no backup path set, backup warns and exits with status 1.
  r = run(data + " backup");
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_TRUE(r.says("qmt-admin: warning: 備份路徑尚未設定。")) << r.output;
  ASSERT_EQ(::mkdir(dir.file("bk").c_str(), 0777), 0);
  setBackupPath(data + "/SYS_MAST.dbf", dir.file("bk"));
  // Without --yes the question is answered No, so the command exits 1 and no zip is written.
  r = run(data + " backup");
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_TRUE(r.says("是否確定進行本作業?")) << r.output;
  EXPECT_TRUE(r.says("-> No"));
  EXPECT_NE(::access(dir.file("bk/DBF.ZIP").c_str(), F_OK), 0);
  r = run("--yes " + data + " backup");
  EXPECT_EQ(r.exitCode, 0) << r.output;
  EXPECT_TRUE(r.says("作業完成!"));
  EXPECT_EQ(::access(dir.file("bk/DBF.ZIP").c_str(), F_OK), 0);
}

TEST(QmtAdmin, ReportsFailuresByItsExitStatusAndNeverWaitsForAnAnswer) {
  testsupport::TempDir dir;
  // An empty directory fails the version check; maintain 1 then sets it up so the check passes.
  AdminRun r = run(dir.path() + " version-check");
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_TRUE(r.says("資料版本不一致")) << r.output;
  EXPECT_EQ(run(dir.path() + " maintain 1").exitCode, 0);
  EXPECT_EQ(run(dir.path() + " version-check").exitCode, 0);

  // The pipe makes the parent wait until the child really holds the table open.
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  // The child keeps SAL_MAST open in its own engine until it is killed.
  if (child == 0) {
    engine::Engine other;
    (void)!::write(ready[1], other.open(dir.file("SAL_MAST.dbf")) != nullptr ? "y" : "n", 1);
    ::pause();
    ::_exit(0);
  }
  char c = 0;
  ASSERT_EQ(::read(ready[0], &c, 1), 1);
  ASSERT_EQ(c, 'y');
  // The failing table is named in lower case.
  r = run(dir.path() + " exclusive-test");
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_TRUE(r.says("開檔測試失敗")) << r.output;
  EXPECT_TRUE(r.says("sal_mast.dbf"));
  // Without --yes, the force question is answered No and the command fails.
  r = run(dir.path() + " maintain 2");
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_TRUE(r.says("強制執行？ -> No")) << r.output;
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);

  struct Usage {
    std::string arguments;
    int exitCode;
  };
  // Usage mistakes exit with 2 and --help exits with 0.
  for (const Usage& u : {Usage{"--help", 0}, Usage{dir.path() + " maintain 5", 2}, Usage{dir.path() + " pack", 2},
                         Usage{dir.file("missing") + " version-check", 2}, Usage{dir.path(), 2},
                         Usage{"--force " + dir.path() + " backup", 2}}) {
    SCOPED_TRACE(u.arguments);
    r = run(u.arguments);
    EXPECT_EQ(r.exitCode, u.exitCode) << r.output;
    // The missing-directory case is left out of the usage-text check.
    if (u.exitCode == 2 && u.arguments.find("missing") == std::string::npos) {
      EXPECT_TRUE(r.says("usage:"));
    }
  }
}

}  // namespace
}  // namespace launchertest
