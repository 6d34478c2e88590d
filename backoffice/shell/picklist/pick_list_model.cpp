// pick_list_model.cpp: reading the pick list's window of rows from the cursor.
// Invariants: see pick_list_model.h.
#include "backoffice/shell/picklist/pick_list_model.h"

#include <algorithm>

#include <QBrush>
#include <QFont>

#include "backoffice/data/data_error.h"
#include "backoffice/data/table_cursor.h"

namespace backoffice::picklist {

PickListModel::PickListModel(data::TableCursor& cursor, std::vector<PickListColumn> columns, QObject* parent)
    : QAbstractTableModel(parent), m_cursor(cursor), m_columns(std::move(columns)) {}

// At least one row, so reload()'s clamp to windowRows - 1 never gets an upper bound below 0.
void PickListModel::setWindowRows(int rows) { m_windowRows = std::max(1, rows); }

PickListModel::Row PickListModel::readRow() const {
  Row row;
  row.recordNumber = m_cursor.recordNumber();
  for (const PickListColumn& column : m_columns) {
    // Reads from the cursor's current record, so the caller must position the cursor first.
    const QString stored = m_cursor.fieldString(column.fieldName.toStdString());
    row.values.append(column.format ? column.format(stored) : stored);
  }
  return row;
}

// Returns 0 on a closed cursor so step() reloads at the same row instead of calling into the
// table.
int PickListModel::moveCursorBy(int rows) { return m_cursor.isOpen() ? m_cursor.moveBy(rows) : 0; }

void PickListModel::reload(int preferredRow) {
  beginResetModel();
  m_rows.clear();
  m_currentRow = -1;
  m_moreThanShown = false;
  if (!m_cursor.isOpen() || m_cursor.isEmpty()) {
    endResetModel();
    return;
  }
  const bool wasEof = m_cursor.eof();
  const bool wasBof = m_cursor.bof();
  const std::uint32_t home = m_cursor.recordNumber();
  const std::size_t capacity = static_cast<std::size_t>(m_windowRows);
  // Fills upward first to wantBefore rows, then downward to the capacity. For example, with 5
  // rows, preferredRow 1 and home second-to-last, one row goes above and one below, giving 3 rows.
  // The view ended below while the upper fill got all it wanted, so the block at 313 adds two more
  // above and home becomes row 3.
  const std::size_t wantBefore = static_cast<std::size_t>(std::clamp(preferredRow, 0, m_windowRows - 1));

  std::vector<Row> before;  // nearest first
  std::vector<Row> after;
  const Row homeRow = readRow();
  while (before.size() < wantBefore && m_cursor.prior()) before.push_back(readRow());
  // prior() left the cursor above home, so the downward fill must start again from home.
  m_cursor.goToRecord(home);
  while (1 + before.size() + after.size() < capacity && m_cursor.next()) after.push_back(readRow());
  // When before.size() is short of wantBefore, the top of the view was already reached, so
  // refilling from above could find nothing.
  if (1 + before.size() + after.size() < capacity && before.size() == wantBefore) {
    // The view ended below: fill the window from above instead.
    m_cursor.goToRecord(before.empty() ? home : before.back().recordNumber);
    while (1 + before.size() + after.size() < capacity && m_cursor.prior()) before.push_back(readRow());
  }
  // Only a full window can leave records outside it. The check looks above the topmost row first
  // and looks below only when nothing is above.
  if (1 + before.size() + after.size() == capacity) {
    // A full window: are there records above or below it?
    m_cursor.goToRecord(before.empty() ? home : before.back().recordNumber);
    m_moreThanShown = m_cursor.prior();
    if (!m_moreThanShown) {
      m_cursor.goToRecord(after.empty() ? home : after.back().recordNumber);
      m_moreThanShown = m_cursor.next();
    }
  }
  // These probe moves must be undone. Stepping past home again from its record re-creates the
  // at-end or at-beginning state the cursor had on entry.
  m_cursor.goToRecord(home);
  if (wasEof) m_cursor.next();
  if (wasBof) m_cursor.prior();

  // `before` was collected nearest first, so it is reversed into view order; home's row index
  // equals the number of rows above it.
  m_rows.assign(before.rbegin(), before.rend());
  m_currentRow = static_cast<int>(m_rows.size());
  m_rows.push_back(homeRow);
  m_rows.insert(m_rows.end(), after.begin(), after.end());
  endResetModel();
}

bool PickListModel::moveCursorToRow(int row) {
  if (row < 0 || row >= rowCount()) return false;
  if (!m_cursor.goToRecord(m_rows[static_cast<std::size_t>(row)].recordNumber)) return false;
  const int previous = m_currentRow;
  m_currentRow = row;
  // Both the old and the new vertical header sections are refreshed so the row indicator moves
  // from one to the other.
  if (previous >= 0) emit headerDataChanged(Qt::Vertical, previous, previous);
  emit headerDataChanged(Qt::Vertical, row, row);
  return true;
}

std::uint32_t PickListModel::recordNumberAt(int row) const {
  // 0 stands for "no such row" to the caller.
  if (row < 0 || row >= rowCount()) return 0;
  return m_rows[static_cast<std::size_t>(row)].recordNumber;
}

int PickListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int PickListModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(m_columns.size());
}

QVariant PickListModel::data(const QModelIndex& index, int role) const {
  // checkIndex rejects indexes from other models or out of range, so the vector accesses below
  // stay in bounds.
  if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
  switch (role) {
    case Qt::DisplayRole:
      return m_rows[static_cast<std::size_t>(index.row())].values.at(index.column());
    case Qt::ForegroundRole:
      // Asks the file on each draw, so a deletion by another station shows at the next repaint
      // without a reload.
      return isDeletedNow(index.row()) ? QVariant(QBrush(Qt::red)) : QVariant();
    case Qt::FontRole:
      if (isDeletedNow(index.row())) {
        QFont font;
        font.setStrikeOut(true);
        return font;
      }
      return {};
    default:
      return {};
  }
}

bool PickListModel::isDeletedNow(int row) const {
  if (!m_markDeleted) return false;
  try {
    return m_cursor.isRecordDeleted(m_rows[static_cast<std::size_t>(row)].recordNumber);
  } catch (const data::DataError&) {
    return false;  // unreadable now: drawn plainly, the next move reports it
  }
}

QVariant PickListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole) return {};
  if (orientation == Qt::Horizontal) {
    if (section < 0 || section >= columnCount()) return {};
    return m_columns[static_cast<std::size_t>(section)].title;
  }
  // The row indicator: a mark on the cursor's row, as the old grids showed.
  return section == m_currentRow ? QStringLiteral("▶") : QString();
}

}  // namespace backoffice::picklist
