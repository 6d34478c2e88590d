// qt_transfer_windows.h: the displays of the transfer work in the windowed
// launcher: the status window CInterSta and the progress window
// CProgressDlg over an owner window; and the screen as the capture upload
// sees it (the main window to hide, a picture of the whole screen taken
// with Qt's screen grab and stored as JPEG).
#pragma once

#include <QPointer>
#include <QWidget>

#include "launcher/transfer/screen_capture_upload.h"
#include "launcher/transfer/transfer_windows.h"

namespace launcher::ui {

class QtTransferWindows : public launcher::TransferWindows, public launcher::ProgressFactory {
 public:
  explicit QtTransferWindows(QWidget* owner) : m_owner(owner) {}
  std::unique_ptr<launcher::StatusWindow> createStatus(const std::string& caption) override;
  std::unique_ptr<launcher::ProgressSink> createProgress(const std::string& caption) override;
  std::unique_ptr<launcher::ProgressSink> create(const std::string& caption) override {
    return createProgress(caption);
  }

 private:
  QPointer<QWidget> m_owner;
};

class ScreenGrab : public launcher::CaptureHost {
 public:
  explicit ScreenGrab(QWidget* mainWindow) : m_mainWindow(mainWindow) {}
  void hideMainWindow() override;
  void showMainWindow() override;
  bool captureScreen(const std::string& fileName) override;

 private:
  QPointer<QWidget> m_mainWindow;
};

}  // namespace launcher::ui
