// admin_console.h: how qmt-admin talks to the administrator's terminal in
// place of windows: progress as lines ("[ 40%] status text") on standard
// output, messages and questions on standard error, all converted from the
// active code page to UTF-8. Questions are never waited on: they take the
// answer given by --yes (Yes) or its absence (No). Ctrl-C asks the running
// work to cancel (as the dialog's "取消" does); a second Ctrl-C ends the
// program.
#pragma once

#include <memory>
#include <string>

#include "dbtool/message_box.h"
#include "launcher/core/progress_sink.h"

namespace admin {

// Messages to standard error; yes/no boxes answered by `answerYes`.
class ConsoleMessageBox : public dbtool::MessageBox {
 public:
  explicit ConsoleMessageBox(bool answerYes) : m_answerYes(answerYes) {}
  int show(dbtool::BoxKind kind, const std::string& text) override;
  void fatal(const std::string& text) override;

 private:
  bool m_answerYes;
};

class ConsoleQuestions : public launcher::Questions {
 public:
  explicit ConsoleQuestions(bool answerYes) : m_answerYes(answerYes) {}
  bool confirm(const std::string& text) override;

 private:
  bool m_answerYes;
};

class ConsoleProgressFactory : public launcher::ProgressFactory {
 public:
  ConsoleProgressFactory();
  std::unique_ptr<launcher::ProgressSink> create(const std::string& caption) override;
};

}  // namespace admin
