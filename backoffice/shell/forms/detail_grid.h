// detail_grid.h: the editable grid of a master-detail window (edtGRID2): one
// row per line of the nested dataset of the record being edited, one column
// per line field. Each keystroke in a cell reaches its field at once through
// the window's keystroke rule, so amounts that follow a line (the order's
// total) change while the clerk types. Enter moves through the editable
// cells of a line and on to the next line (a new one after the last);
// the arrows move between lines; moving off a line posts it (the line's
// checks apply; a refused line keeps the cursor), except that a new line
// left without anything typed into its required fields is dropped. Titles
// are never clicked to re-sort. Outside the edit states the rows are shown
// read-only.
// Invariants: the grid's current row is the dataset's current line whenever
// no command is running; read-only columns are drawn aqua and skipped by
// Enter; the model reads rows through ClientDataSet::ReadRow and never
// moves the dataset by itself.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <QAbstractTableModel>
#include <QStyledItemDelegate>
#include <QTableView>

#include "backoffice/shell/forms/grid_row_editing.h"

class QLineEdit;

namespace backoffice::data {
class ClientDataSet;
class DataField;
}  // namespace backoffice::data

namespace backoffice::forms {

struct DetailColumn {
  std::string field;
  QString title;
  int width = 60;
  bool readOnly = false;  // aqua, never typed into
  bool ellipsis = false;  // the cell's editor carries a "..." button (a pick list)
};

// What the grid needs of its window.
class DetailGridHost {
 public:
  virtual ~DetailGridHost() = default;
  // The window's keystroke rule for a cell's editor showing `field`.
  virtual void typeIntoCell(QLineEdit* editor, data::DataField& field, const QString& text) = 0;
  // A number left half typed in a cell: its value back with a message; false then.
  virtual bool settleCell(QLineEdit* editor, const data::DataField& field) = 0;
  // Runs a grid command the way the window runs its commands (an error is
  // shown on the status line); false when it failed. Everything is shown
  // again afterwards.
  virtual bool runGridCommand(const std::function<void()>& command) = 0;
  // The lines may be changed (the window is in an edit state).
  virtual bool gridEditable() const = 0;
  // The "..." button of a cell in `column` was pressed.
  virtual void cellButtonClicked(int column) = 0;
};

class DetailGridModel : public QAbstractTableModel, public GridRowEditing {
  Q_OBJECT

 public:
  DetailGridModel(DetailGridHost& host, data::ClientDataSet& lines, std::vector<DetailColumn> columns,
                  QObject* parent = nullptr);

  data::ClientDataSet& lines() const { return m_lines; }
  const DetailColumn& column(int column) const { return m_columns.at(static_cast<std::size_t>(column)); }
  data::DataField* fieldAt(int column) const;
  void setReadOnly(int column, bool readOnly);
  bool isReadOnly(int column) const { return this->column(column).readOnly; }
  // The first column that is not read-only; 0 when every column is.
  int firstEditableColumn() const;

  // Rows and values read again (after a command or a keystroke). A changed
  // number of rows resets the model; otherwise every cell is repainted.
  void refresh();
  // Makes `row` the dataset's current line: the line left is posted, or
  // dropped when it is new and nothing was typed into its required fields.
  // Throws what the post throws.
  void moveTo(int row);
  // The current line is new and its required fields are still blank.
  bool currentLineUntouched() const;

  // GridRowEditing
  void insertRowBefore(int row) override;
  void appendRow() override;
  void deleteRow(int row) override;

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

 private:
  DetailGridHost& m_host;
  data::ClientDataSet& m_lines;
  std::vector<DetailColumn> m_columns;
  int m_rows = 0;
};

class DetailGridView : public QTableView {
  Q_OBJECT

 public:
  DetailGridView(DetailGridHost& host, DetailGridModel& model, QWidget* parent = nullptr);

  DetailGridModel& detailModel() const { return m_model; }
  // The grid's current cell follows the dataset's current line (column kept).
  void followDataSet();
  // Enter: on to the next editable cell of the line, or to the next line
  // (a new one after the last) in its first editable column.
  void enterPressed();
  // Up (-1) or down (+1) one line; down from the last line starts a new one
  // when that line is not an untouched new line.
  void stepLine(int direction);
  // Left (-1) or right (+1) one cell in the line.
  void stepColumn(int direction);
  // Closes an open cell editor; false when its text could not be kept (a
  // number left half typed).
  bool finishEditing();
  // The cell editor open now, or null.
  QLineEdit* openEditor() const;

 protected:
  void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;

 private:
  friend class DetailCellDelegate;
  void goTo(int row, int column);

  DetailGridHost& m_host;
  DetailGridModel& m_model;
  bool m_following = false;
};

}  // namespace backoffice::forms
