// shell_fixture.h: what the back-office shell tests share: the one
// QApplication of the test program (made on first use, offscreen), a
// prompt answerer that answers by script and records what it was shown, and
// the settings record of a test data directory.
#pragma once

#include <deque>

#include <QApplication>
#include <QString>
#include <QStringList>

#include "backoffice/data/data_fixture.h"
#include "backoffice/shell/shell_prompts.h"

namespace shelltest {

inline QApplication& application() {
  static int argc = 1;
  static char name[] = "backoffice_shell_test";
  static char* argv[] = {name, nullptr};
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}

class ScriptedPrompts : public backoffice::shell::ShellPrompts {
 public:
  // Answers to confirm() in order; when they run out the answer is No.
  std::deque<bool> answers;
  QStringList questions;
  QStringList warnings;
  QStringList notices;

  bool confirm(QWidget*, const QString&, const QString& text) override {
    questions << text;
    if (answers.empty()) return false;
    const bool answer = answers.front();
    answers.pop_front();
    return answer;
  }
  void warn(QWidget*, const QString&, const QString& text) override { warnings << text; }
  void inform(QWidget*, const QString&, const QString& text) override { notices << text; }
};

inline void addSettingsRecord(const datatest::DataDir& dir, const char* key, const char* company, const char* version,
                              const char* build) {
  dir.add("SYS_MAST", {{"SEQ_NO", QString::fromUtf8(key)},
                       {"CUS_STR", QString::fromUtf8(company)},
                       {"ELS_VER", QString::fromUtf8(version)},
                       {"PRI_VER", QString::fromUtf8(build)}});
}

}  // namespace shelltest
