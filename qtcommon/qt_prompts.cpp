// qt_prompts.cpp: see qt_prompts.h.
#include "qtcommon/qt_prompts.h"

#include <QAbstractButton>
#include <QApplication>
#include <utility>

namespace qtcommon {

using prompts::BoxKind;

// Keeps the title that box() shows when the caller passes an empty one, and the code page that
// configure() checks to choose the OK button's text.
QtPrompts::QtPrompts(QString title, int codePage) : m_title(std::move(title)), m_codePage(codePage) {}

// Converts the UTF-8 text to a QString and chops every trailing newline, so "Saved\n\n" shows as
// "Saved"; line breaks inside the text are kept.
QString QtPrompts::displayText(const std::string& text) {
  QString shown = QString::fromStdString(text);
  while (shown.endsWith(QLatin1Char('\n'))) shown.chop(1);
  return shown;
}

void QtPrompts::configure(QMessageBox& box, BoxKind kind) const {
  // OK stays the default and escape button for the three one-button kinds; only Question and YesNo
  // replace it below.
  QMessageBox::StandardButton escape = QMessageBox::Ok;
  switch (kind) {
    case BoxKind::Exclamation:
      box.setIcon(QMessageBox::Warning);
      box.setStandardButtons(QMessageBox::Ok);
      break;
    case BoxKind::Information:
      box.setIcon(QMessageBox::Information);
      box.setStandardButtons(QMessageBox::Ok);
      break;
    case BoxKind::Error:
      box.setIcon(QMessageBox::Critical);
      box.setStandardButtons(QMessageBox::Ok);
      break;
    case BoxKind::Question:
      box.setIcon(QMessageBox::Question);
      box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
      escape = QMessageBox::Cancel;
      break;
    case BoxKind::YesNo:
      box.setIcon(QMessageBox::Question);
      box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
      escape = QMessageBox::No;
      break;
  }
  box.setDefaultButton(escape);
  box.setEscapeButton(escape);
  // Only code page 936 gets the first OK text; every other code page gets the second.
  const std::pair<QMessageBox::StandardButton, QString> names[] = {
      {QMessageBox::Ok, m_codePage == 936 ? QStringLiteral("确定") : QStringLiteral("確定")},
      {QMessageBox::Yes, QStringLiteral("是(&Y)")},
      {QMessageBox::No, QStringLiteral("否(&N)")},
      {QMessageBox::Cancel, QStringLiteral("取消")},
  };
  // box.button() returns null for a standard button the box was not given, so only the buttons
  // this kind added are renamed.
  for (const auto& [which, name] : names)
    if (QAbstractButton* button = box.button(which)) button->setText(name);
}

// Anything other than Yes, No or Cancel, including OK and NoButton, maps to kButtonOk.
int QtPrompts::buttonNumber(QMessageBox::StandardButton button) {
  switch (button) {
    case QMessageBox::Yes: return prompts::kButtonYes;
    case QMessageBox::No: return prompts::kButtonNo;
    case QMessageBox::Cancel: return prompts::kButtonCancel;
    default: return prompts::kButtonOk;
  }
}

int QtPrompts::box(BoxKind kind, const std::string& text, const std::string& title) {
  // The box is parented to the active window, or to none when no window is active; exec() below
  // blocks until it closes.
  QMessageBox box(QApplication::activeWindow());
  box.setWindowTitle(title.empty() ? m_title : QString::fromStdString(title));
  box.setText(displayText(text));
  box.setWindowModality(Qt::ApplicationModal);
  configure(box, kind);
  box.exec();
  // A box closed by its close button reports its escape button.
  QAbstractButton* pressed = box.clickedButton();
  // The escape button is the one configure() chose: Cancel for Question, No for YesNo, OK for the
  // other kinds.
  if (pressed == nullptr) pressed = box.escapeButton();
  return buttonNumber(box.standardButton(pressed));
}

// Passes an empty title so the constructor's title is shown; the answer is dropped because an
// Error box offers only OK.
void QtPrompts::fatal(const std::string& text) { (void)box(BoxKind::Error, text, std::string()); }

}  // namespace qtcommon
