// progress_sink.h: how long launcher work (file maintenance, structure
// upgrade, exclusive-use test, backup) reports to whoever shows it: the
// modeless progress dialog in the windowed launcher, a progress line in
// qmt-admin, a recorder in tests.
// The work calls it from the user-interface thread; an implementation that
// shows windows dispatches waiting window messages in setPosition() and
// cancelRequested(), so the program stays responsive while the work runs.
// Texts (status, caption) are bytes of the active code page (Big5 or GBK);
// convert them with dbtool::toUtf8 to show them.
#pragma once

#include <memory>
#include <string>

namespace launcher {

class ProgressSink {
 public:
  virtual ~ProgressSink() = default;
  // A status text, e.g. the table being worked on; a later status replaces
  // an earlier one.
  virtual void status(const std::string& text) = 0;
  // Sets the range of the bar. File maintenance uses 1 .. tables x 10 + 1
  // and moves by 10 per table.
  virtual void setRange(long lower, long upper) = 0;
  // Moves the bar to `position` within the range; the dialog shows
  // (position - lower) x 100 / (upper - lower) percent.
  virtual void setPosition(long position) = 0;
  // True when the user pressed "取消" since the last call; the call consumes
  // the request (a second call returns false until the next press). The work
  // relies on this: whichever check reads the press first acts on it.
  virtual bool cancelRequested() = 0;
  // Something does not match (a structure or index to rebuild): the dialog
  // plays the system exclamation sound and flashes its caption. Optional.
  virtual void alert() {}
};

// Makes the progress display of one operation: the windowed launcher opens a
// modeless CProgressDlg with `caption` over the main window (disabling the
// window until the display is destroyed); qmt-admin prints the caption as a
// heading. The operation destroys the display when it ends.
// Captions used: "更新版本...." (file maintenance) and
// "檢查是否有開啟資料檔" (exclusive-use test), in the active code page.
class ProgressFactory {
 public:
  virtual ~ProgressFactory() = default;
  virtual std::unique_ptr<ProgressSink> create(const std::string& caption) = 0;
};

}  // namespace launcher
