// qt_transfer_windows.cpp: see qt_transfer_windows.h.
#include "launcher/ui/qt_transfer_windows.h"

#include <QApplication>
#include <QFile>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>

#include "dbtool/code_page.h"
#include "launcher/ui/cinter_sta.h"
#include "launcher/ui/cprogress_dlg.h"

namespace launcher::ui {

namespace {
// Code page text is turned into a QString via UTF-8.
QString fromCodePage(const std::string& text) { return QString::fromStdString(dbtool::toUtf8(text)); }
}  // namespace

// The window belongs to m_owner. Because that is a QPointer, a destroyed owner yields null and the
// window is created without one.
std::unique_ptr<launcher::StatusWindow> QtTransferWindows::createStatus(const std::string& caption) {
  return std::make_unique<CInterSta>(m_owner, fromCodePage(caption));
}

std::unique_ptr<launcher::ProgressSink> QtTransferWindows::createProgress(const std::string& caption) {
  return std::make_unique<CProgressDlg>(m_owner, fromCodePage(caption));
}

// processEvents lets the hide be handled before the caller goes on. With no main window it only
// dispatches events.
void ScreenGrab::hideMainWindow() {
  if (m_mainWindow) m_mainWindow->hide();
  QApplication::processEvents();
}

void ScreenGrab::showMainWindow() {
  if (m_mainWindow) m_mainWindow->show();
  QApplication::processEvents();
}

// Returns false when there is no primary screen, the grab is empty, or saving fails. grabWindow(0)
// takes the whole screen, and the file is always written as JPEG whatever its extension.
bool ScreenGrab::captureScreen(const std::string& fileName) {
  QScreen* screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) return false;
  const QPixmap picture = screen->grabWindow(0);
  if (picture.isNull()) return false;
  return picture.save(QFile::decodeName(fileName.c_str()), "JPG");
}

}  // namespace launcher::ui
