// cabout_dlg.h: CAboutDlg, the launcher's About box: the version and build
// ("版次：" version "-" build), a notice line and the supplier's web address
// ("網址：" address), closed by "確定".
#pragma once

#include <QDialog>
#include <memory>

namespace Ui {
class CAboutDlg;
}

namespace launcher::ui {

class CAboutDlg : public QDialog {
  Q_OBJECT

 public:
  // The supplier's web address shown in the box.
  static QString webAddress();
  static QString noticeText();

  // `versionNo`, `privateNo`: the launcher's version and build texts.
  CAboutDlg(const QString& versionNo, const QString& privateNo, QWidget* parent = nullptr);
  ~CAboutDlg() override;

 private:
  const std::unique_ptr<Ui::CAboutDlg> m_ui;
};

}  // namespace launcher::ui
