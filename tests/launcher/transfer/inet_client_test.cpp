// inet_client_test.cpp: the libcurl client against loopback servers: HTTP
// answers, status codes, the body's cut, the time-out with its one retry;
// FTP folder change, transfers, cancel, missing files, TLS when offered and
// plain FTP when not, and names that would leave their folder.
#include "launcher/transfer/inet_client.h"

#include "support/scripted_prompts.h"
#include "transfer_fixture.h"

namespace transfertest {
namespace {

using launcher::CInetClient;

// Short waits so the time-out test takes seconds, not half a minute.
launcher::InetTimings quickTimings() {
  launcher::InetTimings t;
  t.timeoutSeconds = 1;
  // The waiting text at 300 ms comes before the one-second time-out, so the silent-server test can
  // see both texts.
  t.statusAfterMs = 300;
  t.giveUpPauseMs = 100;
  return t;
}

class InetClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    prompts::install(&box);
    ASSERT_EQ(::chdir(local.path().c_str()), 0);
  }
  void TearDown() override { prompts::install(nullptr); }

  testsupport::ScriptedPrompts box;
  testsupport::TempDir local;
  RecordingWindows windows;
};

// HttpGet's second argument caps the returned body: 10 leaves "OK" whole, 0 gives an empty string
// and 1 gives "O".
TEST_F(InetClientTest, HttpAnswersStatusCodesAndTheBodysCut) {
  ServerProcess http({"http"});
  CInetClient client(&windows, quickTimings());
  client.Open();
  EXPECT_EQ(client.StatusTitle(), "TKO-WAIT");
  ASSERT_EQ(client.ConnectHttp(http.address()), 0);

  EXPECT_EQ(client.HttpGet("/tkodll/tkoapi.dll", 10), "OK");
  EXPECT_FALSE(client.TakeError());
  EXPECT_EQ(client.HttpGet("/tkodll/tkoapi.dll", 0), "");
  EXPECT_EQ(client.HttpGet("/tkodll/tkoapi.dll", 1), "O");

  // The "/big" answer arrives as 499 characters following the repeating digit pattern, with no
  // error flagged.
  const std::string big = client.HttpGet("/big", 600);
  ASSERT_EQ(big.size(), 499u);
  for (std::size_t i = 0; i < big.size(); ++i) ASSERT_EQ(big[i], "0123456789"[i % 10]) << i;
  EXPECT_FALSE(client.TakeError());

  // A 404 returns the fixed failure text, shows one message naming the status code, and sets the
  // error flag. TakeError returns the flag and clears it.
  EXPECT_EQ(client.HttpGet("/missing", 80), "ERR AnaStatus fail!");
  EXPECT_EQ(box.texts(), std::vector<std::string>{"QueryInfoStatusCode returned 404 2917"});
  EXPECT_TRUE(client.TakeError());
  EXPECT_FALSE(client.TakeError());  // read and cleared
  client.Close();
}

// Without ConnectHttp, HttpGet fails at once with its no-connection text and flags an error.
TEST_F(InetClientTest, NoConnectionAndASecondOpen) {
  CInetClient client;
  EXPECT_EQ(client.HttpGet("/x", 80), "ERR00 pHttpConnect==NULL");
  EXPECT_TRUE(client.TakeError());
  client.Open();
  EXPECT_EQ(client.ConnectHttp(""), -1);
  // An address carrying a path, a query and "@" is refused like an empty one.
  EXPECT_EQ(client.ConnectHttp("evil.example/x?@"), -1);

  CInetClient second;
  second.Open();
  EXPECT_TRUE(second.TakeError());
  // While the first client is open, a second client's Open flags an error and it cannot connect.
  // Once the first closes, the second opens cleanly.
  EXPECT_EQ(second.ConnectHttp("127.0.0.1"), -1);  // no session of its own
  client.Close();
  second.Open();
  EXPECT_FALSE(second.TakeError());
  second.Close();
}

// The server accepts but never answers, so the get is tried twice. Each try shows the waiting text
// and then the time-out text in the one window captioned "TKO-WAIT". The result is "ERR01" with
// the error flag set, and a time-out does not count as an abort.
TEST_F(InetClientTest, AServerThatNeverAnswersTimesOutAfterOneRetry) {
  SilentServer silent;
  CInetClient client(&windows, quickTimings());
  client.Open();
  ASSERT_EQ(client.ConnectHttp(silent.address()), 0);
  EXPECT_EQ(client.HttpGet("/tkodll/tkoapi.dll", 10), "ERR01");
  EXPECT_TRUE(client.TakeError());
  EXPECT_FALSE(client.IsAborted());
  // The status window "TKO-WAIT" said it was waiting, then gave up, twice.
  EXPECT_EQ(windows.record.captions, std::vector<std::string>{"TKO-WAIT"});
  int timeOuts = 0;
  for (const auto& t : windows.record.texts) timeOuts += t == "回應逾時﹐作業中止.....3";
  EXPECT_EQ(timeOuts, 2);
  EXPECT_TRUE(windows.sawText("等待主機回應中....3"));
  client.Close();
}

class InetFtpTest : public InetClientTest {
 protected:
  // The certificate list is set before Open, and the change to QMT is asserted, so each test using
  // this helper starts in the server's QMT folder.
  void connect(CInetClient& client, const FtpServer& server, const std::string& ca = {}) {
    client.SetCertificateAuthorities(ca);
    client.Open();
    ASSERT_EQ(client.ConnectFtp(server.address(), FtpServer::kUser, FtpServer::kPassword), 0);
    ASSERT_EQ(client.FtpSetDirectory("QMT"), 1);
  }
};

TEST_F(InetFtpTest, FoldersTransfersAndMissingFiles) {
  FtpServer server;
  CInetClient client(&windows, quickTimings());
  client.SetCertificateAuthorities({});
  client.Open();
  ASSERT_EQ(client.ConnectFtp(server.address(), FtpServer::kUser, FtpServer::kPassword), 0);
  // A missing folder gives 0 and flags an error, while a folder change returns 1 on success.
  // Uploads and downloads instead return 0 on success and -1 on failure.
  EXPECT_EQ(client.FtpSetDirectory("NOPE"), 0);
  EXPECT_TRUE(client.TakeError());
  ASSERT_EQ(client.FtpSetDirectory("QMT"), 1);

  // 3 * 51200 + 99 = 153,699 bytes, the count the status text shows with separators. 153,699 /
  // 51200 gives 3 steps, so the progress range is 0..4.
  const std::string bytes = randomBytes(3 * 51200 + 99);
  writeFile(local.file("dbf00.zip"), bytes);
  ASSERT_EQ(client.FtpUpload("dbf00.zip", "dbf00.zip"), 0);
  EXPECT_EQ(readFile(server.file("QMT/dbf00.zip")), bytes);
  ASSERT_EQ(client.FtpDownload("dbf00.zip", "copy.zip"), 0);
  EXPECT_EQ(readFile(local.file("copy.zip")), bytes);
  EXPECT_FALSE(client.TakeError());
  EXPECT_TRUE(windows.sawText("dbf00.zip ==> copy.zip 153,699 Bytes"));
  // Range 0 .. steps + 1, steps = size / 51200.
  EXPECT_EQ(windows.record.upper, 4);

  // A failed download leaves no local file and flags an error without counting as an abort.
  EXPECT_EQ(client.FtpDownload("missing.exe", "missing.exe"), -1);
  EXPECT_FALSE(fileExists(local.file("missing.exe")));
  EXPECT_TRUE(client.TakeError());
  EXPECT_FALSE(client.IsAborted());

  // Names that climb out, absolute paths and drive prefixes fail on either side. The folder change
  // also refuses these kinds, plus "c:" and the empty name.
  for (const auto& [remote, localName] : std::vector<std::pair<std::string, std::string>>{
           {"../x", "x"}, {"x", "../x"}, {"/etc/passwd", "p"}, {"d:x", "x"}}) {
    EXPECT_EQ(client.FtpDownload(remote, localName), -1) << remote << " " << localName;
  }
  for (const char* folder : {"/etc", "..", "QMT/../..", "c:", ""}) EXPECT_EQ(client.FtpSetDirectory(folder), 0) << folder;
  client.Close();
}

// The window cancels at the third progress position, so the 6 MiB download stops, counts as
// aborted and leaves no partial file. IsAborted stays true through Close until the next Open.
TEST_F(InetFtpTest, CancelInTheProgressDisplayAborts) {
  FtpServer server;
  writeFile(server.file("QMT/QMT_UPD"), randomBytes(6 * 1024 * 1024, 3));
  windows.record.cancelAfterPositions = 3;
  CInetClient client(&windows, quickTimings());
  connect(client, server);
  EXPECT_EQ(client.FtpDownload("QMT_UPD", "QMT_UPD"), -1);
  EXPECT_TRUE(client.IsAborted());
  EXPECT_FALSE(fileExists(local.file("QMT_UPD")));
  client.Close();
  client.Open();
  EXPECT_FALSE(client.IsAborted());  // until the next Open
  client.Close();
}

TEST_F(InetFtpTest, UsesTlsWhenTheServerOffersIt) {
  FtpServer server(/*tls=*/true);
  const std::string bytes = randomBytes(200 * 1000, 5);
  writeFile(local.file("up.bin"), bytes);
  {
    // The server accepts TLS logons only: this works only over TLS.
    CInetClient client(&windows, quickTimings());
    connect(client, server, server.certificate());
    ASSERT_EQ(client.FtpUpload("up.bin", "up.bin"), 0);
    EXPECT_EQ(readFile(server.file("QMT/up.bin")), bytes);
    client.Close();
  }
  {
    // Its certificate is not one the system trusts: refused, not ignored.
    CInetClient client(&windows, quickTimings());
    client.Open();
    // Without the server's certificate in the list, the connection must fail instead of going on
    // unverified.
    EXPECT_EQ(client.ConnectFtp(server.address(), FtpServer::kUser, FtpServer::kPassword), -1);
    client.Close();
  }
}

}  // namespace
}  // namespace transfertest
