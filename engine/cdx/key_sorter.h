// key_sorter.h: sorts the entries of one tag for a rebuild in bounded memory.
// An entry is held as one record: the key bytes followed by the record number
// big-endian, so comparing whole records bytewise orders by key, then record
// number. Records are buffered in fixed-size chunks; when the owner decides
// memory is short it calls spill(), which sorts the buffer and appends it to
// a scratch file beside the index as sorted runs; drain() merges the runs.
// Sorting keeps the records that already ascend (keys produced in record
// order mostly do) where they are and sorts only the others, which are then
// merged in; a buffer where too many are out of place is sorted in pieces,
// each its own run.
// Invariants: memoryCharge() counts the buffered records; the sort needs at
// most kSortIndexBytes besides them.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "cdx/scratch_file.h"

namespace engine::cdx {

class KeySorter {
 public:
  // Memory the sort of one buffer may use besides the buffered records.
  static constexpr std::size_t kSortIndexBytes = 4u << 20;

  // maxSortItems: records one sort may set aside (tests make it small).
  KeySorter(std::string besidePath, std::uint16_t keyLength,
            std::size_t maxSortItems = kSortIndexBytes / kSortItemBytes);

  void add(const std::uint8_t* key, std::uint32_t recordNumber);
  std::size_t memoryCharge() const { return m_chunks.size() * m_perChunk * m_recordBytes + m_count / 8; }
  std::uint64_t count() const { return m_total; }
  // Writes the buffered records as sorted runs and frees the buffer.
  Status spill();
  // Calls `emit` for every record in ascending order (key bytes, then the
  // record number decoded); stops at the first error it returns.
  Status drain(const std::function<Status(const std::uint8_t* key, std::uint32_t recordNumber)>& emit);

 private:
  static constexpr std::size_t kChunkBytes = 256 * 1024;
  static constexpr std::size_t kSortItemBytes = 16;
  struct Run {
    std::uint64_t firstRecord;
    std::uint64_t count;
  };
  using RecordSink = std::function<Status(const std::uint8_t* record)>;

  std::uint8_t* recordAt(std::size_t i) const {
    return m_chunks[i >> m_chunkShift].get() + (i & (m_perChunk - 1)) * m_recordBytes;
  }
  int compare(std::size_t a, std::size_t b) const;
  // Emits records [first, last) in order; *done false (nothing emitted) when
  // too many are out of place to sort within kSortIndexBytes.
  Status emitSorted(std::size_t first, std::size_t last, const RecordSink& emit, bool* done);
  Status appendRuns(const RecordSink& toFile);
  void clearBuffer();
  Status merge(const std::function<Status(const std::uint8_t*, std::uint32_t)>& emit);

  std::string m_besidePath;
  std::uint16_t m_keyLength;
  std::size_t m_recordBytes;
  std::size_t m_maxSortItems;
  // Records per chunk: a power of two, 1 << m_chunkShift.
  std::size_t m_perChunk;
  int m_chunkShift;
  std::vector<std::unique_ptr<std::uint8_t[]>> m_chunks;
  std::size_t m_count = 0;
  std::uint64_t m_total = 0;
  std::unique_ptr<ScratchFile> m_runsFile;
  std::vector<Run> m_runs;
};

}  // namespace engine::cdx
