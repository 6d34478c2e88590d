// table_cursor.cpp: see table_cursor.h.
#include "backoffice/data/table_cursor.h"

#include <strings.h>

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "backoffice/data/data_error.h"
#include "backoffice/data/database.h"
#include "engine/date.h"
#include "engine/table.h"

namespace backoffice::data {

namespace {

// Strips trailing spaces and NUL bytes by shrinking the view, so padded field bytes such as "AB"
// followed by two spaces compare equal to "AB". The result still points into the caller's bytes.
std::string_view trimRight(std::string_view s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.remove_suffix(1);
  return s;
}

std::string upperAscii(std::string_view s) {
  // Only ASCII a–z are shifted by 32; every other byte, including non-ASCII ones, is left
  // unchanged.
  std::string out(s);
  for (auto& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return out;
}

bool equalsNoCase(std::string_view a, std::string_view b) {
  // The sizes are compared first, so a prefix never counts as equal ("AB" against "ABC" is false).
  // Only then does strncasecmp compare the bytes without regard to case.
  return a.size() == b.size() && ::strncasecmp(a.data(), b.data(), a.size()) == 0;
}

std::vector<std::string> splitFieldList(const std::string& list) {
  std::vector<std::string> out;
  std::size_t start = 0;
  // Splits on ';', trims spaces from each part and drops empty parts, so "A; B;;C " gives
  // {"A","B","C"}. The `<=` lets a trailing ';' yield one last empty part, which is dropped before
  // the npos break ends the loop.
  while (start <= list.size()) {
    std::size_t semi = list.find(';', start);
    std::string part = list.substr(start, semi == std::string::npos ? std::string::npos : semi - start);
    while (!part.empty() && part.front() == ' ') part.erase(part.begin());
    while (!part.empty() && part.back() == ' ') part.pop_back();
    if (!part.empty()) out.push_back(part);
    if (semi == std::string::npos) break;
    start = semi + 1;
  }
  return out;
}

// Byte offset of a field in the record buffer.
std::size_t offsetOf(const engine::Field& field) {
  // This works only because raw() views bytes inside the table's record buffer; setFieldNumber
  // uses the offset to copy a field's old bytes back.
  return static_cast<std::size_t>(field.raw().data() - reinterpret_cast<const char*>(field.table().recordBuffer()));
}

// The next key after every key beginning with `bound` (ascending order), or
// empty when there is none.
std::string successorOf(std::string bound) {
  // Trailing 0xFF bytes cannot be incremented, so they are dropped and the byte before them is
  // raised: "AB\xFF" becomes "AC". A bound made only of 0xFF bytes gives an empty string, and
  // positionLast then goes to the bottom.
  while (!bound.empty()) {
    auto& last = reinterpret_cast<unsigned char&>(bound.back());
    if (last != 0xFF) {
      ++last;
      return bound;
    }
    bound.pop_back();
  }
  return bound;
}

// The greatest full-length key before every key beginning with `bound`, or
// empty when there is none.
std::string predecessorOf(std::string bound, std::size_t keyLength) {
  // Trailing zero bytes are dropped, the last nonzero byte is lowered, and the key is padded to
  // full length with 0xFF. With keyLength 4, "AB" becomes "AA\xFF\xFF". This is the "after" key
  // that positionLast seeks for a descending tag.
  while (!bound.empty()) {
    auto& last = reinterpret_cast<unsigned char&>(bound.back());
    if (last != 0x00) {
      --last;
      bound.resize(keyLength, '\xFF');
      return bound;
    }
    bound.pop_back();
  }
  return bound;
}

}  // namespace

// Construction only stores names; nothing touches the engine until open().
TableCursor::TableCursor(Database& database, std::string tableName, std::string indexTag)
    : m_database(database), m_tableName(std::move(tableName)), m_indexTag(std::move(indexTag)) {}

// close() runs while the master and detail links still exist, so its detail sync sees a closed
// master and empties those views. The links are then cut both ways so no cursor keeps a pointer to
// this one.
TableCursor::~TableCursor() {
  close();
  if (m_master != nullptr) std::erase(m_master->m_details, this);
  for (TableCursor* d : m_details) d->m_master = nullptr;
}

std::string TableCursor::name() const {
  // An explicit name wins. Otherwise the table name is stripped of directory and extension and
  // upper-cased: "data/cust.dbf" gives "CUST". Only '/' counts as a separator.
  if (!m_name.empty()) return m_name;
  std::string base = m_tableName;
  auto slash = base.find_last_of('/');
  if (slash != std::string::npos) base = base.substr(slash + 1);
  auto dot = base.find_last_of('.');
  if (dot != std::string::npos) base = base.substr(0, dot);
  return upperAscii(base);
}

void TableCursor::setTableName(std::string tableName) {
  // The table name can change only while closed, because open() is the only place that reads it.
  if (isOpen()) fail("set table name", "the table is open");
  m_tableName = std::move(tableName);
}

void TableCursor::setIndexTag(std::string tag) {
  // The tag is stored even while closed, so open() selects it later.
  m_indexTag = std::move(tag);
  if (!isOpen()) return;
  // When open, a pending edit is posted or cancelled first. A detail then rebuilds its master
  // range with the new tag's layout. Otherwise a range built from the old tag's key bytes is
  // cancelled, which moves to the first record.
  checkBrowseMode();
  selectTag();
  if (m_master != nullptr) {
    syncToMaster();
  } else if (m_hasRange) {
    cancelRange();
  }
}

void TableCursor::setOptions(const TableOptions& options) {
  // Options are read by open(), selectTag() and the view checks; they can only change while
  // closed.
  if (isOpen()) fail("set options", "the table is open");
  m_options = options;
}

engine::Table& TableCursor::table() const {
  // Callers get NotOpen instead of a null dereference.
  requireOpen();
  return *m_table;
}

// ---------------------------------------------------------------- checks

[[noreturn]] void TableCursor::fail(const std::string& what, const std::string& message) const {
  // Declared [[noreturn]], so checks such as requireBrowse need no code after the call. Every
  // state misuse becomes a WrongState error naming the cursor.
  throw DataError(DataErrorKind::WrongState, name() + ": cannot " + what + ": " + message);
}

void TableCursor::check(const char* what, const engine::Status& status) const {
  // A locked status becomes a Locked error and anything else becomes an Engine error, each
  // prefixed with the cursor name and the action.
  if (status.ok()) return;
  throw DataError(status.isLocked() ? DataErrorKind::Locked : DataErrorKind::Engine,
                  name() + ": " + what + ": " + status.message());
}

void TableCursor::requireOpen() const {
  if (m_table == nullptr) throw DataError(DataErrorKind::NotOpen, name() + ": the table is not open");
}

void TableCursor::requireBrowse() const {
  requireOpen();
  // requireOpen has already passed, so any state other than Browse here is Edit or Insert.
  if (m_state != CursorState::Browse) fail("do this", "a record is being edited");
}

void TableCursor::requireEditing() const {
  requireOpen();
  if (m_state != CursorState::Edit && m_state != CursorState::Insert)
    fail("change a field", "the table is not in edit or insert mode");
}

void TableCursor::checkBrowseMode() {
  requireOpen();
  // Navigation commits implicitly: if the buffer differs from the edit image it is posted,
  // otherwise cancelled. A failing post throws and leaves the cursor in its edit state.
  if (m_state == CursorState::Edit || m_state == CursorState::Insert) {
    if (isModified())
      post();
    else
      cancel();
  }
}

// ---------------------------------------------------------------- open / close

void TableCursor::open() {
  // Opening an open cursor does nothing.
  if (isOpen()) return;
  if (m_tableName.empty()) fail("open", "no table name");
  engine::Engine& e = m_database.engine();
  // The engine-wide autoOpen setting is switched to this cursor's option only for openTable and
  // restored before the result is checked, so a failed open leaves it as it was.
  const bool savedAutoOpen = e.settings().autoOpen;
  e.settings().autoOpen = m_options.useProductionIndex;
  auto opened = e.openTable(m_database.tablePath(m_tableName));
  e.settings().autoOpen = savedAutoOpen;
  if (!opened.ok())
    throw DataError(opened.status().isLocked() ? DataErrorKind::Locked : DataErrorKind::Engine,
                    name() + ": cannot open: " + opened.status().message());
  m_table = *opened;
  // Text is encoded and decoded in the table's own code page from here on.
  m_codec = TextCodec(m_table->codePage());
  // If the tag is missing, the table is closed and forgotten and m_table is reset, so the cursor
  // stays Closed and checkInvariants holds.
  try {
    selectTag();
  } catch (...) {
    (void)m_table->close();
    e.forget(m_table);
    m_table = nullptr;
    throw;
  }
  // A fresh open starts with no range. A detail then builds its range from its master; any other
  // cursor goes to the first visible record.
  m_state = CursorState::Browse;
  m_hasRange = false;
  m_emptyRange = false;
  if (m_master != nullptr) {
    syncToMaster();
  } else {
    first();
  }
}

void TableCursor::close() {
  if (m_table == nullptr) return;
  // Pending edits are cancelled, never posted, on close; any lock held since edit() is released
  // before the table closes.
  if (m_state == CursorState::Edit || m_state == CursorState::Insert) cancel();
  unlockHeld();
  (void)m_table->close();
  m_database.engine().forget(m_table);
  m_table = nullptr;
  m_tag = nullptr;
  m_state = CursorState::Closed;
  m_place = Place::Empty;
  m_lastPosition = 0;
  m_readImage.clear();
  m_editImage.clear();
  // With m_table null, each detail now sees a master without a record and becomes empty.
  for (TableCursor* d : m_details) d->syncToMaster();
}

void TableCursor::selectTag() {
  // An empty tag means natural record order: no tag and a default key layout. findKey, findNearest
  // and setRange refuse to run in this case.
  if (m_indexTag.empty()) {
    m_table->select(nullptr);
    m_tag = nullptr;
    m_layout = KeyLayout();
    return;
  }
  // Looking up an unknown tag can set the engine's error code; it is put back so the failure is
  // reported only through the DataError.
  const int savedError = m_database.engine().errorCode();
  engine::Tag* tag = m_table->tag(m_indexTag);
  if (tag == nullptr) {
    m_database.engine().setErrorCode(savedError);
    throw DataError(DataErrorKind::Engine, name() + ": the table has no index tag " + m_indexTag);
  }
  m_table->select(tag);
  m_tag = tag;
  // The key layout splits the tag's key into field segments. keySegment, prefix building, locate
  // and linkFields all depend on it.
  m_layout = KeyLayout::of(*m_table, *tag, m_options.recogniseTagExpressions);
}

// ---------------------------------------------------------------- view

std::string TableCursor::currentKey() const { return m_tag != nullptr ? m_tag->currentKey() : std::string(); }

int TableCursor::rangeSide() const {
  // Returns -1 before the range, 0 inside it and 1 after it. No range counts as inside; an empty
  // range counts as after everything.
  if (!m_hasRange) return 0;
  if (m_emptyRange) return 1;
  const std::string key = currentKey();
  const int direction = m_tag->descending() ? -1 : 1;
  auto compare = [&](const std::string& bound) {
    // Only the shorter length is compared, so a bound works as a prefix: start "AB" and key "ABX"
    // compare equal, and the key is in range. The sign is flipped for a descending tag.
    const std::size_t n = std::min(bound.size(), key.size());
    int c = std::memcmp(key.data(), bound.data(), n);
    return direction * (c < 0 ? -1 : c > 0 ? 1 : 0);
  };
  if (compare(m_rangeStart) < 0) return -1;
  return compare(m_rangeEnd) > 0 ? 1 : 0;
}

// Deleted records are invisible unless showDeleted is set.
bool TableCursor::hidden() const { return !m_options.showDeleted && m_table->deleted(); }

bool TableCursor::inView() const { return !m_table->eof() && keyInRange() && !hidden(); }

bool TableCursor::positionFirst() {
  // An empty range, such as a detail whose master has no record, has no first record; the table is
  // not moved.
  if (m_hasRange && m_emptyRange) return false;
  if (m_hasRange) {
    // In a range the search starts at the start prefix. Hidden records are then skipped forward,
    // and the result says whether the landing record is still in range.
    auto found = m_table->seek(m_rangeStart);
    check("seek", found.status());
    if (*found == engine::SeekOutcome::EndOfFile) return false;
  } else {
    check("go to the first record", m_table->top());
  }
  while (!m_table->eof() && hidden()) {
    auto moved = m_table->skip(1);
    check("skip", moved.status());
  }
  return !m_table->eof() && keyInRange();
}

bool TableCursor::positionLast() {
  if (m_hasRange && m_emptyRange) return false;
  if (m_hasRange) {
    // To find the last record in the range, the code seeks the first key past the end bound and
    // steps back one. Ascending: end "AB" seeks "AC". Descending: the predecessor padded to full
    // key length.
    const std::string after = m_tag->descending()
                                  ? predecessorOf(m_rangeEnd, static_cast<std::size_t>(m_tag->keyLength()))
                                  : successorOf(m_rangeEnd);
    // With no key past the bound, or a seek that runs to end of file, the last record of the range
    // is the bottom of the table.
    bool atBottom = after.empty();
    if (!atBottom) {
      auto found = m_table->seek(after);
      check("seek", found.status());
      atBottom = *found == engine::SeekOutcome::EndOfFile;
    }
    if (atBottom) {
      check("go to the last record", m_table->bottom());
    } else {
      auto moved = m_table->skip(-1);
      check("skip", moved.status());
      // Stepping back hit the beginning of the file, so no record sits at or before the end bound.
      if (*moved == engine::SkipOutcome::BeginningOfFile) return false;
    }
  } else {
    check("go to the last record", m_table->bottom());
  }
  while (!m_table->eof() && hidden()) {
    auto moved = m_table->skip(-1);
    check("skip", moved.status());
    // At the beginning of the file the skip loop cannot go further, so the record found there
    // decides on its own.
    if (*moved == engine::SkipOutcome::BeginningOfFile) return !hidden() && keyInRange();
  }
  return !m_table->eof() && keyInRange();
}

bool TableCursor::stepInView(Direction direction) {
  // The starting record is saved so a step that leaves the view can undo itself.
  const std::uint32_t saved = m_table->recordNumber();
  for (;;) {
    auto moved = m_table->skip(direction == Direction::Forward ? 1 : -1);
    check("skip", moved.status());
    const bool atEnd = *moved != engine::SkipOutcome::Moved;
    // Hidden records are passed over, and the loop keeps stepping in the same direction.
    if (!atEnd && hidden()) continue;
    // At a file end or outside the range, the table goes back to where it was. The cursor stays on
    // its last visible record and the caller sees false.
    if (atEnd || !keyInRange()) {
      check("go back", m_table->go(saved));
      return false;
    }
    return true;
  }
}

void TableCursor::becomeEmpty() {
  // An empty view is marked by standing at EOF with Place::Empty; isEmpty and the invariant check
  // rely on this pair.
  check("go to the end", m_table->goEof());
  m_place = Place::Empty;
}

void TableCursor::restoreOrBecomeEmpty(std::uint32_t saved) {
  // A saved number of 0 means the view was empty before, so it becomes empty again instead of
  // going to record 0.
  if (saved != 0)
    check("go back", m_table->go(saved));
  else
    becomeEmpty();
}

void TableCursor::reachedEnd() {
  // Hitting the end when already at the start (or at both ends) means a single-record view, so the
  // place becomes AtBothEnds.
  m_place = m_place == Place::AtStart || m_place == Place::AtBothEnds ? Place::AtBothEnds : Place::AtEnd;
}

void TableCursor::reachedStart() {
  // The mirror of reachedEnd: hitting the start after the end gives AtBothEnds.
  m_place = m_place == Place::AtEnd || m_place == Place::AtBothEnds ? Place::AtBothEnds : Place::AtStart;
}

void TableCursor::captureReadImage() {
  const auto* bytes = m_table->recordBuffer();
  // The read image is what the user last saw. deleteRecord compares against it to detect changes
  // made by others since.
  m_readImage.assign(bytes, bytes + m_table->recordLength());
}

void TableCursor::afterMove() {
  // The order matters: the image is taken and invariants are checked before the details resync.
  // The scroll callback runs last, so it sees details already following the new record.
  captureReadImage();
  checkInvariants();
  for (TableCursor* d : m_details) d->syncToMaster();
  if (m_afterScroll) m_afterScroll(*this);
}

// ---------------------------------------------------------------- positioning

void TableCursor::first() {
  // An empty view is not an error: the cursor becomes empty and afterMove still informs details
  // and the callback.
  checkBrowseMode();
  if (positionFirst()) {
    m_place = Place::AtStart;
  } else {
    becomeEmpty();
  }
  afterMove();
}

void TableCursor::last() {
  checkBrowseMode();
  if (positionLast()) {
    m_place = Place::AtEnd;
  } else {
    becomeEmpty();
  }
  afterMove();
}

int TableCursor::moveBy(int rows) {
  // Moves one record at a time and stops at the first step that fails. It returns the signed count
  // actually moved: asking for 5 with 2 records left gives 2. Zero rows moves nothing.
  int moved = 0;
  if (rows > 0) {
    while (moved < rows && next()) ++moved;
    return moved;
  }
  while (moved < -rows && prior()) ++moved;
  return -moved;
}

bool TableCursor::next() {
  checkBrowseMode();
  // When eof() is already true, nothing moves.
  if (eof()) return false;
  // A failed step leaves the record unchanged, so only the place is updated. Details and the
  // callback are not notified, but the read image is refreshed.
  if (!stepInView(Direction::Forward)) {
    reachedEnd();
    captureReadImage();
    return false;
  }
  m_place = Place::Inside;
  afterMove();
  return true;
}

bool TableCursor::prior() {
  checkBrowseMode();
  if (bof()) return false;
  if (!stepInView(Direction::Backward)) {
    reachedStart();
    captureReadImage();
    return false;
  }
  m_place = Place::Inside;
  afterMove();
  return true;
}

std::uint32_t TableCursor::recordNumber() const {
  // Returns 0 when there is no current record: closed, empty, or while a new record is being
  // inserted.
  if (m_table == nullptr || isEmpty() || m_state == CursorState::Insert) return 0;
  return m_table->recordNumber();
}

std::uint32_t TableCursor::recordCount() const { return table().recordCount(); }

bool TableCursor::goToRecord(std::uint32_t recordNumber) {
  checkBrowseMode();
  // The current record is saved so a failed jump can come back; record 0 is refused outright.
  const std::uint32_t saved = isEmpty() ? 0 : m_table->recordNumber();
  if (recordNumber == 0 || !m_table->go(recordNumber).ok()) {
    restoreOrBecomeEmpty(saved);
    return false;
  }
  m_place = Place::Inside;
  afterMove();
  return true;
}

void TableCursor::refresh() {
  checkBrowseMode();
  // An empty view is retried from the start, in case records have appeared since.
  if (isEmpty()) {
    first();
    return;
  }
  // Rereads the current record, picking up changes or deletions made by other stations.
  check("reread", m_table->refreshRecord());
  // The record left the view (deleted or rekeyed elsewhere): on to the next.
  if (!inView()) moveOnToNextInView();
  afterMove();
}

void TableCursor::moveOnToNextInView() {
  bool found = false;
  // Walks forward to the next visible record in range. Hitting a file end or leaving the range
  // stops the walk; hidden records are skipped.
  while (!found) {
    auto moved = m_table->skip(1);
    check("skip", moved.status());
    if (*moved != engine::SkipOutcome::Moved) break;
    if (hidden()) continue;
    if (!keyInRange()) break;
    found = true;
  }
  // Failing a next record, it falls back to the last record in the view, and failing that the view
  // becomes empty.
  if (found) {
    m_place = Place::Inside;
  } else if (positionLast()) {
    m_place = Place::AtEnd;
  } else {
    becomeEmpty();
  }
}

// ---------------------------------------------------------------- place in the view

double TableCursor::enginePosition() const {
  // The engine's own estimate of the position as a fraction; failures become DataErrors.
  auto position = m_table->position();
  check("estimate the position", position.status());
  return *position;
}

double TableCursor::position() {
  // Closed or empty gives 0.
  if (m_table == nullptr || isEmpty()) return 0;
  const bool ranged = m_hasRange && !m_emptyRange;
  // While inserting, or editing inside a range, the last Browse value is returned. Measuring the
  // range ends would move the table while a buffer is pending.
  if (m_state == CursorState::Insert || (m_state == CursorState::Edit && ranged)) return m_lastPosition;
  double here = enginePosition();
  if (ranged) {
    // The view's ends in the engine's terms. In Browse nothing is pending,
    // so visiting them writes nothing; the read image stays as the user saw it.
    const std::uint32_t saved = m_table->recordNumber();
    double start = here;
    double end = here;
    if (positionFirst()) start = enginePosition();
    if (positionLast()) end = enginePosition();
    check("go back", m_table->go(saved));
    // The engine fraction is rescaled to the view's ends: start 0.2, end 0.6 and here 0.5 give
    // 0.75. A single-record view, where end equals start, gives 0.
    here = end > start ? std::clamp((here - start) / (end - start), 0.0, 1.0) : 0.0;
  }
  // Only Browse results are remembered for the Edit and Insert cases above.
  if (m_state == CursorState::Browse) m_lastPosition = here;
  return here;
}

void TableCursor::setPosition(double fraction) {
  // NaN is rejected before any state changes; other values are clamped to 0..1.
  if (std::isnan(fraction)) throw DataError(DataErrorKind::InvalidValue, name() + ": a position must be a number");
  checkBrowseMode();
  if (isEmpty()) return;
  fraction = std::clamp(fraction, 0.0, 1.0);
  if (m_hasRange && !m_emptyRange) {
    if (!positionFirst()) {
      becomeEmpty();  // other stations emptied the view meanwhile
      afterMove();
      return;
    }
    const double start = enginePosition();
    const double end = positionLast() ? enginePosition() : start;
    // The inverse of position(): 0.5 with view ends at 0.2 and 0.6 gives engine fraction 0.4.
    fraction = start + fraction * (end - start);
  }
  check("go to a position", m_table->positionAt(fraction));
  // The engine may land on a hidden record or outside the range, so the landing spot is corrected.
  if (settleInView()) {
    m_place = Place::Inside;
  } else {
    becomeEmpty();
  }
  afterMove();
}

bool TableCursor::settleInView() {
  // A landing at EOF means the order has no record at that fraction; the last visible record is
  // used instead.
  if (m_table->eof()) return positionLast();  // the order emptied meanwhile
  const std::uint32_t landed = m_table->recordNumber();
  for (;;) {
    // First searches forward from the landing record, stopping once past the range or at the file
    // end.
    const int side = rangeSide();
    if (side > 0) break;
    if (side == 0 && !hidden()) return true;
    auto moved = m_table->skip(1);
    check("skip", moved.status());
    if (*moved != engine::SkipOutcome::Moved) break;
  }
  // No luck forward, so it returns to the landing record and searches backward, stopping once
  // before the range or at the file start.
  check("go back", m_table->go(landed));
  for (;;) {
    const int side = rangeSide();
    if (side < 0) return false;
    if (side == 0 && !hidden()) return true;
    auto moved = m_table->skip(-1);
    check("skip", moved.status());
    if (*moved != engine::SkipOutcome::Moved) return false;
  }
}

// ---------------------------------------------------------------- keys

std::string TableCursor::keySegment(std::size_t segment, const QString& text) const {
  // Trimmed text encoded in the table's code page. It gives an empty string when a character
  // cannot be encoded or the bytes exceed the segment width; otherwise it pads with spaces: width
  // 5 and "ab" give "ab" plus three spaces. An index past the layout leaves the bytes unpadded.
  std::optional<std::string> bytes = m_codec.encode(text.trimmed());
  if (!bytes) return {};
  const auto& segments = m_layout.segments();
  if (segment < segments.size()) {
    const auto width = static_cast<std::size_t>(segments[segment].width);
    if (bytes->size() > width) return {};
    bytes->resize(width, ' ');
  }
  return *bytes;
}

bool TableCursor::findKey(const std::vector<std::string>& values) {
  checkBrowseMode();
  if (m_tag == nullptr) fail("find a key", "no index tag is selected");
  // The seek must report Found, and the current record is kept so a miss can restore it.
  const std::string key = m_layout.prefix(values, true);
  const std::uint32_t saved = isEmpty() ? 0 : m_table->recordNumber();
  auto found = m_table->seek(key);
  check("seek", found.status());
  bool ok = *found == engine::SeekOutcome::Found;
  // With a character key, hidden duplicates are skipped forward only while the key still begins
  // with the sought prefix.
  if (ok && m_tag->characterKey()) {
    while (ok && hidden()) {
      auto moved = m_table->skip(1);
      check("skip", moved.status());
      ok = *moved == engine::SkipOutcome::Moved && currentKey().compare(0, key.size(), key) == 0;
    }
  }
  // A hit outside the range, or still hidden, counts as a miss.
  ok = ok && keyInRange() && !hidden();
  if (!ok) {
    restoreOrBecomeEmpty(saved);
    return false;
  }
  m_place = Place::Inside;
  afterMove();
  return true;
}

void TableCursor::findNearest(const std::vector<std::string>& values) {
  checkBrowseMode();
  if (m_tag == nullptr) fail("find a key", "no index tag is selected");
  // Seeks the first key at or after the given values, and skips hidden records forward.
  const std::string key = m_layout.prefix(values, false);
  auto found = m_table->seek(key);
  check("seek", found.status());
  bool positioned = *found != engine::SeekOutcome::EndOfFile;
  while (positioned && hidden()) {
    auto moved = m_table->skip(1);
    check("skip", moved.status());
    positioned = *moved == engine::SkipOutcome::Moved;
  }
  // Where it lands decides the place. In range, it stays. Before the range start, it goes to the
  // range's first record. Otherwise (past the range or at end of file), it goes to the last
  // visible record, or the view becomes empty.
  if (positioned && keyInRange()) {
    m_place = Place::Inside;
  } else if (positioned && m_hasRange && !m_emptyRange &&
             std::memcmp(currentKey().data(), m_rangeStart.data(), std::min(m_rangeStart.size(), currentKey().size())) *
                     (m_tag->descending() ? -1 : 1) <
                 0) {
    // Before the range: its first record.
    if (positionFirst()) {
      m_place = Place::AtStart;
    } else {
      becomeEmpty();
    }
  } else if (positionLast()) {
    m_place = Place::AtEnd;
  } else {
    becomeEmpty();
  }
  afterMove();
}

void TableCursor::setRange(const std::vector<std::string>& start, const std::vector<std::string>& end) {
  checkBrowseMode();
  // Ranges compare key bytes as prefixes, so a character index tag is required.
  if (m_tag == nullptr || !m_tag->characterKey()) fail("set a range", "it needs a character index tag");
  // Both bounds are key prefixes built by the layout; rangeSide compares each only over its own
  // length.
  m_rangeStart = m_layout.prefix(start, false);
  m_rangeEnd = m_layout.prefix(end, false);
  m_hasRange = true;
  m_emptyRange = false;
  first();
}

void TableCursor::cancelRange() {
  // Clears the range even while closed; when open, moves to the first record of the whole order.
  m_hasRange = false;
  m_emptyRange = false;
  m_rangeStart.clear();
  m_rangeEnd.clear();
  if (isOpen()) first();
}

bool TableCursor::locate(const std::vector<std::string>& fields, const std::vector<std::string>& values,
                         LocateOptions options) {
  checkBrowseMode();
  // Each field needs exactly one value, and at least one field is required.
  if (fields.size() != values.size() || fields.empty()) fail("locate", "one value is needed for each field");
  std::vector<engine::Field*> targets;
  // Fields are resolved before moving, so an unknown name throws FieldNotFound with the cursor
  // still in place.
  for (const auto& f : fields) targets.push_back(&field(f));
  auto matches = [&]() {
    for (std::size_t i = 0; i < targets.size(); ++i) {
      // Trimmed raw bytes are compared. With partialKey only the wanted length counts, so "SM"
      // matches "SMITH"; a stored value shorter than the wanted one never matches.
      std::string_view have = trimRight(targets[i]->raw());
      std::string_view want = trimRight(values[i]);
      if (options.partialKey) {
        if (have.size() < want.size()) return false;
        have = have.substr(0, want.size());
      }
      if (options.caseInsensitive ? !equalsNoCase(have, want) : have != want) return false;
    }
    return true;
  };
  const std::uint32_t saved = isEmpty() ? 0 : m_table->recordNumber();
  bool found = false;

  // The index is used only for a case-sensitive search whose fields are the tag's leading
  // segments, in order (names compared ignoring case). Anything else scans the whole view.
  bool useTag = m_tag != nullptr && !options.caseInsensitive && m_layout.segments().size() >= fields.size();
  for (std::size_t i = 0; useTag && i < fields.size(); ++i)
    useTag = equalsNoCase(m_layout.segments()[i].fieldName, fields[i]);
  if (useTag) {
    // After the seek, the walk goes forward only while the key still starts with the sought
    // prefix, testing visibility, range and the full match at each record.
    const std::string key = m_layout.prefix(values, !options.partialKey);
    auto seek = m_table->seek(key);
    check("seek", seek.status());
    bool positioned = *seek == engine::SeekOutcome::Found;
    while (positioned && !found) {
      if (!hidden() && keyInRange() && matches()) {
        found = true;
        break;
      }
      auto moved = m_table->skip(1);
      check("skip", moved.status());
      positioned = *moved == engine::SkipOutcome::Moved && currentKey().compare(0, key.size(), key) == 0;
    }
  } else if (positionFirst()) {
    // The scan starts at the view's first record and steps through visible records until one
    // matches.
    found = matches();
    while (!found && stepInView(Direction::Forward)) found = matches();
  }
  if (!found) {
    restoreOrBecomeEmpty(saved);
    return false;
  }
  m_place = Place::Inside;
  afterMove();
  return true;
}

// ---------------------------------------------------------------- master-detail

void TableCursor::setMasterSource(TableCursor* master, std::string masterFields) {
  // The cursor leaves its old master's detail list before joining a new one, so it is never listed
  // twice.
  if (m_master != nullptr) std::erase(m_master->m_details, this);
  m_master = master;
  m_masterFields = splitFieldList(masterFields);
  // Clearing the master drops the range it imposed and shows the whole order.
  if (master == nullptr) {
    m_hasRange = m_emptyRange = false;
    if (isOpen()) first();
    return;
  }
  master->m_details.push_back(this);
  if (isOpen()) syncToMaster();
}

// The first N key fields of this cursor's tag, where N is the number of master fields; append
// copies master values into them pairwise.
std::vector<std::string> TableCursor::linkFields() const { return m_layout.leadingFields(m_masterFields.size()); }

void TableCursor::syncToMaster() {
  if (!isOpen() || m_master == nullptr) return;
  checkBrowseMode();
  m_hasRange = true;
  // The master has no usable record when it is closed, empty or inserting. Then, or when this
  // cursor has no tag, the range is empty and the view becomes empty.
  const bool masterHasRecord = m_master->isOpen() && !m_master->isEmpty() && m_master->m_state != CursorState::Insert;
  m_emptyRange = !masterHasRecord || m_tag == nullptr;
  if (!m_emptyRange) {
    std::vector<std::string> values;
    for (const auto& f : m_masterFields) values.push_back(m_master->fieldRaw(f));
    // Both bounds are the same prefix built from the master's raw field bytes, so only records
    // whose key begins with it are shown.
    m_rangeStart = m_rangeEnd = m_layout.prefix(values, true);
  }
  first();
}

// ---------------------------------------------------------------- bookmarks

Bookmark TableCursor::bookmark() const {
  // A bookmark holds the record number and the key at that moment; there is none while empty or
  // inserting.
  if (m_table == nullptr || isEmpty() || m_state == CursorState::Insert) return {};
  return {m_table->recordNumber(), currentKey()};
}

BookmarkOutcome TableCursor::goToBookmark(const Bookmark& bookmark) {
  checkBrowseMode();
  // A record number beyond the table's count is reported Missing without moving.
  if (!bookmark.isSet() || bookmark.recordNumber > m_table->recordCount()) return BookmarkOutcome::Missing;
  const std::uint32_t saved = isEmpty() ? 0 : m_table->recordNumber();
  if (!m_table->go(bookmark.recordNumber).ok()) {
    restoreOrBecomeEmpty(saved);
    return BookmarkOutcome::Missing;
  }
  // The cursor moves even when the record is now deleted or rekeyed; the outcome tells the caller
  // which, checking deletion first.
  m_place = Place::Inside;
  afterMove();
  if (m_table->deleted()) return BookmarkOutcome::Deleted;
  if (m_tag != nullptr && currentKey() != bookmark.key) return BookmarkOutcome::KeyChanged;
  return BookmarkOutcome::Same;
}

// ---------------------------------------------------------------- edits

bool TableCursor::isModified() const {
  // Compares the whole buffer with the snapshot taken when edit() or append() began.
  if (m_state != CursorState::Edit && m_state != CursorState::Insert) return false;
  return std::memcmp(m_table->recordBuffer(), m_editImage.data(), m_editImage.size()) != 0;
}

void TableCursor::append() {
  checkBrowseMode();
  // The record and place are remembered so cancel() or a failed post() can return to them.
  m_recordBeforeAppend = isEmpty() ? 0 : m_table->recordNumber();
  m_placeBeforeAppend = m_place;
  check("append", m_table->appendStart());
  m_table->blank();
  m_state = CursorState::Insert;
  // A new detail record gets its link fields from the master's current record.
  if (m_master != nullptr && m_master->isOpen() && !m_master->isEmpty()) {
    // A new detail record belongs to the master's current record.
    const std::vector<std::string> link = linkFields();
    for (std::size_t i = 0; i < link.size() && i < m_masterFields.size(); ++i)
      setFieldText(link[i], m_master->fieldRaw(m_masterFields[i]));
  }
  // The edit image is taken after the link fields are filled, so a new record with no user changes
  // counts as unmodified and is cancelled, not posted, by checkBrowseMode.
  const auto* bytes = m_table->recordBuffer();
  m_editImage.assign(bytes, bytes + m_table->recordLength());
  checkInvariants();
  // Details resync and see a master in Insert, so they become empty.
  for (TableCursor* d : m_details) d->syncToMaster();
}

void TableCursor::edit(EditLock lock) {
  requireBrowse();
  if (isEmpty()) throw DataError(DataErrorKind::NoCurrentRecord, name() + ": no current record to edit");
  // With FromEditToPost the record is locked now and reread under the lock. If it vanished or is
  // now hidden, the lock is released and the reread error or RecordChanged is thrown. Without it,
  // post() locks only for the write.
  if (lock == EditLock::FromEditToPost) {
    const std::uint32_t record = m_table->recordNumber();
    check("lock the record", m_table->lockRecord(record));
    m_holdsLock = true;
    engine::Status reread = m_table->refreshRecord();
    if (!reread.ok() || m_table->eof() || hidden()) {
      unlockHeld();
      check("reread", reread);
      throw DataError(DataErrorKind::RecordChanged,
                      name() + ": record " + std::to_string(record) + " was deleted by another user");
    }
    captureReadImage();
  }
  // This image is the baseline both for isModified and for post()'s check against changes by
  // others.
  const auto* bytes = m_table->recordBuffer();
  m_editImage.assign(bytes, bytes + m_table->recordLength());
  m_state = CursorState::Edit;
  checkInvariants();
}

void TableCursor::unlockHeld() {
  // The flag is cleared before unlocking, so a second call does nothing.
  if (!m_holdsLock) return;
  m_holdsLock = false;
  if (m_table != nullptr) m_table->unlock();
}

void TableCursor::post() {
  requireOpen();
  if (m_state == CursorState::Browse) return;
  if (m_state == CursorState::Insert) {
    engine::Status st = m_table->append();
    // A failed append returns to Browse, drops the new buffer, goes back to the previous record
    // (or becomes empty), and then throws the engine error.
    if (!st.ok()) {
      m_state = CursorState::Browse;
      (void)m_table->refreshRecord();  // see cancel(): never move with the new record's buffer
      if (m_recordBeforeAppend != 0)
        (void)m_table->go(m_recordBeforeAppend);
      else
        becomeEmpty();
      check("append", st);
    }
    m_state = CursorState::Browse;
    m_place = Place::Inside;
    captureReadImage();
    for (TableCursor* d : m_details) d->syncToMaster();
    return;
  }
  // Edit.
  const std::uint32_t record = m_table->recordNumber();
  const std::size_t length = static_cast<std::size_t>(m_table->recordLength());
  const std::vector<std::uint8_t> mine(m_table->recordBuffer(), m_table->recordBuffer() + length);
  // An edit with no changes only releases any held lock; nothing is written.
  if (mine == m_editImage) {
    unlockHeld();
    m_state = CursorState::Browse;
    return;
  }
  // An optimistic edit holds no lock yet, so it locks only for the reread and the write.
  const bool tookLock = !m_holdsLock;
  if (tookLock) check("lock the record", m_table->lockRecord(record));
  auto putBackMine = [&]() {
    // The lock goes first: releasing it would write a changed buffer.
    if (tookLock)
      m_table->unlock();
    else
      unlockHeld();
    // After a failed post, the user's bytes go back into the buffer so the edit is not lost; the
    // state stays Edit.
    std::memcpy(m_table->mutableRecordBuffer(), mine.data(), length);
  };
  engine::Status reread = m_table->refreshRecord();
  if (!reread.ok()) {
    putBackMine();
    check("reread", reread);
  }
  // The record reread under the lock must match the edit image byte for byte. Any difference means
  // another user changed it, and the post fails with RecordChanged.
  if (std::memcmp(m_table->recordBuffer(), m_editImage.data(), length) != 0) {
    putBackMine();
    throw DataError(DataErrorKind::RecordChanged,
                    name() + ": record " + std::to_string(record) + " was changed by another user since it was read");
  }
  // The user's bytes are laid over the freshly read buffer before writing.
  std::memcpy(m_table->mutableRecordBuffer(), mine.data(), length);
  engine::Status written = m_table->write();
  if (!written.ok()) {
    (void)m_table->refreshRecord();
    putBackMine();
    check("write", written);
  }
  if (tookLock)
    m_table->unlock();
  else
    unlockHeld();
  m_state = CursorState::Browse;
  captureReadImage();
  checkInvariants();
  for (TableCursor* d : m_details) d->syncToMaster();
}

void TableCursor::cancel() {
  requireOpen();
  if (m_state == CursorState::Edit) {
    // Rereading discards the edited buffer. The state becomes Browse before the status is checked,
    // so a failed reread still leaves the cursor browsing.
    engine::Status st = m_table->refreshRecord();
    unlockHeld();
    m_state = CursorState::Browse;
    check("reread", st);
    // The record was deleted from under the edit, so the view becomes empty.
    if (m_table->eof()) becomeEmpty();
    captureReadImage();
  } else if (m_state == CursorState::Insert) {
    m_state = CursorState::Browse;
    // Drop the unfinished append first: a move with the new record's buffer
    // still marked changed would write it over the record the table stood on.
    (void)m_table->refreshRecord();
    // Returns to the record and place saved by append(); with none saved, it goes to the first
    // visible record or becomes empty.
    if (m_recordBeforeAppend != 0) {
      check("go back", m_table->go(m_recordBeforeAppend));
      m_place = m_placeBeforeAppend;
    } else if (positionFirst()) {
      m_place = Place::AtStart;
    } else {
      becomeEmpty();
    }
    captureReadImage();
    for (TableCursor* d : m_details) d->syncToMaster();
  }
}

void TableCursor::deleteRecord() {
  requireOpen();
  // Deleting a new, unsaved record only cancels the insert.
  if (m_state == CursorState::Insert) {
    cancel();
    return;
  }
  if (m_state == CursorState::Edit) cancel();
  if (isEmpty()) throw DataError(DataErrorKind::NoCurrentRecord, name() + ": no current record to delete");
  const std::uint32_t record = m_table->recordNumber();
  check("lock the record", m_table->lockRecord(record));
  engine::Status reread = m_table->refreshRecord();
  // The record is reread under a lock and compared with the read image; any change since it was
  // last shown aborts the delete.
  const bool changed = reread.ok() && std::memcmp(m_table->recordBuffer(), m_readImage.data(), m_readImage.size()) != 0;
  if (!reread.ok() || changed) {
    // The lock is released and the image refreshed before throwing, so a retry compares against
    // current data.
    m_table->unlock();
    captureReadImage();
    check("reread", reread);
    throw DataError(DataErrorKind::RecordChanged,
                    name() + ": record " + std::to_string(record) + " was changed by another user since it was read");
  }
  m_table->markDeleted();
  engine::Status written = m_table->write();
  // On a failed write the buffer is reread to drop the deletion mark. The lock is released before
  // the error is thrown.
  if (!written.ok()) (void)m_table->refreshRecord();
  m_table->unlock();
  check("delete", written);
  // If deleted records are hidden, the cursor moves on to the next visible record.
  if (hidden()) moveOnToNextInView();
  afterMove();
}

// ---------------------------------------------------------------- fields

int TableCursor::fieldCount() const { return table().fieldCount(); }

engine::Field& TableCursor::field(std::string_view name) const {
  // A field number of 0 means no such field; the error carries the name asked for.
  const int number = table().fieldNumber(name);
  if (number == 0)
    throw DataError(DataErrorKind::FieldNotFound, this->name() + ": no field named " + std::string(name),
                    std::string(name));
  return *m_table->field(number);
}

// Raw keeps padding, fieldText trims trailing spaces and NULs, and fieldString also decodes from
// the code page.
std::string TableCursor::fieldRaw(std::string_view name) const { return std::string(field(name).raw()); }

std::string TableCursor::fieldText(std::string_view name) const { return std::string(trimRight(field(name).raw())); }

QString TableCursor::fieldString(std::string_view name) const { return m_codec.decode(trimRight(field(name).raw())); }

double TableCursor::fieldNumber(std::string_view name) const { return field(name).asDouble(); }

bool TableCursor::isFieldNull(std::string_view name) const {
  const engine::Field& f = field(name);
  std::string_view raw = f.raw();
  // A blank value counts as null for character, numeric, float, date and logical fields; any other
  // type is never null.
  if (f.type() == 'C' || f.type() == 'N' || f.type() == 'F' || f.type() == 'D' || f.type() == 'L') {
    if (trimRight(raw).empty()) return true;
  }
  // With invalidDatesAsNull, a non-blank date that fails validation also counts as null.
  if (f.type() == 'D' && m_options.invalidDatesAsNull) return !engine::date::isValid(raw);
  return false;
}

void TableCursor::setFieldText(std::string_view name, std::string_view bytes) {
  requireEditing();
  engine::Field& f = field(name);
  switch (f.type()) {
    case 'C':
      // The width check ignores trailing spaces and NULs, so "AB" plus padding fits a width-2
      // field.
      if (trimRight(bytes).size() > static_cast<std::size_t>(f.width()))
        throw DataError(DataErrorKind::FieldTooLong,
                        this->name() + ": field " + f.name() + " holds " + std::to_string(f.width()) +
                            " bytes; the value has " + std::to_string(trimRight(bytes).size()),
                        f.name());
      check("assign", f.assign(trimRight(bytes)));
      return;
    case 'N':
    case 'F': {
      // Blank text clears a numeric field instead of failing to parse.
      if (trimRight(bytes).empty()) {
        check("assign", f.assign(""));
        return;
      }
      std::string text(bytes);
      char* end = nullptr;
      double value = std::strtod(text.c_str(), &end);
      std::string_view rest = trimRight(std::string_view(end));
      // Only trailing spaces or NULs may follow the number: "12.5 " parses, but "12x" and "x" fail
      // with InvalidValue.
      if (end == text.c_str() || !rest.empty())
        throw DataError(DataErrorKind::InvalidValue,
                        this->name() + ": \"" + text + "\" is not a number for field " + f.name(), f.name());
      // The number goes through setFieldNumber so its width check applies.
      setFieldNumber(name, value);
      return;
    }
    case 'D': {
      // The engine validates the date; its rejection becomes InvalidValue for this field.
      engine::Status st = f.assign(bytes);
      if (!st.ok()) throw DataError(DataErrorKind::InvalidValue, this->name() + ": " + st.message(), f.name());
      return;
    }
    default:
      check("assign", f.assign(bytes));
  }
}

void TableCursor::setFieldString(std::string_view name, const QString& text) {
  requireEditing();
  engine::Field& f = field(name);
  QString bad;
  // Text the code page cannot hold throws NotInCodePage naming the offending character; no bytes
  // are assigned.
  auto bytes = m_codec.encode(text, &bad);
  if (!bytes)
    throw DataError(DataErrorKind::NotInCodePage,
                    this->name() + ": field " + f.name() + ": the character " + bad.toStdString() +
                        " has no form in code page " + std::to_string(m_codec.codePage()),
                    f.name());
  setFieldText(name, *bytes);
}

void TableCursor::setFieldNumber(std::string_view name, double value) {
  requireEditing();
  engine::Field& f = field(name);
  // The old bytes are kept so an overflow can be undone.
  const std::string before(f.raw());
  check("assign", f.assignDouble(value));
  // A '*' in the written bytes of a numeric or float field is taken as the value not fitting. The
  // old bytes are copied back at the field's offset, and NumberTooWide is thrown.
  if ((f.type() == 'N' || f.type() == 'F') && f.raw().find('*') != std::string_view::npos) {
    std::memcpy(m_table->mutableRecordBuffer() + offsetOf(f), before.data(), before.size());
    throw DataError(DataErrorKind::NumberTooWide,
                    this->name() + ": " + std::to_string(value) + " does not fit field " + f.name() + " (width " +
                        std::to_string(f.width()) + ")",
                    f.name());
  }
}

bool TableCursor::isCurrentRecordDeleted() {
  requireOpen();
  if (isEmpty()) return false;
  // In Browse the record is reread to see deletions by others. During an edit the buffer is left
  // alone so pending changes survive.
  if (m_state == CursorState::Browse) {
    check("reread", m_table->refreshRecord());
    if (m_table->eof()) return false;
    captureReadImage();
  }
  return m_table->deleted();
}

bool TableCursor::isRecordDeleted(std::uint32_t recordNumber) {
  requireBrowse();
  // Peeks at any record and comes back; a record that cannot be reached counts as not deleted.
  const std::uint32_t saved = isEmpty() ? 0 : m_table->recordNumber();
  bool deleted = false;
  if (m_table->go(recordNumber).ok()) deleted = m_table->deleted();
  restoreOrBecomeEmpty(saved);
  captureReadImage();
  return deleted;
}

void TableCursor::resynchronize(std::uint32_t recordNumber) {
  requireBrowse();
  // Unlike goToRecord, no range or visibility check is made. Failing the jump, it falls back to
  // the first visible record or an empty view, and the scroll callback is not called.
  if (recordNumber != 0 && m_table->go(recordNumber).ok()) {
    m_place = Place::Inside;
  } else if (positionFirst()) {
    m_place = Place::AtStart;
  } else {
    becomeEmpty();
  }
  captureReadImage();
  for (TableCursor* d : m_details) d->syncToMaster();
}

void TableCursor::checkInvariants() const {
#ifndef NDEBUG
  // Debug builds only: Closed exactly when no table; Insert exactly when the engine is appending;
  // a held lock only in Edit; Browse at EOF only when empty; and outside Browse and Insert, an
  // edit image as long as the record.
  assert((m_state == CursorState::Closed) == (m_table == nullptr));
  if (m_table == nullptr) return;

  assert((m_state == CursorState::Insert) == m_table->appending());
  assert(!m_holdsLock || m_state == CursorState::Edit);
  assert(m_state != CursorState::Browse || isEmpty() || !m_table->eof());
  assert(m_state == CursorState::Browse || m_state == CursorState::Insert ||
         m_editImage.size() == static_cast<std::size_t>(m_table->recordLength()));
#endif
}

}  // namespace backoffice::data
