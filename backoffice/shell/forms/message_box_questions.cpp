// message_box_questions.cpp: Yes/No through QMessageBox (No is the default
// button, so a stray Enter never confirms a delete or an abandon).
#include "backoffice/shell/forms/message_box_questions.h"

#include <QMessageBox>

namespace backoffice::forms {

bool MessageBoxQuestions::askYesNo(const QString& question) {
  // The box is titled with the window that asks (its caption, in Chinese).
  const QString title = m_parent != nullptr ? m_parent->windowTitle() : QString();
  return QMessageBox::question(m_parent, title, question, QMessageBox::Yes | QMessageBox::No,
                               QMessageBox::No) == QMessageBox::Yes;
}

}  // namespace backoffice::forms
