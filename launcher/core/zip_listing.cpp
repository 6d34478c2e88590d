// zip_listing.cpp: see zip_listing.h. Record layouts: the published zip
// format (APPNOTE), sections "End of central directory record", "Zip64 end
// of central directory record / locator" and "Central directory structure".
#include "launcher/core/zip_listing.h"

#include <algorithm>
#include <cstdint>

#include "engine/file.h"

namespace launcher {

namespace {

constexpr std::uint32_t kEndSignature = 0x06054b50;
constexpr std::uint32_t kZip64EndSignature = 0x06064b50;
constexpr std::uint32_t kZip64LocatorSignature = 0x07064b50;
constexpr std::uint32_t kEntrySignature = 0x02014b50;
// Fixed lengths of each record before any variable-length comment, name or extra field; they are
// used both to find records and to bound reads.
constexpr std::size_t kEndBytes = 22;
constexpr std::size_t kZip64LocatorBytes = 20;
constexpr std::size_t kZip64EndBytes = 56;
constexpr std::size_t kEntryBytes = 46;
constexpr std::size_t kMaxComment = 0xFFFF;

// Little-endian readers: le32 joins two le16 values and le64 joins two le32 values, so p must have
// 2, 4 or 8 readable bytes.
std::uint16_t le16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
std::uint32_t le32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(le16(p)) | (static_cast<std::uint32_t>(le16(p + 2)) << 16);
}
std::uint64_t le64(const std::uint8_t* p) {
  return static_cast<std::uint64_t>(le32(p)) | (static_cast<std::uint64_t>(le32(p + 4)) << 32);
}

engine::Status incomplete(const std::string& path, const std::string& what) {
  return engine::Status::corruption(engine::kErrData, path + ": incomplete zip archive: " + what);
}

}  // namespace

engine::Result<std::vector<std::string>> listZipEntries(const std::string& path) {
  auto opened = engine::io::File::open(path, engine::io::OpenMode::ReadOnly);
  if (!opened.ok()) return opened.status();
  engine::io::File& file = *opened;
  auto size = file.size();
  if (!size.ok()) return size.status();
  if (*size < kEndBytes) return incomplete(path, "shorter than an end record");

  // The end record is the last one; a comment of up to 65535 bytes may follow.
  const std::uint64_t tailLength = std::min<std::uint64_t>(*size, kEndBytes + kMaxComment);
  // At most 22 + 65535 bytes are read from the end, which is as far back as an end record can
  // start.
  std::vector<std::uint8_t> tail(tailLength);
  ENGINE_RETURN_IF_ERROR(file.readExact(*size - tailLength, tail.data(), tail.size()));
  // Starts one past the last possible record start, size - 22, because the loop decrements before
  // it tests; the scan then moves back to index 0. A candidate counts only when its comment length
  // (offset 20) makes it end exactly at the file's end, so a signature inside a comment is passed
  // over. Example: a tail of 100 bytes with comment length 10 puts the record at 68, since 68 + 22
  // + 10 = 100.
  std::size_t at = tail.size() - kEndBytes + 1;
  bool found = false;
  while (at-- > 0) {
    if (le32(&tail[at]) == kEndSignature && at + kEndBytes + le16(&tail[at + 20]) == tail.size()) {
      found = true;
      break;
    }
  }
  if (!found) return incomplete(path, "no end of central directory record");
  // Turns the index into the tail back into a file offset; the zip64 locator is looked for just
  // before this offset.
  const std::uint64_t endOffset = *size - tailLength + at;
  std::uint64_t entries = le16(&tail[at + 10]);
  std::uint64_t directorySize = le32(&tail[at + 12]);
  std::uint64_t directoryOffset = le32(&tail[at + 16]);

  // A field at its all-ones maximum means the real value is in the zip64 end record. The locator
  // directly before the end record gives that record's offset at 8, and the record holds the entry
  // count, directory size and directory offset at 32, 40 and 48.
  if (entries == 0xFFFF || directorySize == 0xFFFFFFFFu || directoryOffset == 0xFFFFFFFFu) {
    if (endOffset < kZip64LocatorBytes) return incomplete(path, "no zip64 locator");
    std::uint8_t locator[kZip64LocatorBytes];
    ENGINE_RETURN_IF_ERROR(file.readExact(endOffset - kZip64LocatorBytes, locator, sizeof locator));
    if (le32(locator) != kZip64LocatorSignature) return incomplete(path, "no zip64 locator");
    const std::uint64_t zip64End = le64(locator + 8);
    if (zip64End + kZip64EndBytes > *size) return incomplete(path, "zip64 end record outside the file");
    std::uint8_t record[kZip64EndBytes];
    ENGINE_RETURN_IF_ERROR(file.readExact(zip64End, record, sizeof record));
    if (le32(record) != kZip64EndSignature) return incomplete(path, "bad zip64 end record");
    entries = le64(record + 32);
    directorySize = le64(record + 40);
    directoryOffset = le64(record + 48);
  }
  // Written as a subtraction so that adding the offset and the size cannot overflow.
  if (directoryOffset > *size || directorySize > *size - directoryOffset)
    return incomplete(path, "central directory outside the file");

  std::vector<std::uint8_t> directory(static_cast<std::size_t>(directorySize));
  ENGINE_RETURN_IF_ERROR(file.readExact(directoryOffset, directory.data(), directory.size()));
  std::vector<std::string> names;
  std::size_t pos = 0;
  // Each entry is 46 fixed bytes followed by a name, an extra field and a comment, whose lengths
  // sit at offsets 28, 30 and 32. The name is copied byte for byte with no code-page conversion,
  // and bytes after the declared count of entries are not read.
  for (std::uint64_t i = 0; i < entries; ++i) {
    if (pos + kEntryBytes > directory.size() || le32(&directory[pos]) != kEntrySignature)
      return incomplete(path, "central directory entry " + std::to_string(i + 1) + " broken off");
    const std::size_t nameLength = le16(&directory[pos + 28]);
    const std::size_t extraLength = le16(&directory[pos + 30]);
    const std::size_t commentLength = le16(&directory[pos + 32]);
    const std::size_t next = pos + kEntryBytes + nameLength + extraLength + commentLength;
    if (next > directory.size())
      return incomplete(path, "central directory entry " + std::to_string(i + 1) + " broken off");
    names.emplace_back(reinterpret_cast<const char*>(&directory[pos + kEntryBytes]), nameLength);
    pos = next;
  }
  return names;
}

}  // namespace launcher
