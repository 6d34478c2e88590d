// form_controls.h: the controls the edit windows lay out in their panels: a
// data edit bound to a field by name (the framework finds it by its
// "dataField" property), its label, a display-only colouring and the "..."
// button of a pick list.
#pragma once

#include <QString>
#include <string_view>

class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace backoffice::forms {

// An edit named `name` showing `field`, `width` px wide.
QLineEdit* dataEdit(const char* name, std::string_view field, int width);
// A label whose mnemonic gives the focus to `edit`.
QLabel* labelFor(const QString& caption, QWidget* edit);
// The aqua of a field that is shown and never typed into.
void makeDisplayOnly(QLineEdit* edit);
// The small "..." button named `name` that opens a pick list.
QPushButton* pickButton(const char* name);

}  // namespace backoffice::forms
