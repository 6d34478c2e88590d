// lock_wait_window.cpp: see lock_wait_window.h. The window is built in code:
// one line of text and one button need no form.
#include "launcher/ui/lock_wait_window.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "dbtool/code_page.h"

namespace launcher::ui {

LockWaitWindow::LockWaitWindow() = default;

LockWaitWindow::~LockWaitWindow() { close(); }

QString LockWaitWindow::waitText(const QString& tableName, long recordNumber) {
  if (recordNumber > 0)
    return QStringLiteral("資料檔 %1 第 %2 筆資料正由其他使用者使用中，等待中……").arg(tableName).arg(recordNumber);
  return QStringLiteral("資料檔 %1 正由其他使用者使用中，等待中……").arg(tableName);
}

void LockWaitWindow::show(const std::string& tableName, long recordNumber) {
  close();
  m_cancelled = false;
  auto* window = new QDialog(QApplication::activeWindow());
  window->setObjectName(QStringLiteral("LockWaitDlg"));
  window->setWindowTitle(QStringLiteral("等待資料鎖定"));
  // Application-modal: the program is inside a table call until the wait
  // ends, so nothing else in it may be started meanwhile.
  window->setWindowModality(Qt::ApplicationModal);
  auto* layout = new QVBoxLayout(window);
  auto* text = new QLabel(waitText(QString::fromStdString(dbtool::toUtf8(tableName)), recordNumber), window);
  text->setObjectName(QStringLiteral("lblLockWait"));
  layout->addWidget(text);
  auto* cancel = new QPushButton(QStringLiteral("取消"), window);
  cancel->setObjectName(QStringLiteral("btnCancel"));
  layout->addWidget(cancel, 0, Qt::AlignHCenter);
  QObject::connect(cancel, &QPushButton::clicked, window, [this] { m_cancelled = true; });
  // The close box and Esc count as cancel, as the button does.
  QObject::connect(window, &QDialog::rejected, window, [this] { m_cancelled = true; });
  m_window = window;
  window->show();
  QCoreApplication::processEvents();
}

bool LockWaitWindow::cancelled() {
  QCoreApplication::processEvents();
  return m_cancelled;
}

void LockWaitWindow::close() {
  if (m_window) {
    // Deleted at once: the wait is inside a table call, the event loop may
    // not run again before the window would otherwise be gone.
    delete m_window.data();
  }
  m_window = nullptr;
  m_cancelled = false;
}

}  // namespace launcher::ui
