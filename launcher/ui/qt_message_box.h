// qt_message_box.h: the windowed programs' answer to dbtool's message-box
// interface. Texts arrive in the active code page (Big5 or GBK) and are
// turned into Unicode once, here, with dbtool::toUtf8.
// Buttons carry Chinese names (確定, 是, 否, 取消), as the system's own boxes
// did on the computers this suite was made for.
// Invariants: every box is application-modal over the active window (or no
// parent when none is active); the returned number is one of dbtool's
// kButton* values; a box closed without a button answers as its escape
// button (OK, No for YesNo, Cancel for Question).
#pragma once

#include <QMessageBox>
#include <QString>

#include "dbtool/message_box.h"

namespace launcher::ui {

class QtMessageBox : public dbtool::MessageBox {
 public:
  // `title` is the application's title shown in every box's title bar.
  explicit QtMessageBox(QString title);

  int show(dbtool::BoxKind kind, const std::string& text) override;
  // The fatal-exit box: a critical box with OK. The caller ends the program
  // afterwards (dbtool::fatalExit).
  void fatal(const std::string& text) override;

  // The box for `kind`, not yet shown: icon, buttons and default button set.
  // Exposed so that the caller of show() and the tests see one set-up.
  static void configure(QMessageBox& box, dbtool::BoxKind kind);
  // The buttons' names in the user's language (the platform's own names may
  // be English).
  static void nameButtons(QMessageBox& box);
  // Maps the pressed standard button to dbtool's button number.
  static int buttonNumber(QMessageBox::StandardButton button);
  // Active code page text into a QString, without the line break msg()
  // leaves after its last line.
  static QString displayText(const std::string& text);

 private:
  QString m_title;
};

}  // namespace launcher::ui
