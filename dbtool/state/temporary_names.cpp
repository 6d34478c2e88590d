// temporary_names.cpp: see dbtool/temporary_names.h.
#include "dbtool/temporary_names.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <random>

namespace dbtool {

namespace {

// Seeded once per process from the clock and the process id, so that two
// programs started in the same second draw different sequences.
std::mt19937& generator() {
  thread_local std::mt19937 g(static_cast<std::uint32_t>(std::time(nullptr)) ^
                              (static_cast<std::uint32_t>(::getpid()) << 16));
  return g;
}

// True when `directory` holds `name` or `name`.<anything>, in any letter case.
bool nameTaken(const std::string& directory, const std::string& name) {
  DIR* dir = ::opendir(directory.c_str());
  if (dir == nullptr) return false;
  bool taken = false;
  while (dirent* e = ::readdir(dir)) {
    const std::string entry = e->d_name;
    if (entry.size() < name.size() || ::strncasecmp(entry.c_str(), name.c_str(), name.size()) != 0) continue;
    if (entry.size() == name.size() || entry[name.size()] == '.') {
      taken = true;
      break;
    }
  }
  ::closedir(dir);
  return taken;
}

}  // namespace

std::optional<std::string> reserveTemporaryName(const std::string& directory, std::string_view prefix) {
  if (prefix.size() > kTemporaryNameLength) return std::nullopt;
  const std::size_t digits = kTemporaryNameLength - prefix.size();
  std::uint64_t largest = 0;
  for (std::size_t i = 0; i < digits; ++i) largest = largest * 10 + 9;
  std::uniform_int_distribution<std::uint64_t> draw(0, largest);
  const std::string dir = directory.empty() ? std::string(".") : directory;
  for (int attempt = 0; attempt < kTemporaryNameDraws; ++attempt) {
    std::string number = digits == 0 ? std::string() : std::to_string(draw(generator()));
    number.insert(0, digits - number.size(), '0');
    const std::string name = std::string(prefix) + number;
    if (nameTaken(dir, name)) continue;
    const int fd = ::open((dir + "/" + name).c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
    if (fd >= 0) {
      ::close(fd);
      return name;
    }
    if (errno != EEXIST) return std::nullopt;  // the directory takes no file: drawing again will not help
  }
  return std::nullopt;
}

}  // namespace dbtool
