// message_box_questions.h: the edit framework's Yes/No questions asked with a
// message box over the window. Closing the box answers No.
#pragma once

#include <QPointer>
#include <QWidget>

#include "backoffice/shell/framework/edit_questions.h"

namespace backoffice::forms {

class MessageBoxQuestions : public framework::EditQuestions {
 public:
  explicit MessageBoxQuestions(QWidget* parent = nullptr) : m_parent(parent) {}
  void setParent(QWidget* parent) { m_parent = parent; }
  bool askYesNo(const QString& question) override;

 private:
  QPointer<QWidget> m_parent;
};

}  // namespace backoffice::forms
