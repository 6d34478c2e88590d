// legacy_state.cpp: mk_temp and copy2 (legacy_state.h).
#include <algorithm>
#include <cstring>
#include <string>

#include "dbtool/file_copy.h"
#include "dbtool/legacy_report.h"
#include "dbtool/legacy_state.h"
#include "dbtool/temporary_names.h"

namespace {
constexpr const char* kCopySource = "..\\P0copy2";
constexpr unsigned kSameFileLine = 291;
}  // namespace

// -1 uses "##"; a positive length takes that many characters of the buffer's text, at most
// kTemporaryNameLength; other values use no prefix. The reserved name overwrites the buffer, which
// must hold it and its terminator.
char* mk_temp(char* buffer, int prefixLength) {
  if (buffer == nullptr) return nullptr;
  std::string prefix;
  if (prefixLength == -1) {
    prefix = "##";
  } else if (prefixLength > 0) {
    const auto wanted = static_cast<std::size_t>(prefixLength);
    prefix.assign(buffer, strnlen(buffer, std::min(wanted, dbtool::kTemporaryNameLength)));
  }
  auto name = dbtool::reserveTemporaryName(".", prefix);
  if (!name) return nullptr;
  std::memcpy(buffer, name->c_str(), name->size() + 1);
  return buffer;
}

// Returns 0 only when copyFile reports Copied; equal names are reported as an internal fault
// before any file is touched.
int copy2(const char* sourceFile, const char* targetFile) {
  if (sourceFile == nullptr || targetFile == nullptr) return 1;
  if (std::strcmp(sourceFile, targetFile) == 0) {
    dbtool::internalFault("strcmp(src_file,tar_file)==0", kCopySource, kSameFileLine);
    return 1;
  }
  return dbtool::copyFile(sourceFile, targetFile) == dbtool::CopyOutcome::Copied ? 0 : 1;
}
