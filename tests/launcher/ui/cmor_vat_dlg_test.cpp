// cmor_vat_dlg_test.cpp: the launcher's main window on the offscreen
// platform: its buttons, caption, register and settings; button 1 with a
// data version that does not match (message, file maintenance, and the
// back-office program started only once the data match, with exactly the
// data directory and the hand-over token); the About box; the buttons of
// later versions; "脫離".
#include "launcher/ui/cmor_vat_dlg.h"
#include "launcher/ui/support_dlg.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <filesystem>

#include "launcher/core/launcher_config.h"
#include "launcher/ui/cabout_dlg.h"
#include "launcher/ui/fil_pack_dlg.h"
#include "launcher_window_fixture.h"

namespace launcher::ui {
namespace {

const char* const kVersionMismatch = "資料版本不一致\n請先進行【檔案維護】之【更版】作業!";

// Each test gets kav.ini and launcher.ini written before the configuration and the window are
// built, because the constructor reads them; AutoFont=0 makes the font height independent of the
// screen.
class MainWindowTest : public launcheruitest::LauncherWindowTest {
 protected:
  void SetUp() override {
    LauncherWindowTest::SetUp();
    // The customer name is stored in the active code page, left-justified and space-padded by
    // %-30s. The caption test expects it back with both the leading space and the padding trimmed.
    std::snprintf(cus_str, sizeof cus_str, "%-30s", dbtool::fromUtf8(" 晴禾早餐店").c_str());
    // The comment line and the spaces around the value are there on purpose: networkAddress() is
    // expected to come back as the bare "vendor.example.net".
    writeFile(programDir.file("kav.ini"), "; vendor service\r\n[Network]\r\n HttpAddr = vendor.example.net \r\n");
    writeFile(dataDir.file("launcher.ini"), "[FONT]\nAutoFont=0\n");
    config = std::make_unique<launcher::LauncherConfig>(QString::fromStdString(dataDir.file("launcher.ini")));
    window = std::make_unique<CMOR_VATDlg>(programDir.path(), *config, starter);
  }
  void TearDown() override {
    // The window is destroyed before the base fixture tears down, so it never outlives the
    // directories and settings it was built on.
    window.reset();
    LauncherWindowTest::TearDown();
  }

  // findChild searches by object name and returns null when no child has that name. The tests
  // assert non-null before using the result.
  QPushButton* button(const char* name) { return window->findChild<QPushButton*>(name); }

  // Closes the file-maintenance window that button 1 opens, after running
  // `option` in it (0: close it at once).
  void answerFileMaintenance(int option) {
    // The step runs on the next event-loop turn, which is inside the modal exec() that the
    // button's click starts. It must therefore be queued before the click. When no FilPackDlg is
    // modal at that turn, maintenanceOpened stays false.
    launcheruitest::whenIdle([this, option] {
      FilPackDlg* maintenance = launcheruitest::activeModal<FilPackDlg>();
      if (maintenance == nullptr) return;
      maintenanceOpened = true;
      if (option != 0) {
        // With the pause set to zero, the run started by btnOK finishes without waiting.
        maintenance->setPauseMs(0);
        // Option numbers map to rdoOption1..4; option 1 is the upgrade.
        maintenance->findChild<QRadioButton*>(QStringLiteral("rdoOption%1").arg(option))->click();
        maintenance->findChild<QPushButton*>("btnOK")->click();
      }
      // Pressing the leave button ends the modal exec(), so the click on btnQmt can return to the
      // test.
      maintenance->findChild<QPushButton*>("btnCancel")->click();
    });
  }

  std::unique_ptr<launcher::LauncherConfig> config;
  std::unique_ptr<CMOR_VATDlg> window;
  bool maintenanceOpened = false;
};

TEST_F(MainWindowTest, ShowsItsButtonsCaptionAndStartUpSettings) {
  const std::pair<const char*, const char*> buttons[] = {
      {"btnQmt", "1.晴禾"},         {"btnNetwork", "2.連線及更版"}, {"btnFilPack", "4.檔案維護作業"},
      {"btnCapture", "5.傳回劃面"}, {"btnBackup", "6.備份作業"},    {"btnExit", "脫離"},
  };
  for (const auto& [name, text] : buttons) {
    SCOPED_TRACE(name);
    ASSERT_NE(button(name), nullptr);
    EXPECT_EQ(button(name)->text(), QString::fromUtf8(text));
    EXPECT_TRUE(button(name)->isEnabled());
  }
  EXPECT_EQ(window->windowTitle(), QStringLiteral("晴禾早餐店"));
  EXPECT_STREQ(version_no, "1.000");
  EXPECT_STREQ(private_no, "00005");
  EXPECT_EQ(window->networkAddress(), "vendor.example.net");

  const char* const order[] = {"aut_mast", "drv_mast", "prd_mast", "vnd_mast", "sah_mast",
                               "sal_mast", "add_mast", "glo_mast", "sys_mast", "sth_mast", "stl_mast"};
  const auto& entries = window->tableRegister().entries();
  ASSERT_EQ(entries.size(), std::size(order));
  for (std::size_t i = 0; i < entries.size(); ++i) {
    SCOPED_TRACE(order[i]);
    EXPECT_EQ(entries[i].name, order[i]);
    // The short name is the first three characters of the name: "aut_mast" gives "aut".
    EXPECT_EQ(entries[i].shortName, std::string(order[i], 3));
    EXPECT_EQ(entries[i].directory, dataDir.path());
    EXPECT_EQ(entries[i].skip, 0);
    EXPECT_NE(entries[i].check, nullptr);
  }
  // Building the window makes the data directory the process's working directory.
  EXPECT_EQ(std::filesystem::current_path(), std::filesystem::path(dataDir.path()));
}

TEST_F(MainWindowTest, FontsFollowTheAutoFontSettingAndTheCodePage) {
  // AutoFont 0 in this fixture's settings: the 10-point height on any screen.
  const int dpiY = static_cast<int>(QGuiApplication::primaryScreen()->logicalDotsPerInchY());
  // The height is dpiY * 10 / 72 in integer arithmetic: 96 dpi gives 960 / 72 = 13.
  EXPECT_EQ(window->fontHeight(), dpiY * 10 / 72);
  EXPECT_EQ(window->fonts().normal.family(), QStringLiteral("細明體"));
  EXPECT_EQ(window->font().pixelSize(), window->fontHeight());
  // The large font is 1.5 times the height, rounded down: 13 gives 19.
  EXPECT_EQ(window->fonts().large.pixelSize(), window->fontHeight() * 3 / 2);
}

TEST_F(MainWindowTest, VersionMismatchShowsTheMessageOpensMaintenanceAndStartsNothing) {
  answerFileMaintenance(0);
  button("btnQmt")->click();
  EXPECT_TRUE(maintenanceOpened);
  // Option 0 closes maintenance without running anything, so only the mismatch message appears and
  // "作業完成!" is never shown.
  EXPECT_EQ(shownTexts(), std::vector<std::string>{kVersionMismatch});
  EXPECT_EQ(box.shown().front().kind, dbtool::BoxKind::Information);
  EXPECT_TRUE(starter.started.empty());
  EXPECT_EQ(std::filesystem::current_path(), std::filesystem::path(dataDir.path()));
}

TEST_F(MainWindowTest, UpgradeInMaintenanceThenStartsTheBackOfficeWithTwoArguments) {
  answerFileMaintenance(1);
  button("btnQmt")->click();
  EXPECT_TRUE(maintenanceOpened);
  EXPECT_EQ(shownTexts(), (std::vector<std::string>{kVersionMismatch, "作業完成!"}));
  ASSERT_EQ(starter.started.size(), 1u);
  EXPECT_EQ(starter.started[0].program, QString::fromStdString(programDir.path() + "/QMT_EXT"));
  EXPECT_EQ(starter.started[0].arguments,
            (QStringList{QString::fromStdString(dataDir.path()), QString::fromLocal8Bit(acnvm_ihaq)}));
  // The hand-over token passed as the second argument must hold more than blanks.
  EXPECT_FALSE(QString::fromLocal8Bit(acnvm_ihaq).trimmed().isEmpty());

  // The data now match: the next press starts the program at once.
  box.clear();
  maintenanceOpened = false;
  // This step is queued only as a guard. If maintenance opened again it would be closed, and the
  // flag would then fail the next check.
  answerFileMaintenance(0);
  button("btnQmt")->click();
  EXPECT_FALSE(maintenanceOpened);
  EXPECT_TRUE(box.shown().empty());
  ASSERT_EQ(starter.started.size(), 2u);
  EXPECT_EQ(starter.started[1].arguments, starter.started[0].arguments);
  // Starting the program leaves the main window enabled.
  EXPECT_TRUE(window->isEnabled());
}

TEST_F(MainWindowTest, AboutBoxShowsVersionBuildAndWebAddress) {
  QString title, version, web;
  // The texts are read inside the step because the About box only exists while its exec() runs.
  // Pressing btnOK ends it so that trigger() returns.
  launcheruitest::whenIdle([&] {
    CAboutDlg* about = launcheruitest::activeModal<CAboutDlg>();
    if (about == nullptr) return;
    title = about->windowTitle();
    version = about->findChild<QLabel*>("lblVersion")->text();
    web = about->findChild<QLabel*>("lblWebAddress")->text();
    about->findChild<QPushButton*>("btnOK")->click();
  });
  QAction* about = window->findChild<QAction*>("actAbout");
  ASSERT_NE(about, nullptr);
  EXPECT_EQ(about->text(), QStringLiteral("關於 鼎岳晴禾(&A)..."));
  about->trigger();
  EXPECT_EQ(title, QStringLiteral("關於ZEP"));
  // The version label joins version_no and private_no with "-": "1.000" and "00005" give
  // "1.000-00005".
  EXPECT_EQ(version, QStringLiteral("版次：1.000-00005"));
  EXPECT_EQ(web, QStringLiteral("網址：") + CAboutDlg::webAddress());
}

TEST_F(MainWindowTest, TheNetworkButtonOpensTheConnectionWindow) {
  QString title;
  QStringList buttons;
  launcheruitest::whenIdle([&] {
    auto* support = launcheruitest::activeModal<launcher::ui::SupportDlg>();
    if (support == nullptr) return;
    title = support->windowTitle();
    for (const char* name : {"btnDownload", "btnSetup", "btnUpload", "btnExit"})
      buttons << support->findChild<QPushButton*>(name)->text();
    // btnExit closes the connection window; without it, click() on btnNetwork would not return.
    support->findChild<QPushButton*>("btnExit")->click();
  });
  button("btnNetwork")->click();
  EXPECT_EQ(title, QStringLiteral("連線及更版"));
  EXPECT_EQ(buttons, (QStringList{QStringLiteral("1由Internet網站下載新版軟體"), QStringLiteral("2啟動新版軟體ＳＥＴＵＰ程式"),
                                  QStringLiteral("3打包並傳送資料檔給電腦公司"), QStringLiteral("脫離")}));
  EXPECT_TRUE(box.shown().empty());
  EXPECT_TRUE(starter.started.empty());
}

TEST_F(MainWindowTest, BackupBeforeAnyMaintenanceAsksForMaintenanceFirst) {
  button("btnBackup")->click();
  ASSERT_EQ(box.shown().size(), 1u);
  EXPECT_EQ(box.shown()[0].kind, dbtool::BoxKind::Exclamation);
  // rfind with position 0 succeeds only at the start, so this checks that the text begins with the
  // message.
  EXPECT_EQ(box.shown()[0].text.rfind("請先進行檔案維護作業。", 0), 0u);
}

TEST_F(MainWindowTest, ExitClosesTheWindow) {
  window->show();
  button("btnExit")->click();
  EXPECT_FALSE(window->isVisible());
  // Leaving through "脫離" ends the dialog as Accepted, not Rejected.
  EXPECT_EQ(window->result(), QDialog::Accepted);
}

}  // namespace
}  // namespace launcher::ui
