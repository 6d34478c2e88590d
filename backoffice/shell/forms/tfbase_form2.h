// tfbase_form2.h: TFBaseForm2, the base of a window that keeps one master
// record with a grid of detail lines: the read-only list of the master table
// on the left (MasterList: DBGrid1 in Panel1), the header panel (Panel3,
// 168 px high) where the descendant puts its labels and edits, and the
// editable grid of the lines (edtGRID2 in GridPanel) over the nested dataset
// of the record being edited. Header and lines are saved together by the
// framework's apply.
//
// The list is enabled exactly in browse state; a double click on it modifies
// the order under the pointer (unless A_MOD's Tag is 3). A new line starts
// with its numbers at zero and the cursor in its first editable column; a
// line is checked for its required fields when it is posted. The grid-row
// actions (insert, append, delete a line) act on the grid.
//
// A descendant sets the master's tables (EditTableSetup), links its detail
// cursor to master() before createWindow(), calls setDetail() after it with
// the nested dataset and the grid's columns, and binds its rules.
#pragma once

#include <vector>

#include "backoffice/shell/forms/detail_grid.h"
#include "backoffice/shell/forms/master_list.h"
#include "backoffice/shell/forms/tfbase_form0.h"

namespace backoffice::forms {

class TFBaseForm2 : public TFBaseForm0, public DetailGridHost {
  Q_OBJECT

 public:
  TFBaseForm2(data::Database& database, framework::EditTableSetup setup, prompts::UserPrompts* questions,
              QWidget* parent = nullptr);
  ~TFBaseForm2() override;

  MasterList& list() const { return *m_list; }
  QWidget* headerPanel() const { return m_header; }  // Panel3
  DetailGridView* detailGrid() const { return m_grid; }  // edtGRID2; null before setDetail()
  DetailGridModel* detailModel() const { return m_model; }
  data::ClientDataSet* detail() const { return m_detail; }  // cdsDetail

  // DetailGridHost
  void typeIntoCell(QLineEdit* editor, data::DataField& field, const QString& text) override;
  bool settleCell(QLineEdit* editor, const data::DataField& field) override;
  bool runGridCommand(const std::function<void()>& command) override;
  bool gridEditable() const override;
  void cellButtonClicked(int column) override;

 protected:
  // The lines: `detail` is the nested dataset the grid edits, with its
  // columns. Call after createWindow(). Binds the base's line events:
  // after an insert the numbers are zeroed (ZeroNumericFields) and
  // lineInserted() runs; before a post the required fields are checked
  // (CheckRequiredFields) and checkLine() runs.
  void setDetail(data::ClientDataSet& detail, std::vector<DetailColumn> columns);
  void setListColumns(std::vector<picklist::PickListColumn> columns) { m_list->setColumns(std::move(columns)); }

  // Hooks for the descendant's line rules. lineInserted() (base: the cursor
  // goes to the line's first editable column) runs after an insert;
  // checkLine() before a post (base: nothing).
  virtual void lineInserted() { m_toFirstEditable = true; }
  virtual void checkLine() {}
  // The grid's columns follow the record (which are editable, e.g.). Base: nothing.
  virtual void updateDetailColumns() {}
  // A cell's "..." button (a pick list). Base: nothing.
  virtual void detailButtonClicked(int column) { (void)column; }

  void StateChanged(framework::EditState oldState) override;
  void afterCommand(framework::FrameworkAction action) override;
  void afterTyped(QWidget* edit) override;
  void showDetail() override;
  void focusFieldControl(const data::DataField& field) override;

 private:
  MasterList* m_list = nullptr;
  QWidget* m_header = nullptr;
  QWidget* m_gridPanel = nullptr;
  DetailGridView* m_grid = nullptr;
  DetailGridModel* m_model = nullptr;
  data::ClientDataSet* m_detail = nullptr;
  bool m_showingDetail = false;
  bool m_toFirstEditable = false;  // a line was inserted: its first editable column is next
};

}  // namespace backoffice::forms
