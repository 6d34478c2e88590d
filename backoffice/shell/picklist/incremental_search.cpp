// incremental_search.cpp: the typed-prefix search of the pick list.
// Invariants: see incremental_search.h; the seek goes through the cursor's
// nearest-key search, so the tag decides order and collation.
#include "backoffice/shell/picklist/incremental_search.h"

#include <string>

#include "backoffice/data/table_cursor.h"

namespace backoffice::picklist {

IncrementalSearch::IncrementalSearch(data::TableCursor& cursor) : m_cursor(cursor) {}

IncrementalSearch::Outcome IncrementalSearch::typeText(const QString& typed, std::int64_t nowMs) {
  QString printable;
  for (QChar ch : typed)
    if (ch.isPrint() || ch.isSurrogate()) printable.append(ch);
  if (printable.isEmpty()) return Outcome::Unchanged;

  const bool paused = !m_lastKeyMs || nowMs - *m_lastKeyMs >= kPauseMs;
  m_lastKeyMs = nowMs;
  const QString candidate = paused ? printable : m_searchText + printable;
  const Outcome outcome = seek(candidate);
  if (outcome != Outcome::NotInCodePage) m_searchText = candidate;
  return outcome;
}

IncrementalSearch::Outcome IncrementalSearch::eraseCharacter(std::int64_t nowMs) {
  m_lastKeyMs = nowMs;
  if (m_searchText.isEmpty()) return Outcome::Unchanged;
  // A surrogate pair is one character to the user.
  int drop = 1;
  if (m_searchText.size() >= 2 && m_searchText.back().isLowSurrogate() &&
      m_searchText.at(m_searchText.size() - 2).isHighSurrogate())
    drop = 2;
  m_searchText.chop(drop);
  if (m_searchText.isEmpty()) return Outcome::Unchanged;
  return seek(m_searchText);
}

void IncrementalSearch::reset() {
  m_searchText.clear();
  m_lastKeyMs.reset();
}

IncrementalSearch::Outcome IncrementalSearch::seek(const QString& text) {
  const std::optional<std::string> bytes = m_cursor.codec().encode(text);
  if (!bytes) return Outcome::NotInCodePage;
  m_cursor.findNearest({*bytes});
  return m_cursor.isEmpty() || m_cursor.eof() ? Outcome::AtEnd : Outcome::Positioned;
}

}  // namespace backoffice::picklist
