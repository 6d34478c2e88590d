// message_box_questions.cpp: Yes/No through QMessageBox (No is the default
// button, so a stray Enter never confirms a delete or an abandon).
#include "backoffice/shell/forms/message_box_questions.h"

#include <QMessageBox>

namespace backoffice::forms {

bool MessageBoxQuestions::askYesNo(const QString& question) {
  return QMessageBox::question(m_parent, QStringLiteral("QMT_EXT"), question, QMessageBox::Yes | QMessageBox::No,
                               QMessageBox::No) == QMessageBox::Yes;
}

}  // namespace backoffice::forms
