// grid_row_editing.h: what an editable data grid's model offers the window's
// row actions (B_INSERT "插入一列", B_APPEND "新增一列", B_DELETE "刪除本列"):
// the order window's detail lines implement it over their dataset. A grid
// whose model does not implement it, or that is read-only, takes no row
// actions.
#pragma once

namespace backoffice::forms {

class GridRowEditing {
 public:
  virtual ~GridRowEditing() = default;
  // A new row before `row` (the current row; -1 when there is none).
  virtual void insertRowBefore(int row) = 0;
  // A new row after the last.
  virtual void appendRow() = 0;
  // Nothing when the rows are empty; a row being inserted is cancelled; a
  // stored row is deleted.
  virtual void deleteRow(int row) = 0;
};

}  // namespace backoffice::forms
