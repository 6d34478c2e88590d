// current_directory.h: a test's stay in another current directory (the
// launcher and the table library work in the data directory): entered when
// made, left for the one it came from when it ends.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

namespace testsupport {

class CurrentDirectory {
 public:
  explicit CurrentDirectory(const std::string& path) {
    char cwd[4096];
    if (::getcwd(cwd, sizeof cwd) != nullptr) m_saved = cwd;
    if (::chdir(path.c_str()) != 0) ADD_FAILURE() << "cannot enter " << path;
  }
  ~CurrentDirectory() {
    if (!m_saved.empty()) (void)::chdir(m_saved.c_str());
  }
  CurrentDirectory(const CurrentDirectory&) = delete;
  CurrentDirectory& operator=(const CurrentDirectory&) = delete;

 private:
  std::string m_saved;
};

}  // namespace testsupport
