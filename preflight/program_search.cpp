// program_search.cpp: the current directory, then PATH.
#include "preflight/program_search.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

namespace preflight {

bool isExecutableFile(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

std::optional<std::string> findOnPath(const std::string& name) {
  if (name.empty() || name.find('/') != std::string::npos) return std::nullopt;
  const char* pathVariable = std::getenv("PATH");
  // The C library's own default when PATH is unset.
  std::string directories = pathVariable != nullptr ? pathVariable : "/usr/local/bin:/usr/bin:/bin";
  std::size_t begin = 0;
  while (begin <= directories.size()) {
    std::size_t end = directories.find(':', begin);
    if (end == std::string::npos) end = directories.size();
    std::string directory = directories.substr(begin, end - begin);
    // An empty entry means the current directory, which this search leaves out.
    if (!directory.empty()) {
      std::string candidate = directory + "/" + name;
      if (isExecutableFile(candidate)) return candidate;
    }
    begin = end + 1;
  }
  return std::nullopt;
}

std::optional<std::string> findProgram(const std::string& name) {
  if (name.empty()) return std::nullopt;
  if (name.find('/') != std::string::npos) return name;
  std::string local = "./" + name;
  if (isExecutableFile(local)) return local;
  return findOnPath(name);
}

}  // namespace preflight
