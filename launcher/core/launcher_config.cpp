// launcher_config.cpp: see launcher_config.h.
#include "launcher/core/launcher_config.h"

#include <QSettings>
#include <cctype>
#include <fstream>

#include "dbtool/startup_settings.h"
#include "launcher/core/data_files.h"
#include "qtcommon/hand_over_setting.h"

namespace launcher {

namespace {

constexpr const char* kCompanyKey = qtcommon::kSettingsCompany;
constexpr const char* kProgramName = qtcommon::kLauncherSettingsProgram;
constexpr const char* kAutoFontKey = "FONT/AutoFont";
constexpr const char* kClientPasswordKey = "Security/ClientPassword";
constexpr const char* kTraceKey = "Installation/Trace";
constexpr const char* kInstallationIdKey = "Installation/Id";
// The value the library starts with; the configuration may replace it.
constexpr const char* kDefaultClientPassword = "6185";

constexpr const char* kProfileFile = "kav.ini";
constexpr const char* kNetworkSection = "NETWORK";
constexpr const char* kAddressKey = "httpaddr";
constexpr std::size_t kAddressWidth = 30;

// Strips leading and trailing whitespace byte by byte. The cast to unsigned char keeps bytes above
// 127, as in code-page text, valid for isspace.
std::string trimmed(const std::string& text) {
  std::size_t b = 0, e = text.size();
  while (b < e && std::isspace(static_cast<unsigned char>(text[b]))) ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(text[e - 1]))) --e;
  return text.substr(b, e - b);
}

// Case-insensitive equality of whole words. Both strings must end at the same position, so "NET"
// does not match "NETWORK".
bool sameWord(const std::string& a, const char* b) {
  std::size_t i = 0;
  for (; i < a.size() && b[i] != '\0'; ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return i == a.size() && b[i] == '\0';
}

}  // namespace

LauncherConfig::LauncherConfig() : m_settings(std::make_unique<QSettings>(kCompanyKey, kProgramName)) {}

LauncherConfig::LauncherConfig(const QString& iniFile)
    : m_settings(std::make_unique<QSettings>(iniFile, QSettings::IniFormat)) {}

LauncherConfig::~LauncherConfig() = default;

int LauncherConfig::autoFont() const {
  bool ok = false;
  // A value that does not parse as an integer falls back to 1, the same as a missing key.
  const int value = m_settings->value(kAutoFontKey, 1).toInt(&ok);
  return ok ? value : 1;
}

InstallationTexts LauncherConfig::installation() const {
  InstallationTexts texts;
  texts.traceText = m_settings->value(kTraceKey).toString().toStdString();
  texts.installationId = m_settings->value(kInstallationIdKey).toString().toStdString();
  return texts;
}

bool LauncherConfig::applySecrets() const {
  // The one setting the back office reads too (hand_over_setting.h).
  const std::string token = qtcommon::handOverTokenIn(*m_settings).toStdString();
  // When the key is absent, the library's starting value is passed.
  const std::string password = m_settings->value(kClientPasswordKey, kDefaultClientPassword).toString().toStdString();
  return dbtool::applyConfiguredSecrets(password, token);
}

std::string LauncherConfig::networkAddress(const std::string& programDirectory) {
  return networkAddressIn(files::resolve(programDirectory, kProfileFile));
}

std::string LauncherConfig::networkAddressIn(const std::string& profileFile) {
  // Private-profile semantics: section and key names compare without regard
  // to case, the first matching key of the first matching section wins,
  // lines starting with ";" are comments.
  std::ifstream in(profileFile);
  // A missing or unreadable file makes the first getline fail, so the function returns empty.
  std::string line;
  bool inSection = false;
  while (std::getline(in, line)) {
    const std::string t = trimmed(line);
    if (t.empty() || t[0] == ';') continue;
    // Each section header decides afresh whether the following lines belong to NETWORK. A line
    // starting with "[" but with no "]" counts as some other section.
    if (t.front() == '[') {
      const std::size_t close = t.find(']');
      inSection = close != std::string::npos && sameWord(trimmed(t.substr(1, close - 1)), kNetworkSection);
      continue;
    }
    const std::size_t eq = t.find('=');
    // Lines outside NETWORK, lines without "=", and lines for other keys are skipped. The value is
    // trimmed and then cut to 30 bytes, so a 40-character value keeps only its first 30.
    if (!inSection || eq == std::string::npos || !sameWord(trimmed(t.substr(0, eq)), kAddressKey)) continue;
    return trimmed(t.substr(eq + 1)).substr(0, kAddressWidth);
  }
  return {};
}

}  // namespace launcher
