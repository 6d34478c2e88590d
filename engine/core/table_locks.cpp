// table_locks.cpp: the record, append and whole-table locks of a table in
// shared use, taken at the caller's request (lockRecord, lockAppend,
// lockFile, kept until unlock) or by a write for its own duration (lockFor).
// Invariants: a table opened exclusively takes no lock (nobody else can have
// it open); m_recordLocks, m_appendLocked and m_fileLocked list exactly the
// locks taken at the caller's request and not yet released; a request is
// tried as often as the engine's lockAttempts says, lockDelayMs apart (-1:
// until granted), and answers Locked when another user keeps the lock.
// Offsets and the order locks are taken in: docs/formats/locking.md
// (io/lock_offsets.h).
#include <algorithm>
#include <chrono>
#include <thread>

#include "dbf/record_store.h"
#include "engine/table.h"
#include "io/file.h"
#include "io/lock_offsets.h"

namespace engine {

Status Table::acquire(std::uint64_t offset, std::uint64_t length) {
  int attempts = m_engine->settings().lockAttempts;
  if (attempts == -1) return m_store->file().lock(offset, length, io::LockKind::Exclusive, true);
  if (attempts < 1) attempts = 1;
  for (;;) {
    Status st = m_store->file().lock(offset, length, io::LockKind::Exclusive, false);
    if (st.ok() || !st.isLocked()) return st;
    if (--attempts <= 0) return Status::locked(m_alias + ": locked by another user");
    std::this_thread::sleep_for(std::chrono::milliseconds(m_engine->settings().lockDelayMs));
  }
}

Status Table::lockFor(std::uint32_t recordNumber, bool* tookLock) {
  *tookLock = false;
  if (m_exclusive || m_fileLocked || holdsRecordLock(recordNumber)) return Status::success();
  ENGINE_RETURN_IF_ERROR(acquire(io::recordLockOffset(recordNumber), 1));
  *tookLock = true;
  return Status::success();
}

bool Table::holdsRecordLock(std::uint32_t recordNumber) const {
  return m_fileLocked || std::find(m_recordLocks.begin(), m_recordLocks.end(), recordNumber) != m_recordLocks.end();
}

Status Table::lockRecord(std::uint32_t recordNumber) {
  if (recordNumber < 1) return Status::invalid(kErrLock, m_alias + ": no record " + std::to_string(recordNumber) + " to lock");
  if (m_exclusive || holdsRecordLock(recordNumber)) return Status::success();
  ENGINE_RETURN_IF_ERROR(reportFailure(acquire(io::recordLockOffset(recordNumber), 1)));
  m_recordLocks.push_back(recordNumber);
  return Status::success();
}

Status Table::lockAppend() {
  if (m_exclusive || m_appendLocked || m_fileLocked) return Status::success();
  ENGINE_RETURN_IF_ERROR(reportFailure(acquire(io::kAppendLockOffset, 1)));
  m_appendLocked = true;
  return Status::success();
}

Status Table::lockFile() {
  if (m_exclusive || m_fileLocked) return Status::success();
  ENGINE_RETURN_IF_ERROR(reportFailure(acquire(io::kTableLockOffset, io::kTableLockLength)));
  m_fileLocked = true;
  return Status::success();
}

void Table::unlock() {
  if (!m_store) return;  // closed: its locks went with its files
  // Pending changes are written while the locks still protect them.
  if (m_changed && !m_appending && !m_eof) (void)write();  // write() reports its failure
  (void)reportFailure(m_store->flush(false));             // nobody to return it to
  releaseLocks();
}

void Table::releaseLocks() {
  if (m_exclusive) return;
  io::File& f = m_store->file();
  if (m_fileLocked) {
    // One range covers every record byte and the append byte: releasing it
    // releases those taken inside it too.
    f.unlock(io::kTableLockOffset, io::kTableLockLength);
  } else {
    for (std::uint32_t r : m_recordLocks) f.unlock(io::recordLockOffset(r), 1);
    if (m_appendLocked) f.unlock(io::kAppendLockOffset, 1);
  }
  m_recordLocks.clear();
  m_appendLocked = false;
  m_fileLocked = false;
}

}  // namespace engine
