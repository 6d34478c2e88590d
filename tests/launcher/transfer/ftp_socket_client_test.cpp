// ftp_socket_client_test.cpp: the socket FTP client: the nine logon schemes'
// command sequences against a scripted control server, multi-line and
// over-long replies, the passive reply, and real transfers against
// pyftpdlib (passive and active, partial sends, cancel, names that would
// leave their folder).
#include "launcher/transfer/ftp_socket_client.h"

#include "transfer_fixture.h"

namespace transfertest {
namespace {

using launcher::CFtpSocketClient;

TEST(FtpPassiveReply, TakesHostAndPortFromTheParenthesis) {
  struct Case {
    const char* reply;
    bool ok;
    const char* host;
    int port;
  } cases[] = {
      {"227 Entering Passive Mode (192,168,0,5,19,137)", true, "192.168.0.5", 5001},
      {"227 =(127,0,0,1,0,21) trailing", true, "127.0.0.1", 21},
      {"227 Entering Passive Mode 192,168,0,5,19,137", false, "", 0},
      {"227 (192,168,0,5,19)", false, "", 0},
      {"227 (192,168,0,5,19,1x)", false, "", 0},
      {"227 (300,168,0,5,19,137)", false, "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reply);
    std::string host;
    int port = 0;
    EXPECT_EQ(CFtpSocketClient::parsePassiveReply(c.reply, &host, &port), c.ok);
    if (c.ok) {
      EXPECT_EQ(host, c.host);
      EXPECT_EQ(port, c.port);
    }
  }
}

// Each scheme logs on through its table; the scripted server stands where
// the client connects (the server for scheme 0, the firewall otherwise) and
// the server's name in the commands carries the port 2121.
TEST(FtpLogon, EachSchemeSendsItsCommandSequence) {
  struct Case {
    int scheme;
    std::vector<std::string> replies;
    std::vector<std::string> commands;
    int result;
  } cases[] = {
      {0, {"331 pass", "230 in"}, {"USER u", "PASS p"}, 1},
      {0, {"331 pass", "332 acct", "230 in"}, {"USER u", "PASS p", "ACCT a"}, 1},
      {1, {"331 pass", "230 fw ok", "331 site ok", "331 pass", "230 in"},
       {"USER fu", "PASS fp", "SITE srv:2121", "USER u", "PASS p"}, 1},
      {1, {"230 fw ok", "230 site?"}, {"USER fu", "SITE srv:2121"}, 0},
      {2, {"331 pass", "230 fw ok", "331 pass", "230 in"}, {"USER fu", "PASS fp", "USER u@srv:2121", "PASS p"}, 1},
      {3, {"220 open", "331 pass", "230 in"}, {"OPEN srv:2121", "USER u", "PASS p"}, 1},
      {4, {"331 pass", "230 fw ok", "331 pass", "230 in"}, {"USER fu", "PASS fp", "USER u", "PASS p"}, 1},
      {5, {"331 pass", "230 in"}, {"USER u@srv:2121", "PASS p"}, 1},
      {6, {"331 pass", "230 fw ok", "230 in"}, {"USER fu@srv:2121", "PASS fp", "USER u"}, 1},
      {7, {"331 pass", "332 acct", "230 in"}, {"USER u@srv:2121 fu", "PASS p", "ACCT a"}, 1},
      {7, {"230 too early"}, {"USER u@srv:2121 fu"}, 0},
      {8, {"331 pass", "230 in"}, {"USER u@fu@srv:2121", "PASS p@fp"}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("scheme " + std::to_string(c.scheme) + ", first reply " + c.replies.front());
    ScriptedFtpServer server({"220 ready"}, c.replies);
    CFtpSocketClient client;
    const int direct = c.scheme == 0 ? server.port() : 2121;
    const int firewall = c.scheme == 0 ? 0 : server.port();
    const std::string serverName = c.scheme == 0 ? "127.0.0.1" : "srv";
    std::vector<std::string> expected = c.commands;
    if (c.scheme == 0) {
      // Scheme 0 reaches the server itself on its own port.
      EXPECT_EQ(client.Logon(serverName, direct, "u", "p", "a", "", "fu", "fp", firewall, 0), c.result);
    } else {
      EXPECT_EQ(client.Logon(serverName, direct, "u", "p", "a", "127.0.0.1", "fu", "fp", firewall, c.scheme), c.result);
    }
    if (c.result == 0) {
      EXPECT_EQ(client.replyText(), "Logon failed");
      EXPECT_EQ(client.errorCode(), CFtpSocketClient::kLogonFailed);
    }
    client.Logoff();
    std::vector<std::string> sent = server.commands();
    if (!sent.empty() && sent.back() == "QUIT") sent.pop_back();
    EXPECT_EQ(sent, expected);
  }
}

TEST(FtpLogon, RefusalsAndBadSchemes) {
  {
    // A refusing reply ends the logon with the server's own text.
    ScriptedFtpServer server({"220 ready"}, {"530 no such user"});
    CFtpSocketClient client;
    EXPECT_EQ(client.Logon("127.0.0.1", server.port(), "u", "p", "", "", "", "", 0, 0), 0);
    EXPECT_EQ(client.replyText(), "530 no such user");
  }
  {
    ScriptedFtpServer server({"421 busy"}, {});
    CFtpSocketClient client;
    EXPECT_EQ(client.Logon("127.0.0.1", server.port(), "u", "p", "", "", "", "", 0, 0), 0);
    EXPECT_EQ(client.replyText(), "421 busy");
  }
  {
    ScriptedFtpServer server({"220 ready"}, {});
    CFtpSocketClient client;
    EXPECT_EQ(client.Logon("127.0.0.1", server.port(), "u", "p", "", "127.0.0.1", "", "", server.port(), 9), 0);
    EXPECT_FALSE(server.accepted());
  }
  {
    // Nobody listens: the connect failure's text (the port of a socket
    // just closed).
    int port;
    { ScriptedFtpServer gone({}, {}); port = gone.port(); }
    CFtpSocketClient client;
    EXPECT_EQ(client.Logon("127.0.0.1", port, "u", "p", "", "", "", "", 0, 0), 0);
    EXPECT_EQ(client.replyText(), "Unable to connect to server");
    EXPECT_EQ(client.errorCode(), CFtpSocketClient::kNoConnection);
  }
}

TEST(FtpReplies, MultiLineAndOverLongRepliesAreOneReplyEach) {
  const std::string longLine = "220-" + std::string(10000, 'x');
  ScriptedFtpServer server({"220-Welcome", longLine, "220-the last but one", "220 ready"},
                           {"331 pass", "230 in", "250-first\r\n 250 not the end\r\n250 CWD done"});
  CFtpSocketClient client;
  ASSERT_EQ(client.Logon("127.0.0.1", server.port(), "u", "p", "", "", "", "", 0, 0), 1);
  EXPECT_EQ(client.Command("CWD ./QMT"), 1);
  EXPECT_EQ(client.replyText(), "250 CWD done");
  // A command with a line break is never sent.
  EXPECT_EQ(client.Command("CWD x\r\nDELE y"), 0);
  EXPECT_EQ(client.errorCode(), CFtpSocketClient::kNetworkError);
  // Every command waited for its reply, so the server has them all.
  EXPECT_EQ(server.commands(), (std::vector<std::string>{"USER u", "PASS p", "CWD ./QMT"}));
}

TEST(FtpReplies, ALineLongerThanTheReaderIsCut) {
  ScriptedFtpServer server({"220 " + std::string(9000, 'y')}, {});
  CFtpSocketClient client;
  EXPECT_EQ(client.Logon("127.0.0.1", server.port(), "u", "p", "", "", "", "", 0, 0), 0);  // script has no 331
  // The greeting was read as one reply of 4095 characters.
  EXPECT_EQ(server.commands().front(), "USER u");
}

class FtpTransferTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_GT(server.port(), 0);
    ASSERT_EQ(::chdir(local.path().c_str()), 0);
    ASSERT_EQ(client.Logon("127.0.0.1", server.port(), FtpServer::kUser, FtpServer::kPassword, "", "", "", "", 0, 0), 1);
    ASSERT_EQ(client.Command("CWD ./QMT"), 1);
  }
  void TearDown() override { client.Logoff(); }

  FtpServer server;
  testsupport::TempDir local;
  CFtpSocketClient client;
  RecordingWindows windows;
};

TEST_F(FtpTransferTest, UploadsAndDownloadsByteForByteInBothModes) {
  const std::string bytes = randomBytes(300 * 1024 + 17);
  writeFile(local.file("pic.jpg"), bytes);
  client.SetProgressOwner(&windows);
  for (const bool passive : {true, false}) {
    SCOPED_TRACE(passive ? "passive" : "active");
    ASSERT_EQ(client.TransferFile("pic.jpg", "pic.jpg", passive, false), 1) << client.replyText();
    EXPECT_EQ(readFile(server.file("QMT/pic.jpg")), bytes);
    client.SetExpectedSize(static_cast<std::int64_t>(bytes.size()));
    ASSERT_EQ(client.TransferFile("pic.jpg", "back.jpg", passive, true), 1) << client.replyText();
    EXPECT_EQ(readFile(local.file("back.jpg")), bytes);
  }
  // 300 KiB + 17 bytes are 76 blocks of 4096 (the last one short); the
  // status counts bytes.
  EXPECT_EQ(windows.record.upper, 76);
  EXPECT_TRUE(windows.sawText("己傳送:" + std::to_string(bytes.size())));
  EXPECT_TRUE(windows.sawText("己接收:" + std::to_string(bytes.size())));
  EXPECT_EQ(windows.record.captions.front(), "資料處理中....");
}

TEST_F(FtpTransferTest, AnUploadCompletesPartialSends) {
  const std::string bytes = randomBytes(50 * 1000 + 3, 11);
  writeFile(local.file("part.bin"), bytes);
  client.setSendLimitForTesting(1000);  // every send takes at most 1000 of 4096 bytes
  ASSERT_EQ(client.TransferFile("part.bin", "part.bin", true, false), 1) << client.replyText();
  EXPECT_EQ(readFile(server.file("QMT/part.bin")), bytes);
}

TEST_F(FtpTransferTest, DownloadOfUnknownSizeShowsOnlyTheCount) {
  writeFile(server.file("QMT/s.txt"), "abc");
  client.SetProgressOwner(&windows);
  ASSERT_EQ(client.TransferFile("s.txt", "s.txt", true, true), 1);
  EXPECT_EQ(windows.record.upper, 0);
  EXPECT_EQ(windows.record.texts, std::vector<std::string>{"己接收:3"});
}

TEST_F(FtpTransferTest, CancelEndsTheTransferWithFailure) {
  writeFile(local.file("big.bin"), randomBytes(4 * 1024 * 1024));
  windows.record.cancelAfterPositions = 5;
  client.SetProgressOwner(&windows);
  EXPECT_EQ(client.TransferFile("big.bin", "big.bin", true, false), 0);
  EXPECT_LT(std::filesystem::file_size(server.file("QMT/big.bin")), 4u * 1024 * 1024);
  // The control connection is still usable.
  EXPECT_EQ(client.Command("NOOP"), 1);
}

TEST_F(FtpTransferTest, NamesThatLeaveTheirFolderAreRefused) {
  writeFile(local.file("ok.txt"), "x");
  for (const auto& [remote, localName] : std::vector<std::pair<std::string, std::string>>{
           {"../escape.txt", "ok.txt"}, {"/etc/passwd", "ok.txt"}, {"c:boot.ini", "ok.txt"},
           {"ok.txt", "../ok.txt"}, {"ok.txt", "/tmp/ok.txt"}, {"a\r\nDELE b", "ok.txt"}}) {
    SCOPED_TRACE(remote + " / " + localName);
    EXPECT_EQ(client.TransferFile(remote, localName, true, true), 0);
    EXPECT_EQ(client.errorCode(), CFtpSocketClient::kLocalFile);
  }
  EXPECT_FALSE(fileExists(server.file("escape.txt")));
  // A missing local file for an upload.
  EXPECT_EQ(client.TransferFile("none.txt", "none.txt", true, false), 0);
  EXPECT_EQ(client.replyText(), "Unable to open file on local machine");
}

}  // namespace
}  // namespace transfertest
