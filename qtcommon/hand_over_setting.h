// hand_over_setting.h: the hand-over token, the pass text the launcher gives
// the back office as its second argument. Both programs read it from one
// setting, so that changing it in one place keeps them in step: the
// launcher's native settings store (company "DingYue", program "qmtA"), key
// "Security/HandOverToken", default "9263". It is a secret: never logged
// or shown.
#pragma once

#include <QString>

class QSettings;

namespace qtcommon {

inline constexpr const char* kSettingsCompany = "DingYue";
inline constexpr const char* kLauncherSettingsProgram = "qmtA";
inline constexpr const char* kHandOverTokenKey = "Security/HandOverToken";
inline constexpr const char* kDefaultHandOverToken = "9263";

// The token as `settings` holds it (the default when it holds none).
QString handOverTokenIn(const QSettings& settings);
// The token as the launcher's native settings store holds it.
QString configuredHandOverToken();

}  // namespace qtcommon
