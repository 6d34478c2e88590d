// transfer_windows.h: what the Internet client shows while it works, as
// interfaces so that the client stays free of widgets: the status window
// "CInterSta" (a caption, a status line, a name line and Cancel; its owner
// takes no input while it exists) and the progress display of a transfer
// (launcher::ProgressSink, the CProgressDlg of file maintenance in the
// windowed launcher). The windowed launcher makes Qt windows, qmt-admin
// prints lines, tests record and press Cancel.
// Texts are bytes of the active code page (Big5, or GBK on a Simplified
// Chinese system), as everywhere in the launcher's work.
// Implementations that show windows dispatch waiting window events in
// checkCancel() and in the progress sink's calls, so the program stays
// responsive while the client polls.
#pragma once

#include <memory>
#include <string>

#include "launcher/core/progress_sink.h"

namespace launcher {

class StatusWindow {
 public:
  virtual ~StatusWindow() = default;
  virtual void setStatus(const std::string& text) = 0;
  virtual void setName(const std::string& text) = 0;
  // Whether Cancel was pressed since the last check; the check clears it.
  virtual bool checkCancel() = 0;
};

class TransferWindows {
 public:
  virtual ~TransferWindows() = default;
  // The status window with `caption`, over the owner; destroyed by the
  // caller (which gives the owner its input back).
  virtual std::unique_ptr<StatusWindow> createStatus(const std::string& caption) = 0;
  // The progress display of one FTP transfer.
  virtual std::unique_ptr<ProgressSink> createProgress(const std::string& caption) = 0;
};

}  // namespace launcher
