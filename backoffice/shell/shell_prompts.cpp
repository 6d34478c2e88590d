// shell_prompts.cpp: see shell_prompts.h.
#include "backoffice/shell/shell_prompts.h"

#include <QMessageBox>

namespace backoffice::shell {

bool QtShellPrompts::confirm(QWidget* parent, const QString& title, const QString& text) {
  // The default button is No, so Enter alone answers No; only an explicit Yes returns true, and
  // closing the box counts as No.
  return QMessageBox::question(parent, title, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No) ==
         QMessageBox::Yes;
}

void QtShellPrompts::warn(QWidget* parent, const QString& title, const QString& text) {
  // Only an OK button; the call returns once the user dismisses the box.
  QMessageBox::warning(parent, title, text, QMessageBox::Ok);
}

void QtShellPrompts::inform(QWidget* parent, const QString& title, const QString& text) {
  QMessageBox::information(parent, title, text, QMessageBox::Ok);
}

}  // namespace backoffice::shell
