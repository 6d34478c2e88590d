// launcher_config.h: the launcher's own configuration, kept with QSettings in
// the platform's native store (the registry's stand-in) under the company key
// "DingYue" and the program name "qmtA":
//   FONT/AutoFont           integer, default 1: font scaling on large screens
//   Security/HandOverToken  the pass text handed to the back-office program
//                           (acnvm_ihaq), default "9263"; the back office
//                           reads the same setting (qtcommon/hand_over_setting.h)
//   Security/ClientPassword the file-area password (c4client_pwd), default "6185"
//   Installation/Trace      TRACE_STR of the settings record, default blank
//   Installation/Id         MASTER_ID of the settings record, default blank
// and the settings file "kav.ini" beside the program (section NETWORK, key
// httpaddr), which the launcher only reads.
// The two secrets are never logged or shown: only applySecrets() reads them,
// to put them into the library's settings.
#pragma once

#include <QString>
#include <memory>
#include <string>

#include "launcher/core/settings_record.h"

class QSettings;

namespace launcher {

class LauncherConfig {
 public:
  // The native store (QSettings("DingYue", "qmtA")).
  LauncherConfig();
  // An INI file instead (tests, or an administrator's explicit file).
  explicit LauncherConfig(const QString& iniFile);
  ~LauncherConfig();

  int autoFont() const;
  InstallationTexts installation() const;
  // Puts the configured hand-over token and file-area password into the
  // library (dbtool::applyConfiguredSecrets). False when a value is too long
  // for its setting (nothing changed then).
  bool applySecrets() const;

  // The whole store, for the settings other parts keep in it (the
  // transfers' Transfer/ and Update/ groups, transfer_settings.h).
  const QSettings& store() const { return *m_settings; }

  // The host named by "httpaddr" in section "NETWORK" of
  // programDirectory/kav.ini (at most 30 characters); empty when absent.
  static std::string networkAddress(const std::string& programDirectory);
  // The same from a named profile file (qmt-admin --kav).
  static std::string networkAddressIn(const std::string& profileFile);

 private:
  std::unique_ptr<QSettings> m_settings;
};

}  // namespace launcher
