// qt_prompts.h: the windowed programs' message boxes behind the suite's one
// prompting interface (prompts/user_prompts.h). Texts arrive in UTF-8.
// Buttons carry Chinese names (確定, 是, 否, 取消) in the office's code page's
// script whatever the platform calls them.
// Invariants: every box is application-modal over the active window (or no
// parent when none is active); the returned number is one of the kButton*
// values; a box closed without a button answers as its escape button (OK,
// No for YesNo, Cancel for Question).
#pragma once

#include <QMessageBox>
#include <QString>

#include "prompts/user_prompts.h"

namespace qtcommon {

class QtPrompts : public prompts::UserPrompts {
 public:
  // `title` is shown when a box names none; `codePage` 936 names the
  // buttons in Simplified script.
  QtPrompts(QString title, int codePage);
  int box(prompts::BoxKind kind, const std::string& text, const std::string& title) override;
  // The fatal-exit box: a critical box with OK. The caller ends the program.
  void fatal(const std::string& text) override;

  // The box for `kind`, not yet shown: icon, buttons and default button set.
  void configure(QMessageBox& box, prompts::BoxKind kind) const;
  // Maps the pressed standard button to the button number.
  static int buttonNumber(QMessageBox::StandardButton button);
  // The text without the line break a message may leave after its last line.
  static QString displayText(const std::string& text);

 private:
  QString m_title;
  int m_codePage;
};

}  // namespace qtcommon
