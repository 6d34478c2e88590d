// test_environment.cpp: the transfer tests keep their native settings
// (InstallDir1, SEQ_N) in a private configuration folder, made before the
// first QSettings is and removed at the end, so no test touches the user's.
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

struct PrivateConfigurationFolder {
  PrivateConfigurationFolder() {
    char pattern[] = "/tmp/transfer-config-XXXXXX";
    if (::mkdtemp(pattern) != nullptr) {
      m_path = pattern;
      ::setenv("XDG_CONFIG_HOME", m_path.c_str(), 1);
    }
  }
  ~PrivateConfigurationFolder() {
    std::error_code ignored;
    if (!m_path.empty()) std::filesystem::remove_all(m_path, ignored);
  }
  std::string m_path;
};

const PrivateConfigurationFolder g_folder;

}  // namespace
