// ime_keeper.cpp: the input-method keeper. Qt offers no portable way to
// name or switch the system's keyboard layouts and input methods (the
// platform input context keeps its state per window by itself), so here the
// current name is always empty and activation never finds a match: the
// panel keeps whatever input method the platform gives it back.
#include "backoffice/shell/forms/ime_keeper.h"

#include <QWidget>

namespace backoffice::forms {

QString& ImeKeeper::savedImeName() {
  static QString name;
  return name;
}

QString ImeKeeper::currentImeName() { return {}; }

bool ImeKeeper::activateImeByName(const QString& name) {
  (void)name;
  return false;
}

void ImeKeeper::followPanel(const QWidget* panel, const QWidget* old, const QWidget* now) {
  const bool wasIn = old != nullptr && panel->isAncestorOf(old);
  const bool isIn = now != nullptr && panel->isAncestorOf(now);
  if (wasIn && !isIn) panelLeft();
  if (isIn && !wasIn) panelEntered();
}

}  // namespace backoffice::forms
