// browse_model.cpp: the list rows, read a batch at a time. The cursor stands
// on the last fetched row; the next batch continues from there.
#include "backoffice/shell/forms/browse_model.h"

#include <QBrush>
#include <QFont>

#include "backoffice/data/data_error.h"

namespace backoffice::forms {

BrowseModel::BrowseModel(data::Database& database, const std::string& tableName, const std::string& indexTag,
                         std::vector<BrowseColumn> columns, QObject* parent)
    : QAbstractTableModel(parent),
      m_cursor(std::make_unique<data::TableCursor>(database, tableName, indexTag)),
      m_columns(std::move(columns)) {
  // The options are copied, changed and set back, so showDeleted also reads deleted records as
  // rows; data() draws these red and struck out.
  data::TableOptions options = m_cursor->options();
  options.showDeleted = true;
  m_cursor->setOptions(options);
  m_cursor->open();
  reload();
}

BrowseModel::~BrowseModel() = default;

int BrowseModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int BrowseModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(m_columns.size());
}

QVariant BrowseModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount()) return {};
  const Row& row = m_rows[static_cast<std::size_t>(index.row())];
  switch (role) {
    case Qt::DisplayRole:
      return row.cells[static_cast<std::size_t>(index.column())];
    case Qt::ForegroundRole:
      return isDeletedNow(row) ? QVariant(QBrush(Qt::red)) : QVariant();
    case Qt::FontRole:
      if (isDeletedNow(row)) {
        QFont font;
        font.setStrikeOut(true);
        return font;
      }
      return {};
    default:
      return {};
  }
}

bool BrowseModel::isDeletedNow(const Row& row) const {
  // The mark as it is in the file when the row is drawn: another station
  // may have deleted the record since the row was read. The cursor keeps
  // its position.
  try {
    // A record number of 0 is never looked up and draws as not deleted; if reading the mark fails,
    // the mark taken when the row was fetched stands.
    return row.recordNumber != 0 && m_cursor->isRecordDeleted(row.recordNumber);
  } catch (const data::DataError&) {
    return row.deleted;
  }
}

QVariant BrowseModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole || orientation != Qt::Horizontal || section < 0 || section >= columnCount()) return {};
  return m_columns[static_cast<std::size_t>(section)].title;
}

bool BrowseModel::canFetchMore(const QModelIndex& parent) const { return !parent.isValid() && !m_atEnd; }

// Reads stop after kBatchRows rows or when next() finds no more, so the cursor ends on the last
// row fetched and the next call goes on from it.
void BrowseModel::fetchMore(const QModelIndex& parent) {
  if (!canFetchMore(parent)) return;
  std::vector<Row> batch;
  while (static_cast<int>(batch.size()) < kBatchRows && m_cursor->next()) batch.push_back(readCurrent());
  // A short batch marks the end: 10 rows read out of 64 sets m_atEnd. With exactly 64 records
  // left, m_atEnd stays false and the next call reads none, sets it and inserts nothing.
  if (static_cast<int>(batch.size()) < kBatchRows) m_atEnd = true;
  if (batch.empty()) return;
  const int first = rowCount();
  // New rows go after the ones already held: with 65 rows held and a full batch, rows 65 to 128
  // are announced.
  beginInsertRows({}, first, first + static_cast<int>(batch.size()) - 1);
  for (Row& row : batch) m_rows.push_back(std::move(row));
  endInsertRows();
}

void BrowseModel::reload() {
  beginResetModel();
  m_rows.clear();
  // first() already stands on the first record, so it is read here; next() in fetchMore would step
  // past it. A reload therefore shows 1 + 64 = 65 rows when the table is large enough.
  m_cursor->first();
  // With an empty table or nothing past the start, m_atEnd stays true and the fetchMore below
  // returns at once.
  m_atEnd = m_cursor->isEmpty() || m_cursor->eof();
  if (!m_atEnd) m_rows.push_back(readCurrent());
  endResetModel();
  fetchMore({});
}

BrowseModel::Row BrowseModel::readCurrent() {
  Row row;
  row.recordNumber = m_cursor->recordNumber();
  row.deleted = m_cursor->isCurrentRecordDeleted();
  for (const BrowseColumn& column : m_columns) row.cells.push_back(m_cursor->fieldString(column.field));
  return row;
}

std::uint32_t BrowseModel::recordNumberAt(int row) const {
  return row >= 0 && row < rowCount() ? m_rows[static_cast<std::size_t>(row)].recordNumber : 0;
}

// The search is linear and covers only fetched rows, so a record not yet scrolled to gives -1.
int BrowseModel::rowOf(std::uint32_t recordNumber) const {
  for (std::size_t i = 0; i < m_rows.size(); ++i)
    if (m_rows[i].recordNumber == recordNumber) return static_cast<int>(i);
  return -1;
}

}  // namespace backoffice::forms
