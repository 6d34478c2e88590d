// transfer_settings.cpp: see transfer_settings.h.
#include "launcher/transfer/transfer_settings.h"

#include <QSettings>

namespace launcher {

// The lambda reads each text key with the struct's default as its fallback, so an absent key keeps
// the default, and it trims surrounding whitespace.
TransferSettings TransferSettings::from(const QSettings& settings) {
  TransferSettings s;
  auto text = [&settings](const char* key, const std::string& fallback) {
    return settings.value(key, QString::fromStdString(fallback)).toString().trimmed().toStdString();
  };
  s.user = text("Transfer/User", s.user);
  // The password is read without trimming, so leading or trailing spaces stay part of it.
  s.password = settings.value("Transfer/Password", QString::fromStdString(s.password)).toString().toStdString();
  s.folder = text("Transfer/Folder", s.folder);
  s.checkPath = text("Transfer/CheckPath", s.checkPath);
  s.ftpHost = text("Transfer/FtpHost", s.ftpHost);
  s.caFile = text("Transfer/CaFile", s.caFile);
  bool ok = false;
  const int timeout = settings.value("Transfer/TimeoutSeconds", s.timeoutSeconds).toInt(&ok);
  // A value that is not a number, or is outside 1 to 600, keeps the default of 10. For example,
  // "0" and "900" both leave 10, while "30" gives 30.
  if (ok && timeout > 0 && timeout <= 600) s.timeoutSeconds = timeout;
  s.updatePublicKey = text("Update/PublicKey", s.updatePublicKey);
  return s;
}

}  // namespace launcher
