// admin_console.h: how qmt-admin talks to the administrator's terminal in
// place of windows: progress as lines ("[ 40%] status text") on standard
// output, messages and questions on standard error (in UTF-8). Questions are
// never waited on: they take the
// answer given by --yes (Yes) or its absence (No). Ctrl-C asks the running
// work to cancel (as the dialog's "取消" does); a second Ctrl-C ends the
// program.
#pragma once

#include <memory>
#include <string>

#include "dbtool/message_box.h"
#include "launcher/core/progress_sink.h"
#include "launcher/transfer/transfer_windows.h"

namespace admin {

// The suite's prompts on a terminal: messages to standard error; questions
// answered by `answerYes`.
class ConsoleMessageBox : public prompts::UserPrompts {
 public:
  explicit ConsoleMessageBox(bool answerYes) : m_answerYes(answerYes) {}
  int box(prompts::BoxKind kind, const std::string& text, const std::string& title) override;
  void fatal(const std::string& text) override;

 private:
  bool m_answerYes;
};

class ConsoleProgressFactory : public launcher::ProgressFactory {
 public:
  ConsoleProgressFactory();
  std::unique_ptr<launcher::ProgressSink> create(const std::string& caption) override;
};

// The transfer client's status window and progress as lines; Ctrl-C is its
// Cancel.
class ConsoleTransferWindows : public launcher::TransferWindows {
 public:
  explicit ConsoleTransferWindows(ConsoleProgressFactory& progress) : m_progress(progress) {}
  std::unique_ptr<launcher::StatusWindow> createStatus(const std::string& caption) override;
  std::unique_ptr<launcher::ProgressSink> createProgress(const std::string& caption) override {
    return m_progress.create(caption);
  }

 private:
  ConsoleProgressFactory& m_progress;
};

}  // namespace admin
