// table_cursor.cpp: see dbtool/table_cursor.h.
#include "dbtool/table_cursor.h"

namespace dbtool {

// Moves to the first non-deleted record. If every record from the top onward is deleted, the skip
// reaches end of file and steps back one, so the cursor ends on the last record rather than at end
// of file. Example: with records 1 to 3 all deleted, it stops on record 3.
engine::Status TableCursor::topLive() {
  ENGINE_RETURN_IF_ERROR(m_table.top());
  while (!m_table.eof() && m_table.deleted()) {
    auto moved = m_table.skip(1);
    if (!moved.ok()) return moved.status();
    if (m_table.eof()) {
      auto back = m_table.skip(-1);
      return back.ok() ? engine::Status::success() : back.status();
    }
  }
  return engine::Status::success();
}

// When the backward steps reach the beginning, the cursor stays on the first record even if it is
// deleted.
engine::Status TableCursor::bottomLive() {
  ENGINE_RETURN_IF_ERROR(m_table.bottom());
  while (!m_table.eof() && m_table.deleted()) {
    auto moved = m_table.skip(-1);
    if (!moved.ok()) return moved.status();
    if (*moved == engine::SkipOutcome::BeginningOfFile) break;
  }
  return engine::Status::success();
}

// After the main skip, the cursor keeps stepping one record in the same direction while it lands
// on deleted records. It stops at end of file or when a step does not report Moved. Example:
// skipLive(2) landing on deleted record 5 moves on to 6.
engine::Status TableCursor::skipLive(long count) {
  if (count == 0) return engine::Status::success();
  auto moved = m_table.skip(count);
  if (!moved.ok()) return moved.status();
  const long step = count > 0 ? 1 : -1;
  while (*moved == engine::SkipOutcome::Moved && !m_table.eof() && m_table.deleted()) {
    moved = m_table.skip(step);
    if (!moved.ok()) return moved.status();
  }
  return engine::Status::success();
}

engine::Status TableCursor::skipDeletedForward() {
  while (!m_table.eof() && m_table.deleted()) {
    auto moved = m_table.skip(1);
    if (!moved.ok()) return moved.status();
  }
  return engine::Status::success();
}

// An engine "After" result stays PositionedAfter without checking the key. An exact or partial hit
// is Found only if the first live record's key starts with key.
engine::Result<SeekOutcome> TableCursor::seekPrefix(std::string_view key) {
  if (m_table.selected() == nullptr)
    return engine::Status::invalid(engine::kErrSeek, m_table.alias() + ": seek without a selected tag");
  auto sought = m_table.seek(key);
  if (!sought.ok()) return sought.status();
  if (*sought == engine::SeekOutcome::EndOfFile) return SeekOutcome::EndOfFile;
  ENGINE_RETURN_IF_ERROR(skipDeletedForward());
  if (m_table.eof()) return SeekOutcome::EndOfFile;
  if (*sought == engine::SeekOutcome::After) return SeekOutcome::PositionedAfter;
  return currentKeyStartsWith(key) ? SeekOutcome::Found : SeekOutcome::PositionedAfter;
}

// An empty prefix is true whenever a tag is selected and the table is not at end of file.
bool TableCursor::currentKeyStartsWith(std::string_view prefix) const {
  const engine::Tag* tag = m_table.selected();
  if (tag == nullptr || m_table.eof()) return false;
  const std::string key = tag->currentKeyText();
  return key.size() >= prefix.size() && key.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace dbtool
