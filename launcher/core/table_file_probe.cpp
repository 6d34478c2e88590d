// table_file_probe.cpp: see table_file_probe.h.
#include "launcher/core/table_file_probe.h"

#include <sys/stat.h>

#include <cstdint>

#include "engine/engine.h"
#include "engine/file.h"
#include "engine/table.h"
#include "launcher/core/descriptor_check.h"
#include "launcher/core/texts.h"

namespace launcher {

namespace {

constexpr std::size_t kTableHeaderBytes = 32;

// Decode little-endian header fields of the data file.
std::uint32_t le32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
std::uint16_t le16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

// True when the header's lengths are plausible but its record count reaches
// past the end of the file.
bool countReachesPastEnd(const std::string& path) {
  auto file = engine::io::File::open(path, engine::io::OpenMode::ReadOnly);
  if (!file.ok()) return false;
  std::uint8_t header[kTableHeaderBytes];
  if (!file->readExact(0, header, sizeof header).ok()) return false;
  auto size = file->size();
  if (!size.ok()) return false;
  // These are the dBASE header positions: record count at byte 4, header length at byte 8, record
  // length at byte 10. They are widened to 64 bits, so count × record length cannot overflow.
  const std::uint64_t headerLength = le16(header + 8);
  const std::uint64_t recordLength = le16(header + 10);
  const std::uint64_t count = le32(header + 4);
  // A header whose lengths are implausible is not judged here. The probe then classes the file as
  // NotATable rather than Truncated.
  if (recordLength == 0 || headerLength < kTableHeaderBytes + 1 || headerLength > *size) return false;
  // For example, a 353-byte header, 100-byte records and a count of 10 need 1353 bytes. A file of
  // 1000 bytes therefore reaches past its end.
  return headerLength + count * recordLength > *size;
}

}  // namespace

TableFileProbe probeTableFile(const std::string& path) {
  TableFileProbe probe;
  // A path that does not exist returns the probe unchanged from its default.
  if (!engine::io::exists(path)) return probe;
  if (!isRegularFileOrMissing(path)) {
    probe.state = TableFileState::NotAFile;
    probe.detail = path;
    return probe;
  }
  engine::Engine handle;
  // The file is opened by a private, read-only engine that does not open the index and does not
  // report open failures. The probe therefore changes and shows nothing.
  handle.settings().readOnly = true;
  handle.settings().autoOpen = false;
  handle.settings().errOpen = false;
  auto opened = handle.openTable(path);
  if (opened.ok()) {
    const std::string damage = descriptorDamage(**opened);
    probe.state = damage.empty() ? TableFileState::Sound : TableFileState::NotATable;
    if (!damage.empty()) probe.detail = path + ": " + damage;
    (void)handle.closeAll();
    return probe;
  }
  probe.detail = opened.status().message();
  // A lock is tested before the size, so a file in use is reported as InUse even when its header
  // also looks truncated.
  if (opened.status().isLocked()) {
    probe.state = TableFileState::InUse;
  } else if (countReachesPastEnd(path)) {
    probe.state = TableFileState::Truncated;
  } else {
    probe.state = TableFileState::NotATable;
  }
  return probe;
}

std::string describeTableFileState(TableFileState state) {
  switch (state) {
    case TableFileState::Sound: return {};
    case TableFileState::Missing: return cpText("資料檔不存在!");
    case TableFileState::InUse: return cpText("資料檔使用中!");
    case TableFileState::Truncated: return cpText("資料檔長度不足,可能已損壞!");
    case TableFileState::NotATable: return cpText("資料檔格式有問題!");
    case TableFileState::NotAFile: return cpText("資料檔不是一般檔案,無法處理!");
  }
  return {};
}

bool isRegularFileOrMissing(const std::string& path) {
  struct stat st {};
  // stat follows links. When it fails, lstat tells a missing path (true) from a dangling link
  // (false).
  if (::stat(path.c_str(), &st) != 0) return ::lstat(path.c_str(), &st) != 0;  // a dangling link is not missing
  return S_ISREG(st.st_mode);
}

std::string describeNotAFile(const std::string& path) { return path + cpText(" 不是一般檔案,無法處理!"); }

}  // namespace launcher
