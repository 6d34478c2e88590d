// ime_keeper.h: remembers the input method the user had active in the
// editing panel of a master or order window and brings it back when the
// user returns there. One remembered name for the whole run, shared by every
// window (leaving any panel overwrites it, entering any panel restores it).
#pragma once

#include <QString>

class QWidget;

namespace backoffice::forms {

class ImeKeeper {
 public:
  // The remembered input method's name; empty at start.
  static QString& savedImeName();
  // The input method of the current keyboard layout, upper case; empty when
  // it has none.
  static QString currentImeName();
  // Activates the installed input method named `name` (upper case compare);
  // false, changing nothing, when none has that name.
  static bool activateImeByName(const QString& name);

  // The editing panel lost the focus / got it back.
  static void panelLeft() { savedImeName() = currentImeName(); }
  static void panelEntered() {
    if (!savedImeName().isEmpty()) activateImeByName(savedImeName());
  }
  // The focus moved from `old` to `now` (either may be null): leaving or
  // entering `panel` is noted.
  static void followPanel(const QWidget* panel, const QWidget* old, const QWidget* now);
};

}  // namespace backoffice::forms
