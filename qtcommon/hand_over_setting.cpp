// hand_over_setting.cpp: see hand_over_setting.h.
#include "qtcommon/hand_over_setting.h"

#include <QSettings>

namespace qtcommon {

// Gives the built-in default when the key is absent; a stored value is read through toString.
QString handOverTokenIn(const QSettings& settings) {
  return settings.value(QString::fromLatin1(kHandOverTokenKey), QString::fromLatin1(kDefaultHandOverToken)).toString();
}

// Opens the launcher's native store by company and program name, so every caller reads the same
// entry.
QString configuredHandOverToken() {
  const QSettings settings(QString::fromLatin1(kSettingsCompany), QString::fromLatin1(kLauncherSettingsProgram));
  return handOverTokenIn(settings);
}

}  // namespace qtcommon
