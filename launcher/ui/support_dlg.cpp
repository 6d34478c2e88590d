// support_dlg.cpp: see support_dlg.h.
#include "launcher/ui/support_dlg.h"

#include <QPushButton>
#include <QVBoxLayout>

#include "launcher/ui/unexpected_failure.h"

namespace launcher::ui {

// The dialog owns its layout and buttons through Qt parenting, and `m_work` is only a reference,
// so the caller keeps the work object alive for the dialog's life.
SupportDlg::SupportDlg(launcher::SupportWork& work, QWidget* parent) : QDialog(parent), m_work(work) {
  setObjectName(QStringLiteral("SupportDlg"));
  setWindowTitle(QStringLiteral("連線及更版"));
  buildLayout();
}

void SupportDlg::buildLayout() {
  auto* layout = new QVBoxLayout(this);
  // Each button gets an object name, a fixed caption and a slot. With auto-default off, no button
  // becomes the default when it takes focus, so Enter does not click whichever button has focus.
  auto add = [this, layout](const char* name, const QString& text, void (SupportDlg::*slot)()) {
    auto* button = new QPushButton(text, this);
    button->setObjectName(QString::fromLatin1(name));
    button->setAutoDefault(false);
    connect(button, &QPushButton::clicked, this, slot);
    // Room for the whole text in the fonts the launcher sets later (its
    // window fonts are applied after the dialog is built).
    button->setMinimumWidth(300);
    layout->addWidget(button);
  };
  add("btnDownload", QStringLiteral("1由Internet網站下載新版軟體"), &SupportDlg::downloadAndSetup);
  add("btnSetup", QStringLiteral("2啟動新版軟體ＳＥＴＵＰ程式"), &SupportDlg::setupStart);
  add("btnUpload", QStringLiteral("3打包並傳送資料檔給電腦公司"), &SupportDlg::uploadData);
  // `reject` ends the dialog with `QDialog::Rejected` (0), which the caller can tell apart from
  // `kEndLauncher` (2).
  add("btnExit", QStringLiteral("脫離"), &SupportDlg::reject);
  // The dialog is fixed at the layout's size hint, so it cannot be resized and grows to the
  // buttons' 300-pixel minimum width.
  layout->setSizeConstraint(QLayout::SetFixedSize);
}

// The download's result is discarded, and any exception is only shown; the setup start below runs
// in every case.
void SupportDlg::downloadAndSetup() {
  try {
    // Whatever the download's outcome, the setup start follows.
    (void)m_work.download();
  } catch (const std::exception& failure) {
    showUnexpectedFailure(failure);
  }
  setupStart();
}

void SupportDlg::setupStart() {
  try {
    const launcher::SetupOutcome outcome = m_work.setupStart();
    // Only these two outcomes end the dialog. Any other outcome, or an exception, leaves it open
    // so the user can choose again.
    if (outcome == launcher::SetupOutcome::Started || outcome == launcher::SetupOutcome::NothingToRun)
      done(kEndLauncher);
  } catch (const std::exception& failure) {
    showUnexpectedFailure(failure);
  }
}

// Only an exception is reported here; the upload's returned result is dropped.
void SupportDlg::uploadData() {
  try {
    (void)m_work.uploadData();
  } catch (const std::exception& failure) {
    showUnexpectedFailure(failure);
  }
}

}  // namespace launcher::ui
