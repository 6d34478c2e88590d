// support_dlg.h: SupportDlg "連線及更版", the window over SupportWork:
//   btnDownload "1由Internet網站下載新版軟體"   download, then setup start
//   btnSetup    "2啟動新版軟體ＳＥＴＵＰ程式"   setup start
//   btnUpload   "3打包並傳送資料檔給電腦公司"   data upload
//   btnExit     "脫離"                         close
// When the setup start has started the update program (or found none to
// start) the dialog ends with kEndLauncher and the main window closes, so
// the launcher's files can be replaced; a refused start (a table open
// elsewhere, a signature that does not verify) keeps it open.
#pragma once

#include <QDialog>

#include "launcher/transfer/support_work.h"

namespace launcher::ui {

class SupportDlg : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kEndLauncher = 2;

  // `work` must outlive the dialog.
  SupportDlg(launcher::SupportWork& work, QWidget* parent = nullptr);

 public slots:
  void downloadAndSetup();
  void setupStart();
  void uploadData();

 private:
  void buildLayout();
  launcher::SupportWork& m_work;
};

}  // namespace launcher::ui
