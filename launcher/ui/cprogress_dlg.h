// cprogress_dlg.h: CProgressDlg, the modeless progress window of the
// launcher's long operations (file maintenance and its exclusive-use
// test): a bar, a percent text, a status line and "取消".
// Invariants:
// - while it is shown its owner window takes no input (the window is modal
//   to its owner but has no event loop of its own: the caller goes on
//   working); destroying it gives the owner its input back;
// - every position change and every cancel check first dispatches the
//   waiting window events, so the window repaints and "取消" works while the
//   work runs on the same thread;
// - a cancel request (button, close box or Esc) stays pending until one
//   checkCancel() reads it, and that read clears it;
// - the percent text is "%d%" of (position - low) * 100 / (high - low),
//   100 only at the end and otherwise taken modulo 100, and is rewritten
//   only when it changes.
#pragma once

#include <QDialog>
#include <memory>

#include "launcher/core/progress_sink.h"

namespace Ui {
class CProgressDlg;
}

namespace launcher::ui {

class CProgressDlg : public QDialog, public launcher::ProgressSink {
  Q_OBJECT

 public:
  // The caption when none is given, and the one file maintenance gives (the
  // work names its captions through launcher::ProgressFactory).
  static QString defaultCaption();      // "資料處理中..."
  static QString maintenanceCaption();  // "更新版本...."

  // Creates the window over `owner`, blocks the owner's input and shows itself.
  explicit CProgressDlg(QWidget* owner, const QString& caption = defaultCaption());
  ~CProgressDlg() override;

  void setRange(long lower, long upper) override;
  void setStep(long step);
  // Moves to `position` (dispatching waiting events first); returns the
  // previous position.
  long setPos(long position);
  // Advances by the step; past the upper end the bar starts over from the
  // lower end, as the original control did.
  long stepIt();
  void setStatus(const QString& text);
  // Whether "取消" was pressed since the last check; clears the request.
  bool checkCancel();

  long position() const { return m_position; }
  QString percentText() const;
  QString statusText() const;

  // ProgressSink: texts arrive in the active code page.
  void status(const std::string& text) override;
  void setPosition(long position) override { setPos(position); }
  bool cancelRequested() override { return checkCancel(); }
  // Something does not match: the system's alert sound and a flash of the
  // window in the task bar.
  void alert() override;

  // The percent text for a position within a range (exposed for the tests).
  static QString percentFor(long lower, long upper, long position);

 protected:
  // The close box and Esc ask for cancel instead of closing: the work that
  // owns the window ends it.
  void reject() override;

 private:
  void updatePercent();
  static void dispatchWaitingEvents();

  const std::unique_ptr<Ui::CProgressDlg> m_ui;
  long m_lower = 0;
  long m_upper = 100;
  long m_step = 10;
  long m_position = 0;
  bool m_cancelRequested = false;
};

}  // namespace launcher::ui
