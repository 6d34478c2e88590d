// cabout_dlg.cpp: see cabout_dlg.h.
#include "launcher/ui/cabout_dlg.h"

#include "launcher/ui/launcher_pictures.h"
#include "ui_cabout_dlg.h"

namespace launcher::ui {

QString CAboutDlg::webAddress() { return QStringLiteral("www.example.com"); }
QString CAboutDlg::noticeText() { return QStringLiteral("本軟體著作權屬鼎岳電腦有限公司所有。"); }

// The same icon serves as the window icon and as a 32-pixel picture in the box. The version line
// joins version and build with a hyphen, so "3.1" and "07" show as "版次：3.1-07".
CAboutDlg::CAboutDlg(const QString& versionNo, const QString& privateNo, QWidget* parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::CAboutDlg>()) {
  m_ui->setupUi(this);
  const QIcon icon = launcherIcon();
  setWindowIcon(icon);
  m_ui->lblIcon->setPixmap(icon.pixmap(32, 32));
  m_ui->lblVersion->setText(QStringLiteral("版次：") + versionNo + QLatin1Char('-') + privateNo);
  m_ui->lblNotice->setText(noticeText());
  m_ui->lblWebAddress->setText(QStringLiteral("網址：") + webAddress());
  // The fixed-size constraint sizes the box to its layout, so the user cannot resize it.
  layout()->setSizeConstraint(QLayout::SetFixedSize);
}

CAboutDlg::~CAboutDlg() = default;

}  // namespace launcher::ui
