// record_store.cpp: see record_store.h.
#include "dbf/record_store.h"

#include <algorithm>
#include <cstring>
#include <ctime>

namespace engine::dbf {

namespace {
// Byte budget of the exclusive-use window; the constructor turns it into a record capacity, at
// least one record, so a record longer than 64 KiB still gets a single slot.
constexpr std::size_t kWindowBytes = 64 * 1024;

// Sets the header's last-update date from the local clock: tm_year counts years since 1900, so the
// modulo keeps two digits (123 stores 23), and tm_mon is 0-based, hence the +1.
void stampToday(DbfHeader& h) {
  std::time_t now = std::time(nullptr);
  std::tm local {};
  localtime_r(&now, &local);
  h.updateYear = static_cast<std::uint8_t>(local.tm_year % 100);
  h.updateMonth = static_cast<std::uint8_t>(local.tm_mon + 1);
  h.updateDay = static_cast<std::uint8_t>(local.tm_mday);
}
}  // namespace

// Starts from the count in the header. Only exclusive use gets a window; a shared store keeps
// capacity 0 and an empty buffer. Example: recordLength 100 gives 65536 / 100 = 655 slots.
RecordStore::RecordStore(io::File file, DbfHeader header, bool exclusive, bool readOnly)
    : m_file(std::move(file)), m_header(std::move(header)), m_exclusive(exclusive), m_readOnly(readOnly) {
  m_count = m_header.recordCount;
  if (m_exclusive) {
    m_windowCapacity = static_cast<std::uint32_t>(std::max<std::size_t>(1, kWindowBytes / m_header.recordLength));
    m_window.resize(static_cast<std::size_t>(m_windowCapacity) * m_header.recordLength);
  }
}

// Flushes without sync and discards the status.
RecordStore::~RecordStore() {
  // Errors at this point cannot be reported; close() flushes explicitly first.
  if (!m_readOnly) (void)flush(false);
}

// Reads the first 8 header bytes; bytes 4..7 hold the count, least significant byte first.
Status RecordStore::refreshCount() {
  if (m_exclusive) return Status::success();
  std::uint8_t raw[8];
  ENGINE_RETURN_IF_ERROR(m_file.readExact(0, raw, sizeof raw));
  std::uint32_t count = static_cast<std::uint32_t>(raw[4]) | (static_cast<std::uint32_t>(raw[5]) << 8) |
                        (static_cast<std::uint32_t>(raw[6]) << 16) | (static_cast<std::uint32_t>(raw[7]) << 24);
  // A count larger than the file can hold is cut down to what fits. Example: headerLength 65,
  // recordLength 10, file size 1065 gives room for 100 records; a header that says 102 leaves
  // m_count at 100.
  if (count != m_count) {
    auto size = m_file.size();
    if (!size.ok()) return size.status();
    std::uint64_t fits = *size < m_header.headerLength ? 0 : (*size - m_header.headerLength) / m_header.recordLength;
    m_count = static_cast<std::uint32_t>(std::min<std::uint64_t>(count, fits));
  }
  return Status::success();
}

// Dirty slots are written out first because the window is about to be overwritten. n stops at the
// last counted record. Example: count 50, first 45, wanted 655 gives 6 records. A short read
// reports the first record number that was missing.
Status RecordStore::loadWindow(std::uint32_t first, std::uint32_t wanted) {
  ENGINE_RETURN_IF_ERROR(flushWindow());
  std::uint32_t n = std::min({wanted, m_windowCapacity, m_count - first + 1});
  std::size_t got = 0;
  ENGINE_RETURN_IF_ERROR(
      m_file.readAt(offsetOf(first), m_window.data(), static_cast<std::size_t>(n) * m_header.recordLength, &got));
  if (got < static_cast<std::size_t>(n) * m_header.recordLength)
    return Status::corruption(kErrRead, m_file.path() + ": record " + std::to_string(first + got / m_header.recordLength) +
                                            " lies beyond the end of the file");
  m_windowFirst = first;
  m_windowCount = n;
  return Status::success();
}

Status RecordStore::read(std::uint32_t recordNumber, std::uint8_t* out) {
  // Another station may have appended (and indexed) the record after this
  // one last read the count: look again before calling it missing.
  if (!m_exclusive && recordNumber > m_count) ENGINE_RETURN_IF_ERROR(refreshCount());
  if (recordNumber < 1 || recordNumber > m_count)
    return Status::invalid(kErrRead, m_file.path() + ": record " + std::to_string(recordNumber) + " does not exist");
  const std::size_t len = m_header.recordLength;
  if (!m_exclusive) return m_file.readExact(offsetOf(recordNumber), out, len);
  // Window miss. Each branch below reloads the window; a record inside it is copied straight from
  // its slot.
  if (recordNumber < m_windowFirst || recordNumber >= m_windowFirst + m_windowCount) {
    // Moving on from the window (a walk, or every n-th record): read a whole
    // window ahead; backwards, a window that ends at the record; a jump far
    // away (a seek) reads the one record only.
    const std::uint32_t end = m_windowFirst + m_windowCount;
    // The record lies past the window but within one capacity of its end: read a full window
    // starting at it.
    if (m_windowCount > 0 && recordNumber >= end && recordNumber - end < m_windowCapacity) {
      ENGINE_RETURN_IF_ERROR(loadWindow(recordNumber, m_windowCapacity));
    } else if (m_windowCount > 0 && recordNumber < m_windowFirst && m_windowFirst - recordNumber <= m_windowCapacity) {
      // Backward step: the window ends at the record. Example: capacity 655, window starting at
      // 1000, record 900 loads records 246..900; a record at 100 starts the window at 1.
      const std::uint32_t first = recordNumber > m_windowCapacity ? recordNumber - m_windowCapacity + 1 : 1;
      ENGINE_RETURN_IF_ERROR(loadWindow(first, recordNumber - first + 1));
    } else {
      ENGINE_RETURN_IF_ERROR(loadWindow(recordNumber, 1));
    }
  }
  std::memcpy(out, &m_window[static_cast<std::size_t>(recordNumber - m_windowFirst) * len], len);
  return Status::success();
}

// Exclusive use updates the window slot when the record is loaded, and writes straight to the file
// otherwise. Shared use always writes to the file and rewrites the header date at once.
Status RecordStore::write(std::uint32_t recordNumber, const std::uint8_t* record) {
  if (m_readOnly) return Status::invalid(kErrWrite, m_file.path() + " is open read-only");
  if (recordNumber < 1 || recordNumber > m_count)
    return Status::invalid(kErrWrite, m_file.path() + ": record " + std::to_string(recordNumber) + " does not exist");
  const std::size_t len = m_header.recordLength;
  if (m_exclusive && recordNumber >= m_windowFirst && recordNumber < m_windowFirst + m_windowCount) {
    std::uint32_t slot = recordNumber - m_windowFirst;
    std::memcpy(&m_window[static_cast<std::size_t>(slot) * len], record, len);
    // Equal bounds mean the window is clean. Otherwise the range grows to cover the new slot, and
    // any untouched slots in between are written back unchanged.
    if (m_dirtyLow == m_dirtyHigh) {
      m_dirtyLow = slot;
      m_dirtyHigh = slot + 1;
    } else {
      m_dirtyLow = std::min(m_dirtyLow, slot);
      m_dirtyHigh = std::max(m_dirtyHigh, slot + 1);
    }
    m_countDirty = true;  // the header's date changes with every write
    return Status::success();
  }
  // A record outside the window goes straight to the file, and the window is left as it is.
  ENGINE_RETURN_IF_ERROR(m_file.writeAt(offsetOf(recordNumber), record, len));
  if (m_exclusive) {
    m_countDirty = true;
    return Status::success();
  }
  // Only the date: the count belongs to whoever holds the append lock.
  stampToday(m_header);
  const std::uint8_t date[3] = {m_header.updateYear, m_header.updateMonth, m_header.updateDay};
  return m_file.writeAt(1, date, sizeof date);
}

Status RecordStore::append(const std::uint8_t* record, std::uint32_t* recordNumber) {
  if (m_readOnly) return Status::invalid(kErrWrite, m_file.path() + " is open read-only");
  const std::size_t len = m_header.recordLength;
  // Shared: the count is re-read first so the new number follows records other stations have
  // appended.
  if (!m_exclusive) {
    ENGINE_RETURN_IF_ERROR(refreshCount());
    std::uint32_t n = m_count + 1;
    // Record and end mark first, then the count: a reader that sees the new
    // count always finds the record behind it.
    std::vector<std::uint8_t> buf(record, record + len);
    buf.push_back(kEndOfFile);
    ENGINE_RETURN_IF_ERROR(m_file.writeAt(offsetOf(n), buf.data(), buf.size()));
    m_count = n;
    m_header.recordCount = n;
    stampToday(m_header);
    ENGINE_RETURN_IF_ERROR(writeCountAndDate());
    *recordNumber = n;
    return Status::success();
  }
  // A new record goes in the next slot only when the window ends exactly at the last record and
  // has room; otherwise the window is written out and restarted, empty, at the new record's
  // number.
  if (m_windowFirst + m_windowCount != m_count + 1 || m_windowCount == m_windowCapacity) {
    ENGINE_RETURN_IF_ERROR(flushWindow());
    m_windowFirst = m_count + 1;
    m_windowCount = 0;
  }
  std::uint32_t slot = m_windowCount;
  std::memcpy(&m_window[static_cast<std::size_t>(slot) * len], record, len);
  ++m_windowCount;
  // The appended slot is always the highest one, so only the low bound needs the clean check. The
  // end-of-file mark is left for flush().
  if (m_dirtyLow == m_dirtyHigh) m_dirtyLow = slot;
  m_dirtyHigh = slot + 1;
  ++m_count;
  m_countDirty = true;
  m_eofMarkNeeded = true;
  *recordNumber = m_count;
  return Status::success();
}

// Writes the dirty slots as one contiguous run at the file offset of their first record.
Status RecordStore::flushWindow() {
  if (m_dirtyLow == m_dirtyHigh) return Status::success();
  const std::size_t len = m_header.recordLength;
  ENGINE_RETURN_IF_ERROR(m_file.writeAt(offsetOf(m_windowFirst + m_dirtyLow), &m_window[m_dirtyLow * len],
                                        (m_dirtyHigh - m_dirtyLow) * len));
  m_dirtyLow = m_dirtyHigh = 0;
  if (m_count != m_header.recordCount) {
    // Every counted record is now in the file: keep the header's count close
    // behind, so a crash loses at most the records of one window.
    m_header.recordCount = m_count;
    ENGINE_RETURN_IF_ERROR(writeCountAndDate());
  }
  return Status::success();
}

// Overwrites the header's first 8 bytes, the same bytes refreshCount() reads the count from.
Status RecordStore::writeCountAndDate() {
  std::uint8_t raw[8];
  m_header.encodeCountAndDate(raw);
  return m_file.writeAt(0, raw, sizeof raw);
}

// Order: window records, then the end mark after the last record, then count and date, then the
// optional sync. Read-only stores do nothing.
Status RecordStore::flush(bool sync) {
  if (m_readOnly) return Status::success();
  ENGINE_RETURN_IF_ERROR(flushWindow());
  if (m_eofMarkNeeded) {
    const std::uint8_t mark = kEndOfFile;
    ENGINE_RETURN_IF_ERROR(m_file.writeAt(offsetOf(m_count + 1), &mark, 1));
    m_eofMarkNeeded = false;
  }
  if (m_countDirty) {
    m_header.recordCount = m_count;
    stampToday(m_header);
    ENGINE_RETURN_IF_ERROR(writeCountAndDate());
    m_countDirty = false;
  }
  if (sync) ENGINE_RETURN_IF_ERROR(m_file.sync());
  return Status::success();
}

// The window is written and then dropped because it may hold records beyond the new count.
// Example: count 0 (zap) cuts the file to headerLength and writes the end mark at that offset, so
// the file ends one byte after the last record.
Status RecordStore::truncate(std::uint32_t count) {
  ENGINE_RETURN_IF_ERROR(flushWindow());
  dropWindow();
  m_count = count;
  m_header.recordCount = count;
  stampToday(m_header);
  ENGINE_RETURN_IF_ERROR(m_file.truncate(offsetOf(count + 1)));
  const std::uint8_t mark = kEndOfFile;
  ENGINE_RETURN_IF_ERROR(m_file.writeAt(offsetOf(count + 1), &mark, 1));
  m_countDirty = false;
  m_eofMarkNeeded = false;
  return writeCountAndDate();
}

// Dirty slots are discarded without being written.
void RecordStore::dropWindow() {
  m_windowFirst = 1;
  m_windowCount = 0;
  m_dirtyLow = m_dirtyHigh = 0;
}

}  // namespace engine::dbf
