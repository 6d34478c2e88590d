// qt_message_box.cpp: see qt_message_box.h.
#include "launcher/ui/qt_message_box.h"

#include <QAbstractButton>
#include <QApplication>
#include <utility>

#include "dbtool/code_page.h"

namespace launcher::ui {

QtMessageBox::QtMessageBox(QString title) : m_title(std::move(title)) {}

// Only trailing line breaks are stripped, so "a\nb\n\n" shows as "a\nb".
QString QtMessageBox::displayText(const std::string& text) {
  QString shown = QString::fromStdString(dbtool::toUtf8(text));
  while (shown.endsWith(QLatin1Char('\n'))) shown.chop(1);
  return shown;
}

void QtMessageBox::configure(QMessageBox& box, dbtool::BoxKind kind) {
  using dbtool::BoxKind;
  // Each kind sets the icon, the buttons, the default and the escape button. The three OK-only
  // kinds differ only in their icon. For Question, Enter or Esc alone picks Cancel; for YesNo they
  // pick No.
  switch (kind) {
    case BoxKind::Exclamation:
      box.setIcon(QMessageBox::Warning);
      box.setStandardButtons(QMessageBox::Ok);
      box.setDefaultButton(QMessageBox::Ok);
      box.setEscapeButton(QMessageBox::Ok);
      break;
    case BoxKind::Information:
      box.setIcon(QMessageBox::Information);
      box.setStandardButtons(QMessageBox::Ok);
      box.setDefaultButton(QMessageBox::Ok);
      box.setEscapeButton(QMessageBox::Ok);
      break;
    case BoxKind::Error:
      box.setIcon(QMessageBox::Critical);
      box.setStandardButtons(QMessageBox::Ok);
      box.setDefaultButton(QMessageBox::Ok);
      box.setEscapeButton(QMessageBox::Ok);
      break;
    case BoxKind::Question:
      box.setIcon(QMessageBox::Question);
      box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
      box.setDefaultButton(QMessageBox::Cancel);
      box.setEscapeButton(QMessageBox::Cancel);
      break;
    case BoxKind::YesNo:
      box.setIcon(QMessageBox::Question);
      box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
      box.setDefaultButton(QMessageBox::No);
      box.setEscapeButton(QMessageBox::No);
      break;
  }
  // Renaming must come after setStandardButtons: nameButtons only touches buttons that already
  // exist on the box.
  nameButtons(box);
}

void QtMessageBox::nameButtons(QMessageBox& box) {
  // Only the OK text differs by system: its simplified form on GBK systems, its traditional form
  // otherwise.
  const bool gbk = dbtool::isGbkSystem();
  const std::pair<QMessageBox::StandardButton, QString> names[] = {
      {QMessageBox::Ok, gbk ? QStringLiteral("确定") : QStringLiteral("確定")},
      {QMessageBox::Yes, QStringLiteral("是(&Y)")},
      {QMessageBox::No, QStringLiteral("否(&N)")},
      {QMessageBox::Cancel, QStringLiteral("取消")},
  };
  // box.button() is null for a button the box lacks, so a YesNo box renames only Yes and No.
  for (const auto& [which, name] : names)
    if (QAbstractButton* button = box.button(which)) button->setText(name);
}

int QtMessageBox::buttonNumber(QMessageBox::StandardButton button) {
  // The default case covers Ok and any other value, including NoButton when no standard button
  // matches.
  switch (button) {
    case QMessageBox::Yes: return dbtool::kButtonYes;
    case QMessageBox::No: return dbtool::kButtonNo;
    case QMessageBox::Cancel: return dbtool::kButtonCancel;
    default: return dbtool::kButtonOk;
  }
}

int QtMessageBox::show(dbtool::BoxKind kind, const std::string& text) {
  // The parent is the active window, or null when none is active.
  QMessageBox box(QApplication::activeWindow());
  box.setWindowTitle(m_title);
  box.setText(displayText(text));
  box.setWindowModality(Qt::ApplicationModal);
  configure(box, kind);
  box.exec();
  // A box closed by its close button reports its escape button.
  QAbstractButton* pressed = box.clickedButton();
  // clickedButton() is null when the box was closed without a button, so the escape button set by
  // configure() stands in.
  if (pressed == nullptr) pressed = box.escapeButton();
  return buttonNumber(box.standardButton(pressed));
}

// Uses the same set-up as an Error box, but the pressed button is not read.
void QtMessageBox::fatal(const std::string& text) {
  QMessageBox box(QApplication::activeWindow());
  box.setWindowTitle(m_title);
  box.setText(displayText(text));
  box.setWindowModality(Qt::ApplicationModal);
  configure(box, dbtool::BoxKind::Error);
  box.exec();
}

}  // namespace launcher::ui
