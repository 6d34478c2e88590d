// pkzip: the project's pkzip-compatible archiver, on libzip. It takes the
// command line of the archiver the launcher's backup has always called:
//   pkzip -a ARCHIVE PATTERN...
// Add mode: every regular file matching a PATTERN is stored in ARCHIVE
// (created when missing) under its file name without directory, replacing an
// entry of the same name. Wildcards "*" and "?" are matched without regard to
// letter case in the pattern's own directory (no recursion); "*.*" also takes
// names without an extension. A pattern that matches nothing adds nothing.
// The archive itself is never added to itself. Stored names are plain file
// names: a file whose name holds a backslash or a slash, a drive colon or a
// control character is skipped with a warning, so no entry can point
// outside the folder it is unpacked in. A symbolic link is followed only
// when it leads to a regular file inside the pattern's own directory; links
// out of it (to a system file, another data directory) are skipped.
// Invariant: the archive on disk is either the old one or the complete new
// one (libzip writes a new file and renames it over the old one when closed).
// Exit status: 0 success (also when nothing matched), 1 failure (with a
// message on standard error), 2 a wrong command line.
#include <dirent.h>
#include <sys/stat.h>
#include <zip.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "engine/file.h"

namespace {

constexpr const char* kUsage =
    "usage: pkzip -a ARCHIVE PATTERN...\n"
    "  -a  add the files matching each PATTERN (wildcards * and ?, letter case\n"
    "      ignored, in the pattern's directory) to ARCHIVE, creating it if needed\n";

bool matches(std::string_view name, std::string_view pattern) { return engine::io::matchesFilePattern(name, pattern); }

struct Match {
  std::string path;  // to read
  std::string name;  // entry name in the archive
};

// A name an archive may store: no separator, no drive colon, no control
// character, not "." or "..".
bool isPlainName(const std::string& name) {
  if (name.empty() || name == "." || name == "..") return false;
  return std::none_of(name.begin(), name.end(), [](char c) {
    return c == '/' || c == '\\' || c == ':' || static_cast<unsigned char>(c) < 0x20 || c == 0x7F;
  });
}

// Whether the link `path` ends in a file inside `directory` (both resolved).
bool leadsInside(const std::string& path, const std::string& directory) {
  char target[PATH_MAX];
  char folder[PATH_MAX];
  if (::realpath(path.c_str(), target) == nullptr || ::realpath(directory.c_str(), folder) == nullptr) return false;
  std::string inside(folder);
  if (inside.back() != '/') inside += '/';
  return std::string_view(target).substr(0, inside.size()) == inside;
}

// Files matching `pattern` in its directory, sorted by name.
std::vector<Match> expand(const std::string& pattern) {
  const std::size_t slash = pattern.find_last_of('/');
  const std::string directory = slash == std::string::npos ? "." : (slash == 0 ? "/" : pattern.substr(0, slash));
  const std::string namePattern = slash == std::string::npos ? pattern : pattern.substr(slash + 1);
  std::vector<Match> found;
  DIR* d = ::opendir(directory.c_str());
  if (d == nullptr) return found;
  while (dirent* e = ::readdir(d)) {
    const std::string name = e->d_name;
    if (name == "." || name == ".." || !matches(name, namePattern)) continue;
    const std::string path = slash == std::string::npos ? name : directory + "/" + name;
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) continue;
    if (S_ISLNK(st.st_mode)) {
      if (!leadsInside(path, directory)) {
        std::fprintf(stderr, "pkzip: warning: skipped %s: a link out of %s\n", path.c_str(), directory.c_str());
        continue;
      }
      if (::stat(path.c_str(), &st) != 0) continue;
    }
    if (!S_ISREG(st.st_mode)) continue;
    if (!isPlainName(name)) {
      std::fprintf(stderr, "pkzip: warning: skipped %s: not a plain file name\n", path.c_str());
      continue;
    }
    found.push_back({path, name});
  }
  ::closedir(d);
  std::sort(found.begin(), found.end(), [](const Match& a, const Match& b) { return a.name < b.name; });
  return found;
}

bool sameFile(const std::string& a, const std::string& b) {
  struct stat sa {}, sb {};
  return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

int fail(const std::string& text) {
  std::fprintf(stderr, "pkzip: %s\n", text.c_str());
  return 1;
}

int add(const std::string& archivePath, const std::vector<std::string>& patterns) {
  std::vector<Match> files;
  for (const std::string& pattern : patterns) {
    std::vector<Match> found = expand(pattern);
    if (found.empty()) std::fprintf(stderr, "pkzip: warning: nothing matches %s\n", pattern.c_str());
    for (Match& m : found)
      if (!sameFile(m.path, archivePath)) files.push_back(std::move(m));
  }
  if (files.empty()) return 0;

  int error = 0;
  zip_t* archive = ::zip_open(archivePath.c_str(), ZIP_CREATE, &error);
  if (archive == nullptr) {
    zip_error_t ze;
    ::zip_error_init_with_code(&ze, error);
    const std::string text = archivePath + ": " + ::zip_error_strerror(&ze);
    ::zip_error_fini(&ze);
    return fail(text);
  }
  for (const Match& m : files) {
    zip_source_t* source = ::zip_source_file(archive, m.path.c_str(), 0, -1);
    if (source == nullptr) {
      const std::string text = m.path + ": " + ::zip_strerror(archive);
      ::zip_discard(archive);
      return fail(text);
    }
    const zip_int64_t index = ::zip_file_add(archive, m.name.c_str(), source, ZIP_FL_OVERWRITE | ZIP_FL_ENC_GUESS);
    if (index < 0) {
      const std::string text = m.path + ": " + ::zip_strerror(archive);
      ::zip_source_free(source);
      ::zip_discard(archive);
      return fail(text);
    }
    (void)::zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 0);
  }
  // Files are read while the archive is written: a file that vanished or
  // cannot be read now makes the whole run fail, and the old archive stays.
  if (::zip_close(archive) != 0) {
    const std::string text = archivePath + ": " + ::zip_strerror(archive);
    ::zip_discard(archive);
    return fail(text);
  }
  for (const Match& m : files) std::printf("  added: %s\n", m.name.c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (!args.empty() && (args[0] == "--help" || args[0] == "-h")) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (args.size() < 3 || (args[0] != "-a" && args[0] != "-A")) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  return add(args[1], std::vector<std::string>(args.begin() + 2, args.end()));
}
