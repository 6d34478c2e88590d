// shell_prompts.h: the questions and notices the main window puts to the
// user, behind one small interface so that tests answer them by script.
// QtShellPrompts shows them as the platform's message boxes.
// Invariants: confirm() answers true only for an explicit Yes; closing the
// box is No.
#pragma once

#include <QString>

class QWidget;

namespace backoffice::shell {

class ShellPrompts {
 public:
  virtual ~ShellPrompts() = default;
  // A Yes/No question; true for Yes.
  virtual bool confirm(QWidget* parent, const QString& title, const QString& text) = 0;
  // A warning with an OK button.
  virtual void warn(QWidget* parent, const QString& title, const QString& text) = 0;
  // A notice with an OK button.
  virtual void inform(QWidget* parent, const QString& title, const QString& text) = 0;
};

class QtShellPrompts : public ShellPrompts {
 public:
  bool confirm(QWidget* parent, const QString& title, const QString& text) override;
  void warn(QWidget* parent, const QString& title, const QString& text) override;
  void inform(QWidget* parent, const QString& title, const QString& text) override;
};

}  // namespace backoffice::shell
