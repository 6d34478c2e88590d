// incremental_search.h: the pick list's search as the user types: each key
// press adds its text to the search text (or starts it afresh after a pause
// of a second or more) and moves the table cursor to the nearest key at or
// after the search text on the cursor's current tag.
// Invariants: the search text only ever holds characters the table's code
// page can hold; a key that cannot be encoded leaves text and cursor as they
// were. The cursor is only positioned, never edited. Time comes in from the
// caller (milliseconds on any steady scale) so the rule can be tested.
#pragma once

#include <cstdint>
#include <optional>

#include <QString>

namespace backoffice::data {
class TableCursor;
}

namespace backoffice::picklist {

class IncrementalSearch {
 public:
  // A pause this long (or longer) between two keys starts a new search text.
  static constexpr std::int64_t kPauseMs = 1000;

  enum class Outcome {
    Positioned,     // on the first record whose key is at or after the search text
    AtEnd,          // no key is at or after it: the cursor is at the end of its view
    NotInCodePage,  // the typed text has a character the code page cannot hold; nothing changed
    Unchanged,      // nothing to search (no printable text, or the search text became empty)
  };

  // `cursor` must be open on an index tag and outlive this object.
  explicit IncrementalSearch(data::TableCursor& cursor);

  // One key press that produced `typed` (usually one character) at `nowMs`.
  Outcome typeText(const QString& typed, std::int64_t nowMs);
  // Backspace: drops the last character of the search text and searches again;
  // an emptied search text leaves the cursor where it is.
  Outcome eraseCharacter(std::int64_t nowMs);
  // Forgets the search text (after the user moved by other means).
  void reset();

  const QString& searchText() const { return m_searchText; }

 private:
  Outcome seek(const QString& text);

  data::TableCursor& m_cursor;
  QString m_searchText;
  std::optional<std::int64_t> m_lastKeyMs;  // none before the first key
};

}  // namespace backoffice::picklist
