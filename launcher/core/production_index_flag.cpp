// production_index_flag.cpp: see production_index_flag.h.
#include "launcher/core/production_index_flag.h"

#include <cstdint>

#include "engine/file.h"

namespace launcher {

namespace {

constexpr std::uint64_t kTableFlagsOffset = 28;
constexpr std::uint8_t kProductionIndexFlag = 0x01;

}  // namespace

// Reads only the single flags byte. A file too short to hold it makes readExact fail, and that
// status is returned rather than false.
engine::Result<bool> hasProductionIndexFlag(const std::string& dataFilePath) {
  auto file = engine::io::File::open(dataFilePath, engine::io::OpenMode::ReadOnly);
  if (!file.ok()) return file.status();
  std::uint8_t flags = 0;
  engine::Status st = file->readExact(kTableFlagsOffset, &flags, 1);
  if (!st.ok()) return st;
  return (flags & kProductionIndexFlag) != 0;
}

// Reads, changes and writes back one byte, so the other flag bits in that header byte keep their
// values. The sync makes the clear durable before dropIndex removes any index file.
engine::Status clearProductionIndexFlag(const std::string& dataFilePath) {
  auto file = engine::io::File::open(dataFilePath, engine::io::OpenMode::ReadWrite);
  if (!file.ok()) return file.status();
  std::uint8_t flags = 0;
  ENGINE_RETURN_IF_ERROR(file->readExact(kTableFlagsOffset, &flags, 1));
  if ((flags & kProductionIndexFlag) == 0) return engine::Status::success();
  flags = static_cast<std::uint8_t>(flags & ~kProductionIndexFlag);
  ENGINE_RETURN_IF_ERROR(file->writeAt(kTableFlagsOffset, &flags, 1));
  return file->sync();
}

}  // namespace launcher
