// transfer_settings.h: the settings of the vendor transfers, kept with the
// launcher's other settings (launcher_config.h) and read once per command.
// Every value has a default, so an office that changes nothing talks to
// the vendor as the launcher always did:
//   Transfer/User            transfer account user        "FEN_CCYMDK0"
//   Transfer/Password        transfer account password    "6185"
//   Transfer/Folder          server folder                "QMT"
//   Transfer/CheckPath       connectivity check path      "/tkodll/tkoapi.dll"
//   Transfer/FtpHost         FTP host of the update download and the data
//                            upload ("host" or "host:port"); blank = the web
//                            host of kav.ini ("httpaddr")
//   Transfer/CaFile          extra certificate authority file (PEM) for TLS
//                            on FTP; blank = the system's authorities
//   Transfer/TimeoutSeconds  time-out of one wait                 10
//   Update/PublicKey         the vendor's Ed25519 public key (base64 of the
//                            32 raw bytes, or of its PEM "PUBLIC KEY" body);
//                            blank = no update program is ever started
// The password is a secret: nothing prints, logs or reports it; it goes
// only to the transfer library's login.
#pragma once

#include <string>

class QSettings;

namespace launcher {

struct TransferSettings {
  std::string user = "FEN_CCYMDK0";
  std::string password = "6185";
  std::string folder = "QMT";
  std::string checkPath = "/tkodll/tkoapi.dll";
  std::string ftpHost;
  std::string caFile;
  int timeoutSeconds = 10;
  std::string updatePublicKey;

  static TransferSettings from(const QSettings& settings);
  // The FTP host: Transfer/FtpHost, or `networkAddress`.
  std::string ftpHostOr(const std::string& networkAddress) const {
    return ftpHost.empty() ? networkAddress : ftpHost;
  }
};

}  // namespace launcher
