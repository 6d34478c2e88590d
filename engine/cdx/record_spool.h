// record_spool.h: a queue of fixed-size records written once and read back
// once in the same order; kept in memory up to a bound, then in a scratch
// file beside the index. Holds one tree level's parent entries while a
// rebuild writes the level above.
// Invariants: records come back exactly as appended; memory stays below
// the bound plus one read buffer.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "cdx/scratch_file.h"

namespace engine::cdx {

class RecordSpool {
 public:
  RecordSpool(std::string besidePath, std::size_t recordBytes, std::size_t memoryBound);

  Status append(const std::uint8_t* record);
  std::uint64_t count() const { return m_count; }
  // Reads the records back from the first; *record is valid until the next call.
  Status next(const std::uint8_t** record, bool* end);

 private:
  std::string m_besidePath;
  std::size_t m_recordBytes;
  std::size_t m_memoryBound;
  std::vector<std::uint8_t> m_memory;
  std::unique_ptr<ScratchFile> m_file;
  std::uint64_t m_count = 0;
  std::uint64_t m_readIndex = 0;
  // Read buffer over the file: records [m_bufferFirst, m_bufferFirst + m_bufferCount).
  std::vector<std::uint8_t> m_readBuffer;
  std::uint64_t m_bufferFirst = 0;
  std::uint64_t m_bufferCount = 0;
};

}  // namespace engine::cdx
