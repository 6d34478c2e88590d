// safe_names.cpp: see safe_names.h.
#include "launcher/transfer/safe_names.h"

namespace launcher {

// NUL counts as a line end because a string_view can hold embedded zero bytes.
bool isSingleLine(std::string_view text) {
  for (const char c : text)
    if (c == '\r' || c == '\n' || c == '\0') return false;
  return true;
}

bool isPlainFileName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  for (const char c : name) {
    const auto u = static_cast<unsigned char>(c);
    // The comparison is made on the unsigned byte, so bytes 0x80 and above (UTF-8 letters) pass.
    // Control bytes and DEL fail.
    if (c == '/' || c == '\\' || c == ':' || u < 0x20 || u == 0x7f) return false;
  }
  return true;
}

// Each '/'-separated part must be a plain name. "a/b" passes. "/a" fails on its empty first part,
// "a/" on its empty last part, "a//b" on the empty middle, and "a/../b" on "..".
bool isSafeRelativeFolder(std::string_view folder) {
  if (folder.empty()) return false;
  std::size_t start = 0;
  for (;;) {
    const std::size_t slash = folder.find('/', start);
    const std::string_view part = folder.substr(start, slash == std::string_view::npos ? folder.npos : slash - start);
    if (!isPlainFileName(part)) return false;
    if (slash == std::string_view::npos) return true;
    start = slash + 1;
  }
}

}  // namespace launcher
