// directory.cpp: see dbtool/text/directory.h.
#include "dbtool/text/directory.h"

#include <cctype>
#include <filesystem>
#include <string>
#include <system_error>

namespace dbtool::text {

bool pathsHaveDrives() {
#ifdef _WIN32
  return true;
#else
  return false;
#endif
}

engine::Status changeDirectory(std::string_view path) {
  const bool hasDrivePrefix = path.size() >= 2 && path[1] == ':';
  if (hasDrivePrefix) {
    if (!pathsHaveDrives())
      return engine::Status::invalid(-1, "no drive letters on this platform: " + std::string(path));
    const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(path[0])));
    if (letter < 'A' || letter > 'Z') return engine::Status::invalid(-1, "not a drive letter: " + std::string(path));
  }
  std::error_code ec;
  const std::filesystem::path target(std::string{path});
  // On Windows an absolute path with a drive changes drive and directory at
  // once; a bare "D:" means that drive's current directory.
  std::filesystem::current_path(target, ec);
  if (ec) return engine::Status::notFound(-1, "cannot enter directory " + std::string(path) + ": " + ec.message());
  return engine::Status::success();
}

}  // namespace dbtool::text
