// table_position.cpp: Table::position() and Table::positionAt(), the cheap
// place of the current record in the selected order as a fraction, for
// scroll bars over large tables. Tag order takes the estimate of the tag's
// tree (cdx/tag_tree.h): a few pages from the root, never the leaf level.
// Invariants: in tag order both calls read the index only inside a read
// section, so another station's changes are seen (the change counter is
// re-read) and none is half seen; position() writes nothing and leaves the
// table and m_cursorOnCurrent as they were.
#include <cmath>
#include <string>

#include "cdx/compound_index.h"
#include "dbf/record_store.h"
#include "engine/table.h"

namespace engine {

namespace {

// (recordNumber - 1) / (count - 1), the place in record order.
double recordOrderFraction(std::uint32_t recordNumber, std::uint32_t count) {
  if (count < 2 || recordNumber <= 1) return 0;
  if (recordNumber >= count) return 1;
  return static_cast<double>(recordNumber - 1) / static_cast<double>(count - 1);
}

}  // namespace

Result<double> Table::position() {
  // A record being appended goes after every other one: number count + 1.
  const bool afterLast = m_eof || m_appending;
  if (m_selected == nullptr || m_appending) ENGINE_RETURN_IF_ERROR(m_store->refreshCount());
  if (m_selected == nullptr) {
    const std::uint32_t count = m_store->count();
    if (afterLast) return count == 0 ? 0.0 : 1.0;
    return recordOrderFraction(m_recordNumber, count);
  }
  ENGINE_RETURN_IF_ERROR(beginTagRead());
  double fraction = 0;
  Status st;
  if (m_eof && !m_appending) {
    // 1 unless the order is empty. The cursor is not on the current record
    // at end of file, so moving it changes nothing the table relies on.
    bool positioned = false;
    st = m_cursor->last(&positioned);
    fraction = positioned ? 1.0 : 0.0;
  } else {
    const std::string key = m_selected->currentKey();
    const std::uint32_t recordNumber = m_appending ? m_store->count() + 1 : m_recordNumber;
    st = m_cursor->fractionOf(reinterpret_cast<const std::uint8_t*>(key.data()), recordNumber, &fraction);
  }
  endTagRead();
  if (!st.ok()) return st;
  return fraction;
}

Status Table::positionAt(double fraction) {
  if (std::isnan(fraction)) return Status::invalid(kErrParameter, m_alias + ": position is not a number");
  fraction = fraction < 0 ? 0.0 : (fraction > 1 ? 1.0 : fraction);
  ENGINE_RETURN_IF_ERROR(prepareMove());
  m_bof = false;
  if (m_selected == nullptr) {
    m_cursorOnCurrent = false;
    const std::uint32_t count = m_store->count();
    if (count == 0) {
      setEof();
      m_bof = true;
      return Status::success();
    }
    return loadCurrent(1 + static_cast<std::uint32_t>(std::llround(fraction * (count - 1))));
  }
  ENGINE_RETURN_IF_ERROR(beginTagRead());
  bool positioned = false;
  Status st = m_cursor->seekFraction(fraction, &positioned);
  if (st.ok()) st = positionFromCursor(positioned);
  endTagRead();
  // An empty order is at both ends at once.
  if (st.ok() && m_eof) m_bof = true;
  return st;
}

}  // namespace engine
