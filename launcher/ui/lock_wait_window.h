// lock_wait_window.h: the window a windowed program shows while a table or
// record lock is held by another station (dbtool's lock retry loop calls it
// after about a second of waiting). It names the table and the record and
// offers "取消"; pressing it makes the waiting lock call fail.
// Invariants: at most one window exists at a time (show() replaces a
// window left open); cancelled() dispatches the waiting window events, so
// the window paints and its button works while the caller keeps retrying;
// the cancel request lasts until close() or the next show().
#pragma once

#include <QPointer>
#include <QString>
#include <memory>

#include "dbtool/lock_waiter.h"

class QDialog;

namespace launcher::ui {

class LockWaitWindow : public dbtool::LockWaitPrompt {
 public:
  LockWaitWindow();
  ~LockWaitWindow() override;
  LockWaitWindow(const LockWaitWindow&) = delete;
  LockWaitWindow& operator=(const LockWaitWindow&) = delete;

  // `tableName` in the active code page; `recordNumber` 0 for the whole
  // table or the append position.
  void show(const std::string& tableName, long recordNumber) override;
  bool cancelled() override;
  void close() override;

  // The text shown for a table and record (Unicode).
  static QString waitText(const QString& tableName, long recordNumber);
  // The open window, or null (tests press its button).
  QDialog* window() const { return m_window.data(); }

 private:
  QPointer<QDialog> m_window;
  bool m_cancelled = false;
};

}  // namespace launcher::ui
