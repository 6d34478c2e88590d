// fil_pack_dlg_test.cpp: the file-maintenance window: its options and
// texts, "開始" running the chosen option and leaving the window open,
// "脫離" closing it, and "取消" in the progress window, pressed while the
// run is busy, stopping the loop.
#include "launcher/ui/fil_pack_dlg.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <filesystem>

#include "launcher/core/settings_record.h"
#include "launcher/ui/cprogress_dlg.h"
#include "launcher_window_fixture.h"

namespace launcher::ui {
namespace {

class FileMaintenanceWindowTest : public launcheruitest::LauncherWindowTest {
 protected:
  void SetUp() override {
    LauncherWindowTest::SetUp();
    tables.registerTables(dataDir.path());
    dialog = std::make_unique<FilPackDlg>(tables, dataDir.path(), launcher::InstallationTexts{});
    dialog->setPauseMs(0);
  }
  void TearDown() override {
    dialog.reset();
    LauncherWindowTest::TearDown();
  }

  QRadioButton* option(int n) { return dialog->findChild<QRadioButton*>(QStringLiteral("rdoOption%1").arg(n)); }
  QPushButton* button(const char* name) { return dialog->findChild<QPushButton*>(name); }

  // Data files in the data directory, any letter case.
  int dataFileCount() const {
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dataDir.path())) {
      std::string ext = entry.path().extension().string();
      for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      if (ext == ".dbf") ++count;
    }
    return count;
  }

  launcher::TableRegister tables;
  std::unique_ptr<FilPackDlg> dialog;
};

TEST_F(FileMaintenanceWindowTest, OffersFourOptionsTheFirstChosen) {
  EXPECT_EQ(dialog->windowTitle(), QStringLiteral("檔案維護作業"));
  const char* const texts[] = {"1.更版作業", "2.更版及重建索引", "3.重建索引", "4.純化索引"};
  const launcher::MaintenanceOption options[] = {
      launcher::MaintenanceOption::Upgrade, launcher::MaintenanceOption::UpgradeAndReindex,
      launcher::MaintenanceOption::RebuildIndexes, launcher::MaintenanceOption::ListIndexes};
  EXPECT_TRUE(option(1)->isChecked());
  EXPECT_EQ(dialog->selectedOption(), launcher::MaintenanceOption::Upgrade);
  for (int n = 1; n <= 4; ++n) {
    SCOPED_TRACE(n);
    ASSERT_NE(option(n), nullptr);
    EXPECT_EQ(option(n)->text(), QString::fromUtf8(texts[n - 1]));
    option(n)->click();
    EXPECT_EQ(dialog->selectedOption(), options[n - 1]);
    for (int other = 1; other <= 4; ++other) EXPECT_EQ(option(other)->isChecked(), other == n);
  }
  EXPECT_EQ(dialog->findChild<QLabel*>("lblNote")->text(), QStringLiteral("※請在主電腦進行本作業。"));
  EXPECT_EQ(button("btnOK")->text(), QStringLiteral("開始"));
  EXPECT_EQ(button("btnCancel")->text(), QStringLiteral("脫離"));
}

TEST_F(FileMaintenanceWindowTest, StartRunsTheOptionAndTheWindowStaysOpen) {
  dialog->show();
  ASSERT_FALSE(launcher::SettingsRecord(dataDir.path()).dataVersionMatches());
  button("btnOK")->click();
  EXPECT_TRUE(dialog->isVisible());
  ASSERT_TRUE(dialog->lastOutcome().has_value());
  EXPECT_TRUE(dialog->lastOutcome()->ran);
  EXPECT_FALSE(dialog->stopped());
  EXPECT_EQ(dataFileCount(), 11);
  EXPECT_TRUE(launcher::SettingsRecord(dataDir.path()).dataVersionMatches());
  ASSERT_FALSE(box.shown().empty());
  EXPECT_EQ(shownTexts().back(), "作業完成!");
  EXPECT_EQ(box.shown().back().kind, dbtool::BoxKind::Information);
  // No progress window outlives its run; the buttons work again.
  EXPECT_TRUE(dialog->findChildren<CProgressDlg*>().isEmpty());
  EXPECT_TRUE(button("btnOK")->isEnabled());

  // A second press, another option: rebuild every index.
  box.clear();
  option(3)->click();
  button("btnOK")->click();
  EXPECT_EQ(shownTexts().back(), "作業完成!");
  EXPECT_EQ(dataFileCount(), 11);
}

TEST_F(FileMaintenanceWindowTest, LeaveClosesTheWindowWithoutRunning) {
  dialog->show();
  button("btnCancel")->click();
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_EQ(dialog->result(), QDialog::Rejected);
  EXPECT_FALSE(dialog->lastOutcome().has_value());
  EXPECT_EQ(dataFileCount(), 0);
}

TEST_F(FileMaintenanceWindowTest, CancelInTheProgressWindowStopsTheLoop) {
  dialog->show();
  // Pressed as soon as the maintenance progress window is up; the press can
  // only arrive through the events that window dispatches while the run is
  // busy.
  QString caption;
  QTimer presser;
  presser.setInterval(0);
  QObject::connect(&presser, &QTimer::timeout, [&] {
    for (CProgressDlg* progress : dialog->findChildren<CProgressDlg*>()) {
      if (progress->windowTitle() != CProgressDlg::maintenanceCaption()) continue;
      caption = progress->windowTitle();
      progress->findChild<QPushButton*>("btnCancel")->click();
      presser.stop();
    }
  });
  presser.start();
  button("btnOK")->click();
  EXPECT_EQ(caption, QStringLiteral("更新版本...."));
  ASSERT_TRUE(dialog->lastOutcome().has_value());
  EXPECT_TRUE(dialog->stopped());
  EXPECT_FALSE(std::filesystem::exists(dataDir.file("AUT_MAST.DBF")) ||
               std::filesystem::exists(dataDir.file("aut_mast.dbf")));
}

}  // namespace
}  // namespace launcher::ui
