// scripted_prompts.h: the tests' answer to the suite's prompting interface
// (prompts/user_prompts.h): answers given in advance, in order; every box
// recorded with its kind, title and text (UTF-8).
// Invariant: when the answers run out a box answers as a closed one (OK; No
// for YesNo; Cancel for Question).
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "prompts/user_prompts.h"

namespace testsupport {

struct ShownBox {
  prompts::BoxKind kind = prompts::BoxKind::Information;
  std::string text;   // UTF-8
  std::string title;  // as the caller gave it (empty: the program's own)
  bool fatal = false;
};

class ScriptedPrompts : public prompts::UserPrompts {
 public:
  // The next box is answered with `button` (prompts::kButton*).
  void answer(int button) { m_answers.push_back(button); }
  // The next Yes/No question is answered Yes (true) or No.
  void answer(bool yes) { m_answers.push_back(yes ? prompts::kButtonYes : prompts::kButtonNo); }
  int box(prompts::BoxKind kind, const std::string& text, const std::string& title) override;
  void fatal(const std::string& text) override;

  const std::vector<ShownBox>& shown() const { return m_shown; }
  // The texts of every box, in order.
  std::vector<std::string> texts() const;
  // The texts of the Yes/No questions, the warnings (Exclamation) and the
  // notices (Information), each in order.
  std::vector<std::string> asked() const { return textsOf(prompts::BoxKind::YesNo); }
  std::vector<std::string> warnings() const { return textsOf(prompts::BoxKind::Exclamation); }
  std::vector<std::string> notices() const { return textsOf(prompts::BoxKind::Information); }
  void clear() {
    m_shown.clear();
    m_answers.clear();
  }

 private:
  std::vector<std::string> textsOf(prompts::BoxKind kind) const;
  std::deque<int> m_answers;
  std::vector<ShownBox> m_shown;
};

// Installs a ScriptedPrompts as the process's prompts for one scope.
class InstalledPrompts {
 public:
  explicit InstalledPrompts(ScriptedPrompts& prompts) { prompts::install(&prompts); }
  ~InstalledPrompts() { prompts::install(nullptr); }
  InstalledPrompts(const InstalledPrompts&) = delete;
  InstalledPrompts& operator=(const InstalledPrompts&) = delete;
};

}  // namespace testsupport
