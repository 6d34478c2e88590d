// cinter_sta.h: CInterSta, the Internet client's status window: a caption
// (given at construction; "TKO-WAIT" unless the work names another), a
// status line, a name line and "取消". Modeless over its owner, which takes
// no input while the window exists (window-modal without an event loop of
// its own, as CProgressDlg). checkCancel() dispatches the waiting window
// events, so Cancel can be pressed while the client polls.
#pragma once

#include <QDialog>

#include "launcher/transfer/transfer_windows.h"

class QLabel;

namespace launcher::ui {

class CInterSta : public QDialog, public launcher::StatusWindow {
  Q_OBJECT

 public:
  CInterSta(QWidget* owner, const QString& caption);
  ~CInterSta() override;

  // StatusWindow: texts in the active code page.
  void setStatus(const std::string& text) override;
  void setName(const std::string& text) override;
  bool checkCancel() override;

  QString statusText() const;

 protected:
  // Close box and Esc ask for cancel; the client ends the window.
  void reject() override { m_cancelRequested = true; }

 private:
  void buildLayout();
  QLabel* m_status = nullptr;
  QLabel* m_name = nullptr;
  bool m_cancelRequested = false;
};

}  // namespace launcher::ui
