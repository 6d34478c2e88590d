// temp_dir.cpp: see temp_dir.h.
#include "support/temp_dir.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace testsupport {

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "suite-test-XXXXXX").string();
  // mkdtemp replaces the six X characters in place with a unique name and creates the directory.
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  m_path = pattern;
}

TempDir::~TempDir() {
  std::error_code ec;
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::filesystem::remove_all(m_path, ec);
}

std::string TempDir::file(const std::string& name) const { return m_path + "/" + name; }

std::string binDir() {
  // The environment variable, when set, overrides the directory fixed at build time.
  if (const char* env = std::getenv("SUITE_BIN")) return env;
  return SUITE_BIN_DIR;
}

std::string sourceDir() {
  if (const char* env = std::getenv("SUITE_SOURCE")) return env;
  return SUITE_SOURCE_DIR;
}

}  // namespace testsupport
