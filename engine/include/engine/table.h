// table.h: an open table: its fields, its index tags, the current record and
// the operations on it.
// State: the table stands on one record (1..recordCount()), or at end of file
// (recordNumber() == recordCount() + 1, blank record). A record buffer holds
// the current record; field assignments change the buffer and mark it
// changed; the change is written (with every tag of every open index brought
// up to date) by write(), by the next positioning, by flush() and by close().
//
//   positioned --appendStart()--> appending --append()--> positioned (new record)
//        ^                            |
//        +------- any positioning ----+  (an unfinished append is dropped)
//
// Shared use: every positioning re-reads the record count and the index
// change counter, so other stations' appends and index changes are seen;
// writes take the record lock (appends the append lock) for their duration
// unless the caller holds it already. Lock offsets: docs/formats/locking.md
// (engine/io/lock_offsets.h).
//
// Failures: every call that can fail returns its failure (Status, Result).
// The engine handle is told of it as well (Engine::report: error code and
// error log) only for
//  1. a change that did not reach the files: the record with its memos and
//     keys, the header's count, cached index pages, whichever call was
//     writing them (write, append, flush, close, unlock, and the write of
//     the pending record that positionings, appendStart and createIndex do
//     first); and a change refused because the table is read-only
//     (appendStart);
//  2. pack, zap and reindex failing once begun (not their refusal outside
//     exclusive use);
//  3. a lock request that failed for another reason than another user
//     holding the lock;
//  4. a look-up that answers null: field(name) (while the engine's
//     fieldNameErrors is on) and tag(name).
// Everything else is only returned, for the caller to judge: Locked (an
// answer, not an error), wrong arguments, field assignments (they change the
// buffer only; the write that follows reports), reads, positionings and
// seeks (a damaged record or index met on the way included), opening and
// creating indexes, expressions. A failure is reported once, by the call
// that met it. The legacy interface reports what it returns at its own edge
// (dbtool's legacy codes).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/engine.h"
#include "engine/expression.h"
#include "engine/seek_outcome.h"
#include "engine/status.h"

namespace engine {

namespace dbf { class RecordStore; }
namespace fpt { class MemoFile; }
namespace cdx { class CompoundIndex; class TagCursor; }

class Table;
class Index;

enum class SkipOutcome { Moved, BeginningOfFile, EndOfFile };

class Field {
 public:
  const std::string& name() const { return m_name; }
  char type() const { return m_type; }
  int width() const { return m_width; }
  int decimals() const { return m_decimals; }
  bool isMemo() const { return m_memo; }
  // Bit of this field in the record's _NULLFLAGS field (Visual FoxPro tables);
  // -1 when the field takes no null flag.
  int nullBit() const { return m_nullBit; }
  int number() const { return m_number; }  // 1-based position in the record
  Table& table() const { return *m_table; }

  // The full blank-padded width as stored (memo fields: the memo text).
  std::string str() const;
  std::string_view raw() const;  // the record bytes of this field
  double asDouble() const;
  long long asLong() const;
  bool asBool() const;

  // Assignments change the record buffer. Text into C is cut or blank padded;
  // into N/F it is read as a number and stored right-aligned with the field's
  // decimals ("*" filled when too wide); into D it must be CCYYMMDD or blank;
  // into L "T"/"Y" are true. Memo fields store the text as the memo.
  Status assign(std::string_view text);
  Status assignDouble(double value);
  Status assignLong(long long value);
  // Converts between types: C <- any (as text), N <- N/F/C (as number), D <- D/C, L <- L/C.
  Status assignField(const Field& source);
  // Memo contents (memo fields only).
  Result<std::string> memo() const;
  Status assignMemo(std::string_view bytes);

 private:
  friend class Table;
  // Memo fields: the block number the record buffer points at (0 = none),
  // and storing one there.
  std::uint32_t memoBlock() const;
  void setMemoBlock(std::uint32_t block);

  Table* m_table = nullptr;
  std::string m_name;
  char m_type = 'C';
  int m_width = 0;
  int m_decimals = 0;
  int m_number = 0;
  std::uint32_t m_offset = 0;
  bool m_memo = false;
  int m_nullBit = -1;
};

class Tag {
 public:
  const std::string& name() const { return m_name; }
  const std::string& expression() const { return m_expression; }
  const std::string& filter() const { return m_filter; }
  bool unique() const { return m_unique; }
  bool descending() const { return m_descending; }
  int keyLength() const { return m_keyLength; }
  bool characterKey() const { return m_characterKey; }
  Index& index() const { return *m_index; }
  // The key expression's value for the table's current record, as text
  // (character keys: the key bytes; numeric keys: the number as text).
  std::string currentKeyText() const;
  // The key bytes for the table's current record (keyLength() bytes).
  std::string currentKey() const;
  // Whether the table's current record passes the filter (true without one).
  bool currentPassesFilter() const;

 private:
  friend class Table;
  friend class Index;
  Index* m_index = nullptr;
  int m_tagIndex = 0;  // position inside its index file
  std::string m_name, m_expression, m_filter;
  bool m_unique = false, m_descending = false, m_characterKey = true;
  int m_keyLength = 0;
  std::unique_ptr<expr::Expression> m_key;
  std::unique_ptr<expr::Expression> m_filterExpr;
};

// An open index file of a table (the production index or one opened by name).
class Index {
 public:
  ~Index();
  const std::string& path() const;
  Table& table() const { return *m_table; }
  const std::vector<Tag*>& tags() const { return m_tagList; }

 private:
  friend class Table;
  friend class Tag;
  Table* m_table = nullptr;
  std::unique_ptr<cdx::CompoundIndex> m_file;
  std::vector<std::unique_ptr<Tag>> m_tags;
  std::vector<Tag*> m_tagList;
};

class Table {
 public:
  ~Table();
  Table(const Table&) = delete;
  Table& operator=(const Table&) = delete;

  Engine& engine() const { return *m_engine; }
  const std::string& path() const { return m_path; }
  const std::string& alias() const { return m_alias; }
  void setAlias(std::string alias) { m_alias = std::move(alias); }
  bool exclusive() const { return m_exclusive; }
  bool readOnly() const { return m_readOnly; }
  std::uint8_t version() const;
  int codePage() const;  // 950, 936 or 0 when the mark names neither
  int recordLength() const;
  int headerLength() const;

  // Fields, numbered from 1.
  int fieldCount() const { return static_cast<int>(m_fields.size()); }
  Field* field(int number);
  // Case-insensitive; null when absent (reported as kErrFieldName when the
  // engine's field-name errors are on).
  Field* field(std::string_view name);
  int fieldNumber(std::string_view name) const;  // 0 when absent

  // Tags of every open index, in index order.
  const std::vector<Tag*>& tags() const { return m_tags; }
  // Case-insensitive; null when absent (reported as kErrTagName).
  Tag* tag(std::string_view name);
  Tag* firstTag() const;
  Tag* nextTag(const Tag* tag) const;  // null after the last
  void select(Tag* tag);               // null = record order
  Tag* selected() const { return m_selected; }
  const std::vector<std::unique_ptr<Index>>& indexes() const { return m_indexes; }
  Index* productionIndex() const;
  // Opens another index file of this table by name (".cdx" added when missing).
  Result<Index*> openIndex(const std::string& name);
  // Creates the production index from `tags` (replacing none: fails when the
  // table has one open), fills it from the records and opens it.
  Result<Index*> createIndex(const std::vector<TagSpec>& tags);

  // Positioning. Each first writes a changed record.
  Status top();
  Status bottom();
  Status go(std::uint32_t recordNumber);
  Status goEof();
  Result<SkipOutcome> skip(long count);
  // Seeks `key` on the selected tag (a prefix of the key for character tags;
  // the number as text for numeric tags). No tag selected: InvalidArgument.
  Result<SeekOutcome> seek(std::string_view key);
  Result<SeekOutcome> seekDouble(double value);
  // Seeks the next record with `key` after the current one.
  Result<SeekOutcome> seekNext(std::string_view key);
  // Estimated place of the current record in the selected order, as a
  // fraction: 0 for the first record, 1 for the last. Record order:
  // (recordNumber - 1) / (recordCount - 1). Tag order: from the tag's tree
  // (two paths from the root and the left neighbours of one, a few cached
  // pages, never the leaf level or the records), exact at the ends and
  // strictly ascending along the tag; about the rank where the tree's pages
  // are filled alike (keys appended in ascending order, after reindex()),
  // further off where they are not (keys inserted in a scattered order: a
  // few hundredths, at times over a tenth). A record the tag leaves out
  // (its filter) gets about the place its key would take; while appending,
  // the place the new record would take. At end of file 1 (0 when the order
  // is empty); a record alone in its order is at 0. Nothing is written and
  // the table does not move; in shared use the index is read in a read
  // section and the record count re-read, as positioning does.
  Result<double> position();
  // Goes to the record whose position() is nearest to `fraction`, clamped to
  // [0, 1]: 0 is top(), 1 is bottom(); NaN is InvalidArgument. Like top() and
  // skip() it lands on records marked deleted (hiding them is the caller's
  // business). An empty order leaves the table at end of file with bof() set.
  // Writes a changed record first, like every positioning.
  Status positionAt(double fraction);
  bool eof() const { return m_eof; }
  bool bof() const { return m_bof; }
  std::uint32_t recordNumber() const { return m_recordNumber; }
  std::uint32_t recordCount();

  // Current record.
  bool deleted() const;
  void markDeleted();
  void recall();
  bool changed() const { return m_changed; }
  void blank();
  const std::uint8_t* recordBuffer() const { return m_record.data(); }
  std::uint8_t* mutableRecordBuffer() { m_changed = true; return m_record.data(); }
  void markChanged() { m_changed = true; }
  // Rereads the current record from the file (pending changes dropped).
  Status refreshRecord();

  Status appendStart();
  Status append();       // after appendStart(): adds the buffer as a new record
  Status appendBlank();  // appendStart + blank + append
  bool appending() const { return m_appending; }
  Status write();        // writes the current record if changed
  Status flush();        // writes everything pending (record, data, index)
  // Success when a write would be taken now: the table is open for writing
  // and no index of it holds a change a stopped writer left unfinished
  // (every index header read afresh). Otherwise the error a write would give.
  Status checkWritable();

  // Locks. Locked (50) when another user holds a conflicting lock after the
  // engine's lockAttempts.
  Status lockRecord(std::uint32_t recordNumber);
  Status lockAppend();
  Status lockFile();
  bool holdsRecordLock(std::uint32_t recordNumber) const;
  bool holdsFileLock() const { return m_fileLocked; }
  // Writes a changed record and what the data file holds pending while the
  // locks still protect them, then releases every lock taken by the calls
  // above. A failed write is reported (there is no Status to return).
  void unlock();

  // Exclusive use only (InvalidArgument otherwise, nothing changed).
  // pack() removes the records marked deleted, zap() every record; both then
  // rebuild every open index, as reindex() does, and go to top().
  Status pack();
  Status zap();
  Status reindex();

  // Writes what is pending (made durable), releases the locks and the files.
  // Returns the first failure. The table is unusable afterwards.
  Status close();

  // Expressions over this table's records.
  Result<std::unique_ptr<expr::Expression>> parseExpression(std::string_view text) const;

  // Internal (engine use).
  static Result<std::unique_ptr<Table>> openFile(Engine& engine, const std::string& path, bool exclusive, bool readOnly);
  Table(Engine& engine);

 private:
  friend class Engine;
  friend class Field;
  friend class Tag;
  class Catalog;

  // Reports `status` to the engine handle unless it is ok or Locked (the
  // rule at the top of this file); returns it.
  Status reportFailure(Status status);

  Status prepareMove();           // write pending changes, refresh shared state
  Status goToEnd(bool first);     // top() / bottom()
  Status loadCurrent(std::uint32_t recordNumber);
  void setEof();
  Status positionFromCursor(bool positioned);
  // Seeks the first `length` bytes of `key` on the selected tag and puts the
  // table where the tag's cursor lands: the one place an index seek becomes
  // the table's position and outcome.
  Result<SeekOutcome> seekSelected(const std::uint8_t* key, std::size_t length);
  Status writePending();          // write() without reporting
  Status flushPending();          // flush() without reporting
  Status writeRecordAt(std::uint32_t recordNumber, bool isNew);
  Status updateIndexes(const std::uint8_t* oldRecord, const std::uint8_t* newRecord, std::uint32_t recordNumber);
  Status attachIndex(std::unique_ptr<cdx::CompoundIndex> file);
  Status buildIndexKeys(Index& index);
  Status rebuildIndexes();        // reindex() without its check and report
  Status packRecords();           // pack() without its check and report
  // A read section of the selected tag's index (nothing in record order).
  Status beginTagRead();
  void endTagRead();
  Status acquire(std::uint64_t offset, std::uint64_t length);
  Status lockFor(std::uint32_t recordNumber, bool* tookLock);
  void releaseLocks();            // unlock() without writing first

  Engine* m_engine;
  std::string m_path;
  std::string m_alias;
  bool m_exclusive = false;
  bool m_readOnly = false;
  std::unique_ptr<dbf::RecordStore> m_store;
  std::unique_ptr<fpt::MemoFile> m_memo;
  std::vector<std::unique_ptr<Field>> m_fields;
  std::unique_ptr<Catalog> m_catalog;
  std::vector<std::unique_ptr<Index>> m_indexes;
  std::vector<Tag*> m_tags;
  Tag* m_selected = nullptr;
  std::unique_ptr<cdx::TagCursor> m_cursor;  // on m_selected
  bool m_cursorOnCurrent = false;            // the cursor stands on the current record

  std::vector<std::uint8_t> m_record;
  std::vector<std::uint8_t> m_scratch;
  std::uint32_t m_recordNumber = 0;
  bool m_changed = false;
  bool m_appending = false;
  bool m_eof = true;
  bool m_bof = false;
  std::vector<std::string> m_pendingMemos;  // memo texts assigned, per field number (empty = none)
  std::vector<bool> m_memoAssigned;

  std::vector<std::uint32_t> m_recordLocks;
  bool m_appendLocked = false;
  bool m_fileLocked = false;
};

}  // namespace engine
