// cmor_vat_dlg.h: CMOR_VATDlg, the launcher's main window: the product's
// picture and name, and the system's functions as buttons:
//   btnQmt      "1.晴禾"         data version check, then the back-office
//                                program QMT_EXT (file maintenance first when
//                                the data version does not match; only a
//                                message when the data directory cannot be
//                                written)
//   btnNetwork  "2.連線及更版"   the connection and update window (SupportDlg):
//                                update download and setup start, data upload
//   btnFilPack  "4.檔案維護作業" the file-maintenance window (FilPackDlg)
//   btnCapture  "5.傳回劃面"     a picture of the screen sent to the support
//                                server named in capSCR.txt
//   btnBackup   "6.備份作業"     backup of the data files into DBF.ZIP
//   btnExit     "脫離"           closes the window, which ends the program
// The About box is on the window's context menu (action actAbout,
// "關於 鼎岳晴禾(&A)...").
// Invariants: the table register is built once, when the window is made,
// with the data directory (default_dir) and lives as long as the window; the
// back-office program is started only after a data version check passed,
// with exactly two arguments, the data directory and the hand-over token;
// every command returns to the data directory.
#pragma once

#include <QDialog>
#include <QImage>
#include <memory>
#include <string>

#include "launcher/core/table_register.h"
#include "launcher/ui/launcher_fonts.h"

namespace Ui {
class CMOR_VATDlg;
}

namespace launcher {
class LauncherConfig;
}

namespace launcher::ui {

class ProcessStarter;

class CMOR_VATDlg : public QDialog {
  Q_OBJECT

 public:
  // `programDirectory`: the launcher's own directory, no trailing separator
  // (kav.ini, pkzip and QMT_EXT are found there). `config` and `starter`
  // must outlive the window.
  CMOR_VATDlg(std::string programDirectory, const launcher::LauncherConfig& config, ProcessStarter& starter,
              QWidget* parent = nullptr);
  ~CMOR_VATDlg() override;

  // The back-office program in `programDirectory` (with the platform's
  // executable suffix).
  static QString backOfficeProgram(const std::string& programDirectory);
  // The archiver used by the backup.
  static std::string archiverProgram(const std::string& programDirectory);
  // The product name written over the picture ("晴禾").
  static QString productName();

  const launcher::TableRegister& tableRegister() const { return m_tables; }
  // The vendor's host from kav.ini (empty when absent).
  const std::string& networkAddress() const { return m_networkAddress; }
  const LauncherFonts& fonts() const { return m_fonts; }
  int fontHeight() const { return m_fontHeight; }

 public slots:
  void startBackOffice();
  void openFileMaintenance();
  void runBackup();
  void showAbout();
  void openSupport();
  void sendScreenPicture();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void chooseFonts();

  const std::unique_ptr<Ui::CMOR_VATDlg> m_ui;
  const std::string m_programDirectory;
  const launcher::LauncherConfig& m_config;
  ProcessStarter& m_starter;
  launcher::TableRegister m_tables;
  std::string m_networkAddress;
  LauncherFonts m_fonts;
  int m_fontHeight = 0;
  QImage m_background;
};

}  // namespace launcher::ui
