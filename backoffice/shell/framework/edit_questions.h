// edit_questions.h: how the edit framework asks the user a Yes/No question
// (abandon the edit, delete the record). The window installs one that shows a
// message box; tests install a ScriptedQuestions that answers from a list
// and records every question it was asked.
#pragma once

#include <deque>
#include <vector>

#include <QString>

namespace backoffice::framework {

class EditQuestions {
 public:
  virtual ~EditQuestions() = default;
  // True for Yes; closing the box counts as No.
  virtual bool askYesNo(const QString& question) = 0;
};

class ScriptedQuestions : public EditQuestions {
 public:
  void answer(bool yes) { m_answers.push_back(yes); }
  // Answers in order; No once the answers run out.
  bool askYesNo(const QString& question) override {
    m_asked.push_back(question);
    if (m_answers.empty()) return false;
    const bool yes = m_answers.front();
    m_answers.pop_front();
    return yes;
  }
  const std::vector<QString>& asked() const { return m_asked; }

 private:
  std::deque<bool> m_answers;
  std::vector<QString> m_asked;
};

}  // namespace backoffice::framework
