// pick_list_model.h: the rows a pick list shows: a window of at most
// windowRows() records of the table cursor's view around its current record,
// read on demand, never the whole table (a grid page, as the old data grids
// buffered). One column per PickListColumn, decoded from the code page.
// Invariants: rows are in view order and consecutive in the view; when the
// view is not empty, currentRow() is the row of the cursor's current record
// as of the last reload() or moveCursorToRow(); the window is full unless the
// whole view is shorter. Reading the window moves the cursor and puts it back
// on the same record with the same at-end / at-beginning flags; the cursor's
// after-scroll handler sees those moves.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include <QAbstractTableModel>
#include <QString>
#include <QStringList>

namespace backoffice::data {
class TableCursor;
}

namespace backoffice::picklist {

struct PickListColumn {
  QString fieldName;  // as the table spells it, e.g. "D_NO"
  QString title;      // the column's caption, e.g. "編號"
  // How the stored text is shown (a date YYYYMMDD as YYYY/MM/DD); none: as stored.
  std::function<QString(const QString&)> format = {};
};

class PickListModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  static constexpr int kDefaultWindowRows = 12;

  // `cursor` must be open and outlive the model; the model only positions it.
  PickListModel(data::TableCursor& cursor, std::vector<PickListColumn> columns, QObject* parent = nullptr);

  const std::vector<PickListColumn>& columns() const { return m_columns; }
  // Rows whose record carries the deleted mark when they are drawn (another
  // station may have deleted it since the row was read) are shown red and
  // struck out; the mark is read from the file, the cursor keeps its place.
  void setMarkDeleted(bool mark) { m_markDeleted = mark; }
  // How many rows the window holds (at least 1); takes effect at the next reload().
  void setWindowRows(int rows);
  int windowRows() const { return m_windowRows; }

  // Reads the window again around the cursor's current record, which becomes
  // row `preferredRow` (clamped) when the view has enough records around it.
  void reload(int preferredRow);
  void reload() { reload(m_currentRow < 0 ? 0 : m_currentRow); }
  // Whether the view holds records above or below the window (as of the
  // last reload()).
  bool moreThanShown() const { return m_moreThanShown; }
  // Row of the cursor's record; -1 when the view is empty.
  int currentRow() const { return m_currentRow; }
  // Moves the cursor to the record shown in `row` (a row of the window); false
  // when there is no such row or the record is gone.
  bool moveCursorToRow(int row);
  std::uint32_t recordNumberAt(int row) const;
  // Moves the cursor up to `rows` records on (back when negative), stopping
  // at the ends of the view; returns how far it moved (negative: back). The
  // window is not read again: reload(currentRow() + moved) shows it.
  int moveCursorBy(int rows);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

 private:
  struct Row {
    std::uint32_t recordNumber = 0;
    QStringList values;
  };
  Row readRow() const;
  bool isDeletedNow(int row) const;

  data::TableCursor& m_cursor;
  std::vector<PickListColumn> m_columns;
  int m_windowRows = kDefaultWindowRows;
  std::vector<Row> m_rows;
  int m_currentRow = -1;
  bool m_markDeleted = false;
  bool m_moreThanShown = false;
};

}  // namespace backoffice::picklist
