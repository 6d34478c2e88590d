// record_count_repair.cpp: see dbtool/record_count_repair.h.
#include "dbtool/record_count_repair.h"

#include "engine/file.h"

namespace dbtool {

namespace {

constexpr std::uint64_t kCountOffset = 4;
constexpr std::uint64_t kCountLength = 4;
constexpr std::size_t kFixedHeaderLength = 32;

std::uint32_t readLittleEndian(const std::uint8_t* p, int bytes) {
  std::uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | p[i];
  return v;
}

}  // namespace

engine::Result<RecordCountCheck> checkRecordCount(const std::string& requested, bool readOnly) {
  const std::string path = engine::io::resolveCaseInsensitive(requested);
  auto opened = engine::io::File::open(path, readOnly ? engine::io::OpenMode::ReadOnly : engine::io::OpenMode::ReadWrite);
  if (!opened.ok()) return opened.status();
  engine::io::File file = opened.take();

  std::uint8_t header[kFixedHeaderLength];
  std::size_t got = 0;
  ENGINE_RETURN_IF_ERROR(file.readAt(0, header, sizeof header, &got));
  if (got < sizeof header)
    return engine::Status::corruption(engine::kErrRead, path + ": " + std::to_string(got) + " bytes, no table header");
  auto size = file.size();
  if (!size.ok()) return size.status();

  const std::uint32_t stored = readLittleEndian(header + kCountOffset, 4);
  const std::uint32_t headerLength = readLittleEndian(header + 8, 2);
  const std::uint32_t recordLength = readLittleEndian(header + 10, 2);
  if (recordLength == 0 || headerLength > *size)
    return engine::Status::corruption(engine::kErrData, path + ": header length " + std::to_string(headerLength) +
                                                            ", record length " + std::to_string(recordLength) +
                                                            ", file length " + std::to_string(*size));
  const std::uint64_t holds = (*size - headerLength) / recordLength;
  if (holds == stored) return RecordCountCheck::Consistent;
  if (readOnly) return RecordCountCheck::MismatchReadOnly;

  const auto count = static_cast<std::uint32_t>(holds);
  const std::uint8_t bytes[4] = {static_cast<std::uint8_t>(count), static_cast<std::uint8_t>(count >> 8),
                                 static_cast<std::uint8_t>(count >> 16), static_cast<std::uint8_t>(count >> 24)};
  ENGINE_RETURN_IF_ERROR(file.lock(kCountOffset, kCountLength, engine::io::LockKind::Exclusive, true));
  engine::Status written = file.writeAt(kCountOffset, bytes, sizeof bytes);
  file.unlock(kCountOffset, kCountLength);
  if (!written.ok()) return written;
  return RecordCountCheck::Repaired;
}

}  // namespace dbtool
