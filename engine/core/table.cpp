// table.cpp: where the table stands and what it writes: positioning in
// record order or through the selected tag (top, bottom, go, skip, seeks),
// the record buffer's changes (delete marks, blank, appends) and the writes
// that keep every open index up to date with the record.
// Invariants: every positioning first writes a changed record (an unfinished
// append is dropped) and, in shared use, re-reads the record count; the
// buffer holds record m_recordNumber as read, or the blank record at end of
// file; m_cursorOnCurrent only while the tag cursor stands on that record's
// own entry; a record write takes the record lock (an append the append
// lock, then the new record's lock) unless held, and holds it until every
// index has the record's keys; memo texts are written before the record that
// points at them.
// Records: docs/formats/dbf.md ("Records", "Field types and storage");
// locks: docs/formats/locking.md.
#include "engine/table.h"

#include <algorithm>
#include <cstring>

#include "cdx/compound_index.h"
#include "dbf/dbf_header.h"
#include "dbf/number_text.h"
#include "dbf/record_store.h"
#include "engine/date.h"
#include "expr/expression.h"
#include "fpt/memo_file.h"
#include "io/file.h"
#include "io/lock_offsets.h"

namespace engine {

Status Table::reportFailure(Status status) {
  if (!status.ok() && !status.isLocked()) m_engine->report(status);
  return status;
}

// ---------------------------------------------------------------- positioning

std::uint32_t Table::recordCount() {
  // A count that cannot be re-read (a lost share) leaves the one seen last:
  // this answers with a number, and the next positioning gives the failure.
  (void)m_store->refreshCount();
  return m_store->count();
}

Status Table::prepareMove() {
  if (m_appending) {
    // An append that was started and not finished is dropped: the buffer
    // holds the new record, never the one the table stands on.
    m_appending = false;
    m_changed = false;
  } else if (m_changed) {
    ENGINE_RETURN_IF_ERROR(write());
  }
  return m_store->refreshCount();
}

Status Table::loadCurrent(std::uint32_t recordNumber) {
  ENGINE_RETURN_IF_ERROR(m_store->read(recordNumber, m_record.data()));
  m_recordNumber = recordNumber;
  m_eof = false;
  m_changed = false;
  std::fill(m_memoAssigned.begin(), m_memoAssigned.end(), false);
  return Status::success();
}

void Table::setEof() {
  m_recordNumber = m_store->count() + 1;
  m_eof = true;
  m_changed = false;
  m_cursorOnCurrent = false;
  std::fill(m_record.begin(), m_record.end(), ' ');
  std::fill(m_memoAssigned.begin(), m_memoAssigned.end(), false);
}

void Table::blank() {
  std::fill(m_record.begin() + 1, m_record.end(), ' ');
  for (const auto& f : m_fields) {
    char t = f->type();
    bool binary = t == 'I' || t == 'Y' || t == 'T' || (t == 'B' && f->width() == 8) ||
                  (f->isMemo() && f->width() == 4);
    if (binary) std::memset(m_record.data() + f->m_offset, 0, static_cast<std::size_t>(f->width()));
    if (f->isMemo()) {
      // An empty memo: assigned "", written as no block.
      const auto n = static_cast<std::size_t>(f->number());
      m_pendingMemos[n].clear();
      m_memoAssigned[n] = true;
    }
  }
  m_changed = true;
}

Status Table::beginTagRead() {
  if (m_selected != nullptr) return m_selected->m_index->m_file->beginRead();
  return Status::success();
}

void Table::endTagRead() {
  if (m_selected != nullptr) m_selected->m_index->m_file->endRead();
}

Status Table::positionFromCursor(bool positioned) {
  if (!positioned) {
    setEof();
    return Status::success();
  }
  ENGINE_RETURN_IF_ERROR(loadCurrent(m_cursor->recordNumber()));
  m_cursorOnCurrent = true;
  return Status::success();
}

Status Table::top() { return goToEnd(true); }

Status Table::bottom() { return goToEnd(false); }

Status Table::goToEnd(bool first) {
  ENGINE_RETURN_IF_ERROR(prepareMove());
  m_bof = false;
  if (m_selected == nullptr) {
    m_cursorOnCurrent = false;
    if (m_store->count() == 0) {
      setEof();
      m_bof = true;
      return Status::success();
    }
    return loadCurrent(first ? 1 : m_store->count());
  }
  ENGINE_RETURN_IF_ERROR(beginTagRead());
  bool positioned = false;
  Status st = first ? m_cursor->first(&positioned) : m_cursor->last(&positioned);
  if (st.ok()) st = positionFromCursor(positioned);
  endTagRead();
  // An empty order is at both ends at once.
  if (st.ok() && m_eof) m_bof = true;
  return st;
}

Status Table::go(std::uint32_t recordNumber) {
  ENGINE_RETURN_IF_ERROR(prepareMove());
  m_bof = false;
  m_cursorOnCurrent = false;
  if (recordNumber < 1 || recordNumber > m_store->count()) {
    setEof();
    return Status::invalid(kErrRead, m_alias + ": record " + std::to_string(recordNumber) + " does not exist (" +
                                         std::to_string(m_store->count()) + " records)");
  }
  return loadCurrent(recordNumber);
}

Status Table::goEof() {
  ENGINE_RETURN_IF_ERROR(prepareMove());
  m_bof = false;
  setEof();
  return Status::success();
}

Result<SkipOutcome> Table::skip(long count) {
  ENGINE_RETURN_IF_ERROR(prepareMove());
  m_bof = false;
  if (count == 0) {
    if (!m_eof) ENGINE_RETURN_IF_ERROR(loadCurrent(m_recordNumber));
    return SkipOutcome::Moved;
  }
  if (m_selected == nullptr) {
    const std::int64_t target = static_cast<std::int64_t>(m_eof ? m_store->count() + 1 : m_recordNumber) + count;
    if (target > static_cast<std::int64_t>(m_store->count())) {
      setEof();
      return SkipOutcome::EndOfFile;
    }
    if (target < 1) {
      if (m_store->count() == 0) {
        setEof();
        m_bof = true;
        return SkipOutcome::BeginningOfFile;
      }
      ENGINE_RETURN_IF_ERROR(loadCurrent(1));
      m_bof = true;
      return SkipOutcome::BeginningOfFile;
    }
    ENGINE_RETURN_IF_ERROR(loadCurrent(static_cast<std::uint32_t>(target)));
    return SkipOutcome::Moved;
  }

  ENGINE_RETURN_IF_ERROR(beginTagRead());
  struct Guard {
    Table* t;
    ~Guard() { t->endTagRead(); }
  } guard{this};

  long steps = count > 0 ? count : -count;
  if (m_eof) {
    if (count > 0) return SkipOutcome::EndOfFile;
    bool positioned = false;
    ENGINE_RETURN_IF_ERROR(m_cursor->last(&positioned));
    if (!positioned) {
      setEof();
      m_bof = true;
      return SkipOutcome::BeginningOfFile;
    }
    --steps;
  } else {
    bool exact = m_cursorOnCurrent && m_cursor->positioned() && m_cursor->recordNumber() == m_recordNumber;
    if (!exact) {
      std::string key = m_selected->currentKey();
      SeekOutcome outcome;
      ENGINE_RETURN_IF_ERROR(m_cursor->seekEntry(reinterpret_cast<const std::uint8_t*>(key.data()), m_recordNumber,
                                                 &exact, &outcome));
      if (outcome == SeekOutcome::EndOfFile) {
        // Nothing follows the current record in tag order.
        if (count > 0) {
          setEof();
          return SkipOutcome::EndOfFile;
        }
        bool positioned = false;
        ENGINE_RETURN_IF_ERROR(m_cursor->last(&positioned));
        if (!positioned) {
          setEof();
          m_bof = true;
          return SkipOutcome::BeginningOfFile;
        }
        --steps;
      } else if (!exact && count > 0) {
        --steps;  // the record the cursor now stands on is already the next one
      }
    }
  }
  for (long i = 0; i < steps; ++i) {
    bool moved = false;
    if (count > 0) {
      ENGINE_RETURN_IF_ERROR(m_cursor->next(&moved));
      if (!moved) {
        setEof();
        return SkipOutcome::EndOfFile;
      }
    } else {
      ENGINE_RETURN_IF_ERROR(m_cursor->prev(&moved));
      if (!moved) {
        ENGINE_RETURN_IF_ERROR(positionFromCursor(true));
        m_bof = true;
        return SkipOutcome::BeginningOfFile;
      }
    }
  }
  ENGINE_RETURN_IF_ERROR(positionFromCursor(true));
  return SkipOutcome::Moved;
}

Result<SeekOutcome> Table::seekSelected(const std::uint8_t* key, std::size_t length) {
  ENGINE_RETURN_IF_ERROR(prepareMove());
  m_bof = false;
  ENGINE_RETURN_IF_ERROR(beginTagRead());
  SeekOutcome outcome = SeekOutcome::EndOfFile;
  Status st = m_cursor->seek(key, length, &outcome);
  if (st.ok()) st = positionFromCursor(outcome != SeekOutcome::EndOfFile);
  endTagRead();
  if (!st.ok()) return st;
  return outcome;
}

Result<SeekOutcome> Table::seek(std::string_view key) {
  if (m_selected == nullptr) return Status::invalid(kErrSeek, m_alias + ": seek needs a selected tag");
  if (m_selected->characterKey()) {
    // A key longer than the tag's keys is sought by its first keyLength()
    // bytes ("A1B  extra" finds "A1B").
    const std::size_t length = std::min<std::size_t>(key.size(), static_cast<std::size_t>(m_selected->keyLength()));
    return seekSelected(reinterpret_cast<const std::uint8_t*>(key.data()), length);
  }
  // Numeric or date tags take the number (or CCYYMMDD date) as text.
  std::string text(key);
  while (!text.empty() && text.front() == ' ') text.erase(text.begin());
  if (m_selected->m_key->type() == expr::ValueType::Date) return seekDouble(date::dayNumber(text.substr(0, 8)));
  return seekDouble(dbf::parseNumber(text));
}

Result<SeekOutcome> Table::seekDouble(double value) {
  if (m_selected == nullptr) return Status::invalid(kErrSeek, m_alias + ": seek needs a selected tag");
  if (m_selected->characterKey()) return seek(dbf::formatNumber(value, m_selected->keyLength(), 0));
  std::uint8_t key[8];
  expr::encodeNumberKey(value, key);
  return seekSelected(key, static_cast<std::size_t>(std::min(8, m_selected->keyLength())));
}

Result<SeekOutcome> Table::seekNext(std::string_view key) {
  if (m_selected == nullptr) return Status::invalid(kErrSeek, m_alias + ": seek needs a selected tag");
  if (m_eof || !m_selected->characterKey()) return seek(key);
  // The next record with the key follows the current one only when the
  // current one has the key and is in the tag (its filter); from anywhere
  // else the first record with the key is the one sought.
  std::string current = m_selected->currentKey();
  std::size_t len = std::min<std::size_t>(key.size(), current.size());
  if (current.compare(0, len, key.substr(0, len)) != 0 || !m_selected->currentPassesFilter()) return seek(key);
  auto moved = skip(1);
  if (!moved.ok()) return moved.status();
  if (m_eof) return SeekOutcome::EndOfFile;
  current = m_selected->currentKey();
  return current.compare(0, len, key.substr(0, len)) == 0 ? SeekOutcome::Found : SeekOutcome::After;
}

Status Table::refreshRecord() {
  m_changed = false;
  m_appending = false;
  ENGINE_RETURN_IF_ERROR(m_store->refreshCount());
  if (m_eof || m_recordNumber > m_store->count()) {
    setEof();
    return Status::success();
  }
  return loadCurrent(m_recordNumber);
}

// ---------------------------------------------------------------- record changes

bool Table::deleted() const { return !m_eof && m_record[0] == dbf::kDeletedMark; }

void Table::markDeleted() {
  if (m_eof && !m_appending) return;
  if (m_record[0] != dbf::kDeletedMark) {
    m_record[0] = dbf::kDeletedMark;
    m_changed = true;
  }
}

void Table::recall() {
  if (m_eof && !m_appending) return;
  if (m_record[0] != dbf::kLiveMark) {
    m_record[0] = dbf::kLiveMark;
    m_changed = true;
  }
}

Status Table::appendStart() {
  if (m_readOnly) return reportFailure(Status::invalid(kErrWrite, m_path + " is open read-only"));
  ENGINE_RETURN_IF_ERROR(write());
  m_appending = true;
  m_changed = false;
  m_record[0] = dbf::kLiveMark;
  return Status::success();
}

Status Table::append() {
  if (!m_appending) return Status::invalid(kErrWrite, m_alias + ": append without appendStart");
  Status st = writeRecordAt(0, true);
  if (!st.ok()) {
    // A record that reached the data file ended the append (writeRecordAt:
    // the table stands on it; keys it lacks, a reindex adds). One that did
    // not leaves the table appending, so the buffer (the new record) is never
    // written over the record the table stood on; a positioning drops it.
    if (!m_appending) {
      m_changed = false;
      m_eof = false;
      m_bof = false;
      m_cursorOnCurrent = false;
    }
    return reportFailure(st);
  }
  m_appending = false;
  m_changed = false;
  m_eof = false;
  m_bof = false;
  m_cursorOnCurrent = false;
  return Status::success();
}

Status Table::appendBlank() {
  ENGINE_RETURN_IF_ERROR(appendStart());
  blank();  // keeps the live mark appendStart() set
  return append();
}

Status Table::write() {
  if (!m_changed) return Status::success();
  return reportFailure(writePending());
}

Status Table::writePending() {
  if (!m_changed) return Status::success();
  if (m_appending) return Status::success();  // written by append()
  if (m_eof) {
    // Changes to the blank record at end of file have no record to go to.
    m_changed = false;
    return Status::success();
  }
  ENGINE_RETURN_IF_ERROR(writeRecordAt(m_recordNumber, false));
  m_changed = false;
  return Status::success();
}

Status Table::flush() { return reportFailure(flushPending()); }

Status Table::flushPending() {
  ENGINE_RETURN_IF_ERROR(writePending());
  ENGINE_RETURN_IF_ERROR(m_store->flush(false));
  for (auto& idx : m_indexes) ENGINE_RETURN_IF_ERROR(idx->m_file->flush(false));
  return Status::success();
}

Status Table::checkWritable() {
  if (m_readOnly) return Status::invalid(kErrWrite, m_path + " is open read-only");
  for (const auto& idx : m_indexes) {
    ENGINE_RETURN_IF_ERROR(idx->m_file->beginRead());  // reads the header again
    idx->m_file->endRead();
    ENGINE_RETURN_IF_ERROR(idx->m_file->checkWritable());
  }
  return Status::success();
}

Status Table::writeRecordAt(std::uint32_t recordNumber, bool isNew) {
  if (m_readOnly) return Status::invalid(kErrWrite, m_path + " is open read-only");
  // An index another station left half changed takes no more changes: refuse
  // before the record changes (as seen at the last positioning; one noticed
  // only now refuses the keys after the record is written).
  for (const auto& idx : m_indexes) ENGINE_RETURN_IF_ERROR(idx->m_file->checkWritable());
  // Memo texts go to the memo file first; the record then points at them.
  for (const auto& f : m_fields) {
    auto n = static_cast<std::size_t>(f->number());
    if (!f->isMemo() || !m_memoAssigned[n]) continue;
    if (!m_memo) return Status::invalid(kErrWrite, m_path + " has no memo file for field " + f->name());
    // A new record's buffer may still hold the pointer of the record it was
    // copied from: those blocks are not its own to reuse.
    const std::uint32_t oldBlock = isNew ? 0 : f->memoBlock();
    std::uint32_t block = 0;
    ENGINE_RETURN_IF_ERROR(m_memo->write(m_pendingMemos[n], oldBlock, f->type() == 'M' ? fpt::kBlockText : fpt::kBlockPicture, &block));
    f->setMemoBlock(block);
  }
  if (isNew) {
    bool took = false;
    if (!m_exclusive && !m_appendLocked && !m_fileLocked) {
      ENGINE_RETURN_IF_ERROR(acquire(io::kAppendLockOffset, 1));
      took = true;
    }
    // The new record is locked before it is counted: another station that
    // sees it and changes it must wait until its keys are in the index, or it
    // would look for keys not yet there.
    Status st = m_store->refreshCount();
    std::uint32_t n = m_store->count() + 1;
    bool tookRecord = false;
    if (st.ok()) st = lockFor(n, &tookRecord);
    if (st.ok()) st = m_store->append(m_record.data(), &n);
    if (st.ok()) {
      // From here the record is in the table, whatever becomes of its keys.
      m_recordNumber = n;
      m_appending = false;
      std::fill(m_memoAssigned.begin(), m_memoAssigned.end(), false);
    }
    if (st.ok()) st = updateIndexes(nullptr, m_record.data(), n);
    if (tookRecord) m_store->file().unlock(io::recordLockOffset(n), 1);
    if (took) m_store->file().unlock(io::kAppendLockOffset, 1);
    return st;
  }
  bool took = false;
  ENGINE_RETURN_IF_ERROR(lockFor(recordNumber, &took));
  // The keys to remove are those of the record as it stands in the file now,
  // which another station may have changed since this one read it.
  Status st = m_store->read(recordNumber, m_scratch.data());
  if (st.ok()) st = m_store->write(recordNumber, m_record.data());
  if (st.ok()) st = updateIndexes(m_scratch.data(), m_record.data(), recordNumber);
  if (took) m_store->file().unlock(io::recordLockOffset(recordNumber), 1);
  if (st.ok()) std::fill(m_memoAssigned.begin(), m_memoAssigned.end(), false);
  return st;
}

Status Table::updateIndexes(const std::uint8_t* oldRecord, const std::uint8_t* newRecord, std::uint32_t recordNumber) {
  std::uint8_t oldKey[cdx::kMaxKeyLength];
  std::uint8_t newKey[cdx::kMaxKeyLength];
  const expr::RecordView oldView{oldRecord, recordNumber};
  const expr::RecordView newView{newRecord, recordNumber};
  for (auto& index : m_indexes) {
    cdx::CompoundIndex& file = *index->m_file;
    bool writing = false;
    for (Tag* tag : index->m_tagList) {
      const bool oldIn = oldRecord != nullptr && (!tag->m_filterExpr || tag->m_filterExpr->isTrue(oldView));
      const bool newIn = !tag->m_filterExpr || tag->m_filterExpr->isTrue(newView);
      const auto len = static_cast<std::size_t>(tag->m_keyLength);
      if (oldIn) tag->m_key->makeKey(oldView, oldKey);
      if (newIn) tag->m_key->makeKey(newView, newKey);
      if (oldIn && newIn && std::memcmp(oldKey, newKey, len) == 0) continue;
      if (!oldIn && !newIn) continue;
      if (!writing) {
        ENGINE_RETURN_IF_ERROR(file.beginWrite());
        writing = true;
      }
      Status st;
      if (oldIn) {
        st = file.remove(tag->m_tagIndex, oldKey, recordNumber);
        // An entry missing from a damaged index must not stop the write; a
        // reindex repairs the tag.
        if (st.code() == StatusCode::NotFound) st = Status::success();
      }
      if (st.ok() && newIn) st = file.insert(tag->m_tagIndex, newKey, recordNumber);
      if (!st.ok()) {
        // The change's own failure is the one to give; ending the section
        // publishes what was changed before it, or gives the lock back.
        (void)file.endWrite();
        return st;
      }
    }
    if (writing) ENGINE_RETURN_IF_ERROR(file.endWrite());
  }
  return Status::success();
}

}  // namespace engine
