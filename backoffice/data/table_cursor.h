// table_cursor.h: a table component of the back office: one table of the
// data directory opened through the engine, ordered by an index tag, with
// key searches, ranges, a master-detail link, bookmarks, and record edits
// that are safe between stations. It edits the engine's record buffer
// directly: the buffer holds the one current record, nothing else is cached.
//
// States (checkInvariants() asserts them in debug builds):
//
//   Closed --open()--> Browse --edit()-----> Edit   --post()/cancel()--> Browse
//     ^                  |    \--append()--> Insert --post()/cancel()--> Browse
//     +----close()-------+
//
// Any positioning in Edit or Insert first posts a modified record (cancels an
// unmodified one), as the original components did.
//
// View: the records of the selected tag (record order without one) inside
// the range, if any; with a master source the range is the master's current
// key. Records marked deleted are stepped over unless showDeleted (the
// schema's tags leave deleted records out anyway). In an empty view eof()
// and bof() are both true and there is no current record. Moving past either
// end leaves the cursor on the last (first) record with eof() (bof()) set.
// position() / setPosition() place the cursor by an estimated fraction of the
// view, for scroll bars over tables too large to count.
//
// Shared use: edit() remembers the record as it was read; post() locks the
// record, re-reads it and refuses with RecordChanged when another station
// changed or deleted it since, otherwise writes and unlocks. edit() with
// EditLock::FromEditToPost instead locks and re-reads at once and keeps the
// lock until post() or cancel() (a counter read and incremented safely).
//
// Errors: every failure throws DataError; positioning outcomes are results.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <QString>

#include "backoffice/data/field_def.h"
#include "backoffice/data/key_layout.h"
#include "backoffice/data/text_codec.h"
#include "engine/status.h"

namespace engine {
class Field;
class Table;
class Tag;
}  // namespace engine

namespace backoffice::data {

class Database;

struct TableOptions {
  bool useProductionIndex = true;       // open the table's .CDX with it
  bool showDeleted = false;             // keep records marked deleted in the view
  bool recogniseTagExpressions = true;  // keys are given field by field (key_layout.h)
  bool invalidDatesAsNull = true;       // a date field holding no valid date reads as null
};

enum class CursorState { Closed, Browse, Edit, Insert };
enum class EditLock { WhilePosting, FromEditToPost };

// A place in the table that stays meaningful while other stations work:
// record numbers never change in shared use (only an exclusive pack renumbers).
struct Bookmark {
  std::uint32_t recordNumber = 0;  // 0 = no bookmark
  std::string key;                 // the record's key under the cursor's tag when taken
  bool isSet() const { return recordNumber != 0; }
};

enum class BookmarkOutcome {
  Same,        // the record is there with the key it had
  KeyChanged,  // the record is there, but another station changed its key
  Deleted,     // the record is marked deleted (the cursor stands on it)
  Missing,     // no such record (bookmark not set, or the table was packed); the cursor did not move
};

struct LocateOptions {
  bool caseInsensitive = false;
  bool partialKey = false;  // a value matches a field that begins with it
};

class TableCursor {
 public:
  explicit TableCursor(Database& database, std::string tableName = {}, std::string indexTag = {});
  ~TableCursor();
  TableCursor(const TableCursor&) = delete;
  TableCursor& operator=(const TableCursor&) = delete;

  // The component's name (e.g. "cb4Detail"): names the nested dataset a
  // provider makes of a detail cursor; the table's name when empty.
  void setName(std::string name) { m_name = std::move(name); }
  std::string name() const;

  Database& database() const { return m_database; }
  void setTableName(std::string tableName);
  const std::string& tableName() const { return m_tableName; }
  // Selects another tag (empty = record order); while open the current record
  // stays current, unless a range was set: it is dropped and the cursor goes first.
  void setIndexTag(std::string tag);
  const std::string& indexTag() const { return m_indexTag; }
  void setOptions(const TableOptions& options);
  const TableOptions& options() const { return m_options; }
  // The fields the provider takes over into a client dataset, with their
  // properties; empty = every field of the table, plainly.
  void setPersistentFields(std::vector<FieldDef> fields) { m_persistentFields = std::move(fields); }
  const std::vector<FieldDef>& persistentFields() const { return m_persistentFields; }

  // Opens the table and goes to the first record of the view.
  void open();
  // Closes the table; a pending edit is cancelled, held locks are released.
  void close();
  bool isOpen() const { return m_table != nullptr; }
  CursorState state() const { return m_state; }
  engine::Table& table() const;
  const TextCodec& codec() const { return m_codec; }
  const KeyLayout& keyLayout() const { return m_layout; }

  // --- positioning (each fires afterScroll when the cursor moved)
  void first();
  void last();
  bool next();   // false at the end of the view (eof() then true)
  bool prior();  // false at the beginning (bof() then true)
  // Up to `rows` records on (back when negative), stopping at the ends of
  // the view; returns how far the cursor moved (negative: back).
  int moveBy(int rows);
  bool eof() const { return m_place == Place::Empty || m_place == Place::AtEnd || m_place == Place::AtBothEnds; }
  bool bof() const { return m_place == Place::Empty || m_place == Place::AtStart || m_place == Place::AtBothEnds; }
  bool isEmpty() const { return m_place == Place::Empty; }
  std::uint32_t recordNumber() const;  // 0 when the view is empty
  std::uint32_t recordCount() const;   // physical records of the file (a header read)
  // Goes to a physical record, in or out of the view. False when it does not exist.
  bool goToRecord(std::uint32_t recordNumber);

  // --- place in the view, for a scroll bar
  // Estimated place of the current record in the view: 0 for its first
  // record, 1 for its last (engine::Table::position(): a few index pages, no
  // count, exact at the ends and ascending along the view). Hidden records
  // inside the view (deleted ones) still take their share. With a range or
  // a master source the engine's fraction is mapped between those of the
  // view's first and last records, which the cursor visits and leaves again
  // without firing anything. Where that would move the table (a range while
  // editing) or there is no record in the file yet (Insert), the value last
  // given in Browse. 0 when the view is empty.
  double position();
  // Goes to the record of the view whose place is nearest to `fraction`
  // (clamped to [0, 1]; 0 the first record, 1 the last) and fires afterScroll,
  // like the other moves. A hidden record reached is stepped over forwards,
  // else backwards. An empty view: nothing happens. NaN: DataError.
  void setPosition(double fraction);
  // Re-reads the current record (other stations' changes become visible);
  // when it left the view, goes on to the next record of the view.
  void refresh();

  // Exact key: values field by field; true and positioned when a record of
  // the view has exactly these values; otherwise the cursor did not move.
  bool findKey(const std::vector<std::string>& values);
  // Nearest: the first record whose key is at or after the values (the last
  // value as a prefix); at the end of the view when none is.
  void findNearest(const std::vector<std::string>& values);
  // The code-page bytes of `text` (trimmed) padded to the width of the tag's
  // key segment `segment`, for findKey and setRange: a range on a padded
  // value is that one value, never every value it begins. Empty when no
  // stored key can hold it (a character outside the code page, too wide).
  std::string keySegment(std::size_t segment, const QString& text) const;
  // Limits the view to keys from `start` to `end` (each a key prefix given
  // field by field, compared over its own length), then goes to the first.
  void setRange(const std::vector<std::string>& start, const std::vector<std::string>& end);
  void cancelRange();
  bool hasRange() const { return m_hasRange; }
  // The first record of the view from the top whose fields hold the values
  // (code-page bytes, compared without trailing blanks). Uses the tag when
  // the fields are its leading fields; walks the view otherwise.
  bool locate(const std::vector<std::string>& fields, const std::vector<std::string>& values,
              LocateOptions options = {});

  // Master-detail: the view becomes the records whose leading key fields equal
  // `masterFields` ("F1;F2") of the master's current record, and follows the
  // master whenever it moves or posts. Null detaches.
  void setMasterSource(TableCursor* master, std::string masterFields);
  TableCursor* masterSource() const { return m_master; }
  const std::vector<std::string>& masterFields() const { return m_masterFields; }
  // The detail's own fields the link fills (its leading key fields).
  std::vector<std::string> linkFields() const;
  const std::vector<TableCursor*>& details() const { return m_details; }

  Bookmark bookmark() const;
  BookmarkOutcome goToBookmark(const Bookmark& bookmark);

  // --- edits
  void append();
  void edit(EditLock lock = EditLock::WhilePosting);
  void post();
  void cancel();
  // Deletes the current record (refused when another station changed it since
  // it was read) and goes to the next record of the view, or the previous.
  void deleteRecord();
  bool isModified() const;

  // --- fields of the current record (the edit buffer while editing)
  int fieldCount() const;
  engine::Field& field(std::string_view name) const;
  std::string fieldRaw(std::string_view name) const;   // full width, code-page bytes
  std::string fieldText(std::string_view name) const;  // trailing blanks removed
  QString fieldString(std::string_view name) const;    // decoded, trailing blanks removed
  double fieldNumber(std::string_view name) const;
  bool isFieldNull(std::string_view name) const;  // blank; dates: also invalid when invalidDatesAsNull
  // Setters need Edit or Insert. Text wider than the field, a number that does
  // not fit, a character outside the code page: DataError naming the field.
  void setFieldText(std::string_view name, std::string_view bytes);
  void setFieldString(std::string_view name, const QString& text);
  void setFieldNumber(std::string_view name, double value);

  // The deleted mark of the current physical record as it is in the file now
  // (in Browse the current record is re-read; in Edit/Insert the buffer's mark).
  bool isCurrentRecordDeleted();
  // The deleted mark of any record as it is in the file; the position is kept.
  bool isRecordDeleted(std::uint32_t recordNumber);

  // Called after every move of the cursor (not after edits).
  void setAfterScroll(std::function<void(TableCursor&)> handler) { m_afterScroll = std::move(handler); }

  // After others wrote through table() (the provider's apply): selects the
  // cursor's tag again and re-reads `recordNumber` (0 = the first of the
  // view) without firing events.
  void resynchronize(std::uint32_t recordNumber);

  void checkInvariants() const;

 private:
  enum class Direction { Forward, Backward };
  // Where the cursor stands in its view (eof(), bof() and isEmpty() read it).
  enum class Place {
    Empty,       // no record in the view; the engine stands at end of file; eof() and bof()
    Inside,      // on a record of the view, no end reached
    AtStart,     // on a record, the start reached: first(), or a step back from the first record; bof()
    AtEnd,       // on a record, the end reached: last(), or a step on from the last record; eof()
    AtBothEnds,  // on a record with both ends reached (a one-record view walked both ways); eof() and bof()
  };

  void requireOpen() const;
  void requireBrowse() const;
  void requireEditing() const;
  [[noreturn]] void fail(const std::string& what, const std::string& message) const;
  void check(const char* what, const engine::Status& status) const;
  void checkBrowseMode();
  void selectTag();

  bool inView() const;  // current engine record lies in the range and is not hidden
  bool keyInRange() const { return rangeSide() == 0; }
  // Where the current key lies against the range: -1 before it, 0 inside
  // (always without a range), 1 after it (always for an empty range).
  int rangeSide() const;
  double enginePosition() const;
  // From where a jump left the table: the nearest record of the view forwards,
  // else backwards; false when there is none.
  bool settleInView();
  bool hidden() const;                   // deleted and not shown
  bool stepInView(Direction direction);  // one step, over hidden records; false at the end
  bool positionFirst();
  bool positionLast();
  // From a record that left the view: the next one in view, else the last
  // one (at end), else empty.
  void moveOnToNextInView();
  void becomeEmpty();
  // Back to `saved` (the record the cursor stood on), or empty when it stood on none.
  void restoreOrBecomeEmpty(std::uint32_t saved);
  // A step past the last (first) record: that end is reached, the other kept.
  void reachedEnd();
  void reachedStart();
  void afterMove();
  void syncToMaster();
  void captureReadImage();
  std::string currentKey() const;
  void unlockHeld();

  Database& m_database;
  std::string m_name;
  std::string m_tableName;
  std::string m_indexTag;
  TableOptions m_options;
  std::vector<FieldDef> m_persistentFields;

  engine::Table* m_table = nullptr;
  engine::Tag* m_tag = nullptr;
  KeyLayout m_layout;
  TextCodec m_codec;
  CursorState m_state = CursorState::Closed;
  Place m_place = Place::Empty;

  bool m_hasRange = false;
  bool m_emptyRange = false;  // the master has no current record: nothing matches
  std::string m_rangeStart;
  std::string m_rangeEnd;

  TableCursor* m_master = nullptr;
  std::vector<std::string> m_masterFields;
  std::vector<TableCursor*> m_details;

  std::vector<std::uint8_t> m_readImage;  // the current record as last read from the file
  std::vector<std::uint8_t> m_editImage;  // the record as it was when edit() began
  bool m_holdsLock = false;
  std::uint32_t m_recordBeforeAppend = 0;
  Place m_placeBeforeAppend = Place::Empty;
  double m_lastPosition = 0;  // what position() last gave in Browse

  std::function<void(TableCursor&)> m_afterScroll;
};

}  // namespace backoffice::data
