// form_controls.cpp: see form_controls.h.
#include "backoffice/shell/forms/form_controls.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "backoffice/shell/forms/schema_names.h"
#include "backoffice/shell/forms/tfbase_form7.h"

namespace backoffice::forms {

// The edit is created without a parent, so the caller's layout or panel takes ownership; its fixed
// width keeps the layout from stretching it, and the "dataField" property carries the field's name
// converted by qtName.
QLineEdit* dataEdit(const char* name, std::string_view field, int width) {
  auto* edit = new QLineEdit;
  edit->setObjectName(QString::fromLatin1(name));
  edit->setProperty("dataField", qtName(field));
  edit->setFixedWidth(width);
  return edit;
}

// The label is parentless until laid out; setBuddy makes its mnemonic move the focus to `edit`.
QLabel* labelFor(const QString& caption, QWidget* edit) {
  auto* label = new QLabel(caption);
  label->setBuddy(edit);
  return label;
}

// Only the Base role of the edit's own palette is recoloured, so text and other colours stay as
// they were.
void makeDisplayOnly(QLineEdit* edit) {
  QPalette palette = edit->palette();
  palette.setColor(QPalette::Base, TFBaseForm7::kDisplayOnly);
  edit->setPalette(palette);
}

// A fixed 24 by 22 px keeps the button the same size beside any edit.
QPushButton* pickButton(const char* name) {
  auto* button = new QPushButton(QStringLiteral("..."));
  button->setObjectName(QString::fromLatin1(name));
  button->setFixedSize(24, 22);
  return button;
}

}  // namespace backoffice::forms
