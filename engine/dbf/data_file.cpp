// data_file.cpp: see engine/data_file.h. Layout: docs/formats/dbf.md.
#include "engine/data_file.h"

#include <algorithm>
#include <vector>

#include "dbf/dbf_header.h"

namespace engine {

// Reads the fixed 32 bytes only to learn the stored header length, then decodes the whole header
// in strict mode before measuring what follows it.
Result<DataFileExtent> measureDataFile(const io::File& file) {
  std::uint8_t fixed[32];
  std::size_t got = 0;
  ENGINE_RETURN_IF_ERROR(file.readAt(0, fixed, sizeof fixed, &got));
  if (got < sizeof fixed)
    return Status::corruption(kErrData, file.path() + ": file too short for a table header (" + std::to_string(got) +
                                            " bytes)");
  const std::size_t headerLength = static_cast<std::size_t>(fixed[8] | (fixed[9] << 8));
  // At least 32 bytes, so a stored length that is too small still reaches decode, which refuses
  // it; a file shorter than the stored length leaves got below it, and decode refuses that too.
  std::vector<std::uint8_t> headerBytes(std::max<std::size_t>(headerLength, 32));
  ENGINE_RETURN_IF_ERROR(file.readAt(0, headerBytes.data(), headerBytes.size(), &got));
  auto header = dbf::DbfHeader::decode(headerBytes.data(), got, file.path());
  if (!header.ok()) return header.status();
  auto size = file.size();
  if (!size.ok()) return size.status();

  DataFileExtent e;
  e.headerCount = header->recordCount;
  e.headerLength = header->headerLength;
  e.recordLength = header->recordLength;
  e.fileSize = *size;
  // Whole records after the header; decode ensures recordLength >= 2, so this never divides by
  // zero. E.g. 1000 bytes, header 296, records 50: 704 / 50 = 14.
  const std::uint64_t whole = e.fileSize <= e.headerLength ? 0 : (e.fileSize - e.headerLength) / e.recordLength;
  // A file that holds no more than the counted records reports what it holds, so a cut-off file
  // yields fewer records than its header count.
  if (whole <= e.headerCount) {
    e.records = whole;
  } else {
    e.records = e.headerCount;
    // Whole records beyond the count: those that follow directly and begin
    // with a deletion flag; an end mark right after the counted ones ends it.
    std::vector<std::uint8_t> flag(1);
    while (e.records < whole) {
      ENGINE_RETURN_IF_ERROR(file.readAt(e.recordsEnd(), flag.data(), 1, &got));
      if (got != 1 || (flag[0] != dbf::kLiveMark && flag[0] != dbf::kDeletedMark)) break;
      ++e.records;
    }
  }
  e.trailingOffset = e.recordsEnd();
  // At most one end-of-file mark is taken, and only directly after the last measured record.
  if (e.trailingOffset < e.fileSize) {
    std::uint8_t mark = 0;
    ENGINE_RETURN_IF_ERROR(file.readAt(e.trailingOffset, &mark, 1, &got));
    if (got == 1 && mark == dbf::kEndOfFile) {
      e.endMark = true;
      ++e.trailingOffset;
    }
  }
  e.trailingBytes = e.fileSize > e.trailingOffset ? e.fileSize - e.trailingOffset : 0;
  return e;
}

Result<DataFileExtent> measureDataFile(const std::string& path) {
  // The path's letter case is resolved before the file is opened read-only.
  auto file = io::File::open(io::resolveCaseInsensitive(path), io::OpenMode::ReadOnly);
  if (!file.ok()) return file.status();
  return measureDataFile(*file);
}

}  // namespace engine
