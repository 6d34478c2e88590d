// data_files.cpp: see data_files.h.
#include "launcher/core/data_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>

#include "engine/file.h"

namespace launcher::files {

namespace {

}  // namespace

// Matching rules, case included, are the engine's own file-pattern rules.
bool matchesPattern(std::string_view name, std::string_view pattern) {
  return engine::io::matchesFilePattern(name, pattern);
}

// An empty directory means the current one; "." and ".." and anything that is not a regular file
// are skipped, and an unreadable directory gives an empty list.
std::vector<std::string> listMatching(const std::string& directory, std::string_view pattern) {
  std::vector<std::string> names;
  DIR* d = ::opendir(directory.empty() ? "." : directory.c_str());
  if (d == nullptr) return names;
  while (dirent* e = ::readdir(d)) {
    const std::string name = e->d_name;
    if (name == "." || name == ".." || !matchesPattern(name, pattern)) continue;
    struct stat st {};
    // stat follows symbolic links, so a link to a regular file is listed.
    if (::stat(join(directory, name).c_str(), &st) == 0 && S_ISREG(st.st_mode)) names.push_back(name);
  }
  ::closedir(d);
  // The names are sorted so callers see the same order on every run.
  std::sort(names.begin(), names.end());
  return names;
}

// The name is resolved against the existing entries regardless of case.
std::string resolve(const std::string& directory, const std::string& name) {
  return engine::io::resolveCaseInsensitive(join(directory, name));
}

bool exists(const std::string& directory, const std::string& name) {
  return engine::io::exists(resolve(directory, name));
}

// Every match is attempted even after a failure; failedName gets the first name that failed, and
// true means every match was removed, including when none matched.
bool removeMatching(const std::string& directory, std::string_view pattern, std::string* failedName) {
  bool all = true;
  for (const std::string& name : listMatching(directory, pattern)) {
    if (::unlink(join(directory, name).c_str()) != 0 && all) {
      all = false;
      if (failedName != nullptr) *failedName = name;
    }
  }
  return all;
}

// The directory itself is opened read-only and synced, so entries created or renamed in it reach
// the disk.
engine::Status syncDirectory(const std::string& directory) {
  const int fd = ::open(directory.empty() ? "." : directory.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd < 0) return engine::Status::ioError(engine::kErrOpen, directory + ": cannot be opened to sync");
  const int rc = ::fsync(fd);
  ::close(fd);
  if (rc != 0) return engine::Status::ioError(engine::kErrWrite, directory + ": sync failed");
  return engine::Status::success();
}

// The file is opened read-write for the sync, so a read-only file returns the open's error.
engine::Status syncFile(const std::string& path) {
  auto file = engine::io::File::open(path, engine::io::OpenMode::ReadWrite);
  if (!file.ok()) return file.status();
  return file->sync();
}

// An empty name gives false without trying chdir.
bool changeDirectory(const std::string& directory) { return !directory.empty() && ::chdir(directory.c_str()) == 0; }

std::string currentDirectory() {
  char buffer[4096];
  // A path longer than the buffer, or any getcwd error, gives an empty string.
  return ::getcwd(buffer, sizeof buffer) != nullptr ? std::string(buffer) : std::string();
}

// For example, ("", "a") gives "a", ("d/", "a") gives "d/a", and ("d", "a") gives "d/a"; a
// trailing backslash is not treated as a separator.
std::string join(const std::string& directory, const std::string& name) {
  if (directory.empty()) return name;
  if (directory.back() == '/') return directory + name;
  return directory + "/" + name;
}

std::string upperCase(std::string text) {
  // Each byte is converted through unsigned char, because toupper is defined only for values in
  // that range and EOF.
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace launcher::files
