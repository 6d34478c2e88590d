// admin_transfer_test.cpp: qmt-admin's transfer commands end to end: the
// connectivity check, the data upload to a loopback FTP server, and
// capscr-write with its password from standard input; no output ever
// carries the transfer password.
#include "launcher/transfer/cap_scr_file.h"
#include "transfer_fixture.h"

namespace transfertest {
namespace {

struct AdminRun {
  int exitCode = -1;
  std::string output;
  bool says(const std::string& text) const { return output.find(text) != std::string::npos; }
};

// qmt-admin with `arguments`, `input` on its standard input; standard output
// and error together.
AdminRun runAdmin(std::vector<std::string> arguments, const std::string& input = {}) {
  // Builds argv from the program path and then each argument; argv points into `arguments`, which
  // is taken by value so that data() is writable and outlives the spawn.
  AdminRun r;
  const std::string program = testsupport::binDir() + "/qmt-admin";
  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (auto& a : arguments) argv.push_back(a.data());
  argv.push_back(nullptr);
  // One pipe feeds the child's standard input, the other collects its standard output and error
  // together.
  int in[2], out[2];
  if (::pipe(in) != 0 || ::pipe(out) != 0) return r;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_adddup2(&actions, out[1], 2);
  // The child closes the parent's pipe ends, so its standard input reaches end of file once the
  // parent closes in[1], and the read loop below ends when the child exits.
  posix_spawn_file_actions_addclose(&actions, in[1]);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  pid_t pid = -1;
  const bool started = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ) == 0;
  posix_spawn_file_actions_destroy(&actions);
  ::close(in[0]);
  ::close(out[1]);
  // All of `input` is written before any output is read; closing in[1] afterwards gives the child
  // end of input, so an empty `input` means any question reads end of file at once.
  if (started) (void)!::write(in[1], input.data(), input.size());
  ::close(in[1]);
  char buffer[4096];
  ssize_t n;
  while ((n = ::read(out[0], buffer, sizeof buffer)) > 0) r.output.append(buffer, static_cast<std::size_t>(n));
  ::close(out[0]);
  int status = 0;
  // exitCode stays -1 when the spawn or the wait fails or the child ends by a signal.
  if (started && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status)) r.exitCode = WEXITSTATUS(status);
  return r;
}

class AdminTransferTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // kav.ini points the connectivity check at the local HTTP server; settings.ini points
    // transfers at the loopback FTP server with a two-second timeout.
    writeFile(files.file("kav.ini"), "[NETWORK]\nhttpaddr=" + http.address() + "\n");
    writeFile(files.file("settings.ini"),
              "[Transfer]\nFtpHost=" + ftp.address() + "\nTimeoutSeconds=2\n");
  }
  std::vector<std::string> withFiles(std::vector<std::string> rest) {
    // The option pairs go before the data directory and command.
    std::vector<std::string> args{"--config", files.file("settings.ini"), "--kav", files.file("kav.ini")};
    args.insert(args.end(), rest.begin(), rest.end());
    return args;
  }

  ServerProcess http{{"http"}};
  FtpServer ftp;
  testsupport::TempDir files;
  testsupport::TempDir data;
};

TEST_F(AdminTransferTest, ConnectCheck) {
  EXPECT_EQ(runAdmin(withFiles({data.path(), "connect-check"})).exitCode, 0);
  // none.ini is never written, so this run has no HTTP address and must report no connection.
  const AdminRun offline = runAdmin({"--kav", files.file("none.ini"), data.path(), "connect-check"});
  EXPECT_EQ(offline.exitCode, 1);
  EXPECT_TRUE(offline.says("請先連上Internet再試!﹝尚未連線﹞")) << offline.output;
}

TEST_F(AdminTransferTest, UploadSendsTheArchive) {
  // Not one of the registered tables: the exclusive-use test passes it by.
  writeFile(data.file("extra.dbf"), randomBytes(120000, 9));
  // Without --yes the archive is still built in the data directory but never reaches the server.
  const AdminRun declined = runAdmin(withFiles({data.path(), "upload"}));
  EXPECT_EQ(declined.exitCode, 1);
  EXPECT_TRUE(fileExists(data.file("dbf00.zip")));
  EXPECT_FALSE(fileExists(ftp.file("QMT/dbf00.zip")));

  const AdminRun sent = runAdmin(withFiles({"--yes", data.path(), "upload"}));
  EXPECT_EQ(sent.exitCode, 0) << sent.output;
  EXPECT_TRUE(sent.says("備份資料上傳完成，ＯＫ!"));
  EXPECT_EQ(readFile(ftp.file("QMT/dbf00.zip")), readFile(data.file("dbf00.zip")));
  EXPECT_FALSE(sent.says(FtpServer::kPassword)) << sent.output;
}

TEST_F(AdminTransferTest, CapScrWriteTakesThePasswordFromStandardInput) {
  // The password arrives on standard input, never as an argument, so it must not be echoed in the
  // output.
  const AdminRun written = runAdmin({data.path(), "capscr-write", "support.example", "SHOP05", "cap"}, "6185\n");
  ASSERT_EQ(written.exitCode, 0) << written.output;
  launcher::CapScrSettings read;
  ASSERT_TRUE(launcher::CapScrFile::read(data.file("capSCR.txt"), &read));
  EXPECT_EQ(read.host, "support.example");
  EXPECT_EQ(read.folder, "SHOP05");
  EXPECT_EQ(read.user, "cap");
  EXPECT_EQ(read.password, "6185");
  EXPECT_FALSE(written.says("6185"));

  const AdminRun refused = runAdmin({data.path(), "capscr-write", "h", "F", "u"}, "1U2\n");
  EXPECT_EQ(refused.exitCode, 1);
  EXPECT_TRUE(refused.says("U"));
}

}  // namespace
}  // namespace transfertest
