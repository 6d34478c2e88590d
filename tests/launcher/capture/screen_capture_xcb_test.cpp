// screen_capture_xcb_test.cpp: "5.傳回劃面" on a real X display (run by
// run_under_xvfb.sh): the main window's button takes a picture of the
// screen with Qt's screen grab, stores it as JPEG, sends it to a loopback
// FTP server named in capSCR.txt and deletes the local picture.
#include <QApplication>
#include <QPushButton>
#include <cstdlib>

#include "launcher/core/launcher_config.h"
#include "launcher/transfer/cap_scr_file.h"
#include "launcher/ui/cmor_vat_dlg.h"
#include "../transfer/transfer_fixture.h"
#include "../ui/launcher_window_fixture.h"

namespace {

// The picture counter (SEQ_N) goes to a private configuration folder, set
// before the first QSettings is made and removed at the end.
struct PrivateConfigurationFolder {
  PrivateConfigurationFolder() {
    char pattern[] = "/tmp/capture-config-XXXXXX";
    if (::mkdtemp(pattern) != nullptr) {
      path = pattern;
      ::setenv("XDG_CONFIG_HOME", path.c_str(), 1);
    }
  }
  ~PrivateConfigurationFolder() {
    std::error_code ignored;
    if (!path.empty()) std::filesystem::remove_all(path, ignored);
  }
  std::string path;
};
const PrivateConfigurationFolder g_folder;

class ScreenCaptureXcbTest : public launcheruitest::LauncherWindowTest {};

TEST_F(ScreenCaptureXcbTest, TheButtonSendsAJpegOfTheScreenAndDeletesIt) {
  ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
  transfertest::FtpServer server;
  std::filesystem::create_directories(server.file("SHOP05"));
  std::string problem;
  ASSERT_TRUE(launcher::CapScrFile::write(dataDir.file("capSCR.txt"),
                                          {server.address(), "SHOP05", transfertest::FtpServer::kUser,
                                           transfertest::FtpServer::kPassword},
                                          &problem));
  transfertest::writeFile(dataDir.file("vatno.txt"), "05\n");

  const launcher::LauncherConfig config(QString::fromStdString(programDir.file("settings.ini")));
  launcher::ui::CMOR_VATDlg window(programDir.path(), config, starter);
  window.show();
  QApplication::processEvents();
  window.findChild<QPushButton*>("btnCapture")->click();

  EXPECT_TRUE(shownTexts().empty()) << shownTexts().front();
  std::vector<std::string> sent;
  for (const auto& entry : std::filesystem::directory_iterator(server.file("SHOP05")))
    sent.push_back(entry.path().filename().string());
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].rfind("VAT05-", 0), 0u);
  const std::string picture = transfertest::readFile(server.file("SHOP05/" + sent[0]));
  ASSERT_GT(picture.size(), 100u);
  EXPECT_EQ(picture.substr(0, 3), "\xff\xd8\xff");  // a JPEG
  EXPECT_FALSE(transfertest::fileExists(dataDir.file(sent[0])));
  EXPECT_TRUE(window.isVisible());
}

}  // namespace
