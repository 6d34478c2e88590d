// cap_scr_test.cpp: "capSCR.txt" with its scrambled password, the picture
// names and counter, and the screen capture upload with a stand-in for the
// screen (the real screen grab runs under Xvfb in tests/launcher/capture).
#include "launcher/transfer/cap_scr_file.h"
#include "launcher/transfer/screen_capture_upload.h"

#include <QSettings>

#include "support/scripted_prompts.h"
#include "transfer_fixture.h"

namespace transfertest {
namespace {

using launcher::CapScrFile;
using launcher::ScreenCaptureUpload;

TEST(CapScrFile, TheOrderIsAPermutationAndRoundTrips) {
  std::vector<int> seen(30, 0);
  // The `.at()` call throws on any entry outside 0..29. Counting hits per slot and comparing with
  // thirty ones catches both a repeated index and a missing one.
  for (int p : launcher::kPasswordOrder) ++seen.at(static_cast<std::size_t>(p));
  EXPECT_EQ(seen, std::vector<int>(30, 1));
  for (const char* password : {"6185", "a b", "zzzzzz", "1"}) {
    SCOPED_TRACE(password);
    std::string back;
    // The stored form is 30 characters whatever the password length; here the passwords run from 1
    // to 6 characters, one with a space inside.
    const std::string stored = CapScrFile::scramble(password, "ABCDEFGHIJKLMNOPQRSTVWXY");
    ASSERT_EQ(stored.size(), 30u);
    ASSERT_TRUE(CapScrFile::unscramble(stored, &back));
    EXPECT_EQ(back, password);
  }
  // The documented example (docs/transfers.md): "6185" with the filler
  // "ABCDEFGHIJKLMNOPQRSTVWXY".
  EXPECT_EQ(CapScrFile::scramble("6185", "ABCDEFGHIJKLMNOPQRSTVWXY"), "BO5KYGTCPUL6HVDQUM1IWERAN8JXFS");
  // A failed unscramble must leave its output untouched, so "before" survives the too-short input.
  std::string kept = "before";
  EXPECT_FALSE(CapScrFile::unscramble("short", &kept));
  EXPECT_EQ(kept, "before");
  // passwordProblem returns an empty text for an accepted password and a message otherwise; each
  // of these inputs must draw a message.
  for (const char* bad : {"", "1234567", "aUb", " ab", "ab ", "a\tb"})
    EXPECT_FALSE(CapScrFile::passwordProblem(bad).empty()) << bad;
}

// write takes host, folder, user and password in that order, and read fills the same four
// CapScrSettings fields back.
TEST(CapScrFile, WritesAndReadsTheFourLines) {
  testsupport::TempDir d;
  std::string problem;
  ASSERT_TRUE(CapScrFile::write(d.file("capSCR.txt"), {"127.0.0.1:2121", "SHOP05", "cap", "6185"}, &problem))
      << problem;
  launcher::CapScrSettings read;
  ASSERT_TRUE(CapScrFile::read(d.file("capSCR.txt"), &read));
  EXPECT_EQ(read.host, "127.0.0.1:2121");
  EXPECT_EQ(read.folder, "SHOP05");
  EXPECT_EQ(read.user, "cap");
  EXPECT_EQ(read.password, "6185");
  // The written file must not contain "6185" anywhere, so the password is kept only in its
  // scrambled form.
  EXPECT_EQ(readFile(d.file("capSCR.txt")).find("6185"), std::string::npos);
  // A folder climbing with "../" and a host with an embedded CR LF must both make write fail; the
  // line break would otherwise add a line to the four-line file.
  EXPECT_FALSE(CapScrFile::write(d.file("x.txt"), {"h", "../up", "u", "p"}, &problem));
  EXPECT_FALSE(CapScrFile::write(d.file("x.txt"), {"h\r\nx", "f", "u", "p"}, &problem));
  // Lines longer than 30 characters are cut; a line 4 of another length
  // keeps the password given.
  writeFile(d.file("long.txt"), std::string(40, 'h') + "\nfolder\nuser\nshort\n");
  launcher::CapScrSettings cut;
  cut.password = "given";
  ASSERT_TRUE(CapScrFile::read(d.file("long.txt"), &cut));
  // The 40-character host line comes back as its first 30 characters.
  EXPECT_EQ(cut.host, std::string(30, 'h'));
  EXPECT_EQ(cut.folder, "folder");
  EXPECT_EQ(cut.password, "given");
}

// From the cases, "05" and "1" get the prefix "VAT" while "777" gets none, and the picture number
// is written with two digits: ("05", 1) gives "VAT05-01.jpg" and ("777", 12) gives "777-12.jpg".
TEST(CapturePictures, NamesSiteNumbersAndTheCounter) {
  struct Case {
    const char* site;
    int number;
    const char* name;
  } names[] = {{"05", 1, "VAT05-01.jpg"}, {"05", 2, "VAT05-02.jpg"}, {"777", 12, "777-12.jpg"}, {"1", 99, "VAT1-99.jpg"}};
  for (const Case& c : names) EXPECT_EQ(ScreenCaptureUpload::pictureNameFor(c.site, c.number), c.name);
  struct Clean {
    const char* raw;
    const char* site;
  } cleans[] = {{"05\r\n", "05"}, {" 777 \n", "777"}, {"12.5", "00"}, {"*", "00"}, {"../x", "00"}, {"a/b", "00"},
                {"c:", "00"}, {"", "00"}};
  // cleanSiteNumber trims surrounding spaces and line ends. A value with a dot, a wildcard, a
  // slash or a colon becomes "00", and so does the empty string.
  for (const Clean& c : cleans) EXPECT_EQ(ScreenCaptureUpload::cleanSiteNumber(c.raw), c.site) << c.raw;

  // The counter is kept per key and wraps: 99 reads back as 99, but storing 100 reads back as 1,
  // so the number keeps to two digits.
  ScreenCaptureUpload::storePictureNumber("CounterTest", 99);
  EXPECT_EQ(ScreenCaptureUpload::storedPictureNumber("CounterTest"), 99);
  ScreenCaptureUpload::storePictureNumber("CounterTest", 100);
  EXPECT_EQ(ScreenCaptureUpload::storedPictureNumber("CounterTest"), 1);
}

// The screen as the work sees it: a small JPEG-looking file, and whether
// the main window was hidden while it was taken.
class FakeScreen : public launcher::CaptureHost {
 public:
  void hideMainWindow() override { hidden = true; }
  void showMainWindow() override { hidden = false; }
  // hiddenWhileTaken records whether hideMainWindow had been called without a later showMainWindow
  // at the moment of capture; the file always gets the same JPEG-looking content and the capture
  // always reports success.
  bool captureScreen(const std::string& fileName) override {
    hiddenWhileTaken = hidden;
    writeFile(fileName, "\xff\xd8\xff\xe0 picture");
    return true;
  }
  bool hidden = false;
  bool hiddenWhileTaken = false;
};

class CaptureUploadTest : public ::testing::Test {
 protected:
  // Installing the box records message boxes instead of showing them, and the chdir makes any file
  // written by relative name land in the temp folder.
  void SetUp() override {
    prompts::install(&box);
    ASSERT_EQ(::chdir(data.path().c_str()), 0);
  }
  // Uninstalling keeps the box, which is destroyed with the fixture, from receiving prompts from
  // later tests.
  void TearDown() override { prompts::install(nullptr); }
  testsupport::ScriptedPrompts box;
  testsupport::TempDir data;
  FakeScreen screen;
};

// With the counter at 1, two runs must send VAT05-01.jpg and then VAT05-02.jpg into SHOP05. Each
// must be taken with the main window hidden, which is shown again afterwards, and each must be
// deleted locally once sent; the stored number ends at 3.
TEST_F(CaptureUploadTest, SendsThePictureAndDeletesIt) {
  FtpServer server;
  std::filesystem::create_directories(server.file("SHOP05"));
  std::string problem;
  ASSERT_TRUE(CapScrFile::write(data.file("capSCR.txt"),
                                {server.address(), "SHOP05", FtpServer::kUser, FtpServer::kPassword}, &problem));
  // The name takes "05" from this file after cleaning, not the "99" passed to the constructor; in
  // the next test, with no such file, the passed "777" is used.
  writeFile(data.file("vatno.txt"), "05\r\n");
  ScreenCaptureUpload::storePictureNumber("SHOP05", 1);
  for (const char* expected : {"VAT05-01.jpg", "VAT05-02.jpg"}) {
    ScreenCaptureUpload upload(data.path(), "99", screen, box, nullptr);
    EXPECT_EQ(upload.run(), launcher::CaptureOutcome::Sent);
    EXPECT_EQ(upload.pictureName(), expected);
    EXPECT_TRUE(screen.hiddenWhileTaken);
    EXPECT_FALSE(screen.hidden);
    EXPECT_EQ(readFile(server.file(std::string("SHOP05/") + expected)), "\xff\xd8\xff\xe0 picture");
    EXPECT_FALSE(fileExists(data.file(expected)));
  }
  // A successful send shows no message box at all.
  EXPECT_TRUE(box.texts().empty());
  EXPECT_EQ(ScreenCaptureUpload::storedPictureNumber("SHOP05"), 3);
}

// With no capSCR.txt the logon cannot reach a server, so run reports NotSent with one message. A
// picture name starting "777-" was still chosen, and its local file is gone afterwards.
TEST_F(CaptureUploadTest, WithoutServerDataTheLogonFailsAndThePictureIsDeleted) {
  ScreenCaptureUpload upload(data.path(), "777", screen, box, nullptr);
  EXPECT_EQ(upload.run(), launcher::CaptureOutcome::NotSent);
  EXPECT_EQ(box.texts(), std::vector<std::string>{"Unable to connect to server"});
  EXPECT_FALSE(upload.pictureName().empty());
  EXPECT_EQ(upload.pictureName().rfind("777-", 0), 0u);
  EXPECT_FALSE(fileExists(data.file(upload.pictureName())));
}

}  // namespace
}  // namespace transfertest
