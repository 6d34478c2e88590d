// record_store.h: the records of one open DBF data file.
// In exclusive use the store keeps a window of consecutive records in memory
// (read ahead for walks, written back when it moves or on flush) and holds the
// record count in memory until flush; in shared use every read goes to the
// file, every write goes straight through, and the count is re-read from the
// header whenever the table positions, so other stations' appends are seen.
// Invariants: count() never exceeds what the file (plus unwritten appended
// records of the window) holds; records are 1-based; the window never holds a
// record beyond count().
// Byte layout: docs/formats/dbf.md ("Records").
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dbf/dbf_header.h"
#include "engine/status.h"
#include "io/file.h"

namespace engine::dbf {

class RecordStore {
 public:
  RecordStore(io::File file, DbfHeader header, bool exclusive, bool readOnly);
  ~RecordStore();

  const DbfHeader& header() const { return m_header; }
  DbfHeader& mutableHeader() { return m_header; }
  io::File& file() { return m_file; }
  bool exclusive() const { return m_exclusive; }
  bool readOnly() const { return m_readOnly; }
  std::uint32_t count() const { return m_count; }
  std::uint16_t recordLength() const { return m_header.recordLength; }

  // Shared use: re-reads the record count from the header (exclusive: no-op).
  Status refreshCount();
  // Copies record `recordNumber` (1..count()) into `out` (recordLength bytes).
  Status read(std::uint32_t recordNumber, std::uint8_t* out);
  Status write(std::uint32_t recordNumber, const std::uint8_t* record);
  // Adds a record after the last one; *recordNumber receives its number.
  // Shared use: the caller holds the append lock.
  Status append(const std::uint8_t* record, std::uint32_t* recordNumber);
  // Writes the window, the header's date and count and the end-of-file mark.
  Status flush(bool sync);
  // Exclusive use: drops every record after `count` (pack, zap).
  Status truncate(std::uint32_t count);
  // Forgets the window (after the file was rewritten underneath).
  void dropWindow();

 private:
  Status flushWindow();
  Status loadWindow(std::uint32_t first, std::uint32_t wanted);
  Status writeCountAndDate();
  std::uint64_t offsetOf(std::uint32_t recordNumber) const {
    return m_header.headerLength + static_cast<std::uint64_t>(recordNumber - 1) * m_header.recordLength;
  }

  io::File m_file;
  DbfHeader m_header;
  bool m_exclusive;
  bool m_readOnly;
  std::uint32_t m_count = 0;
  bool m_countDirty = false;  // header count/date must be written at flush
  bool m_eofMarkNeeded = false;

  std::vector<std::uint8_t> m_window;
  std::uint32_t m_windowCapacity = 0;  // records
  std::uint32_t m_windowFirst = 1;     // record number of window slot 0
  std::uint32_t m_windowCount = 0;     // records present in the window
  std::uint32_t m_dirtyLow = 0;        // dirty slots [low, high)
  std::uint32_t m_dirtyHigh = 0;
};

}  // namespace engine::dbf
