// temp_dir.h: a fresh directory for one test, removed with everything in it
// when the test ends.
#pragma once

#include <string>

namespace testsupport {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return m_path; }
  // path() + "/" + name
  std::string file(const std::string& name) const;

 private:
  std::string m_path;
};

// Directory of the built programs (build/bin): SUITE_BIN, else the build's own.
std::string binDir();
// The source tree (fixtures live in tests/fixtures): SUITE_SOURCE, else the build's own.
std::string sourceDir();

}  // namespace testsupport
