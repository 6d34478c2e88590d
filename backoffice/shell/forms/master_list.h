// master_list.h: the read-only list of a master window's records at its
// left (DBGrid1 in Panel1, with a position bar), shared by the single-table
// and the master-detail window bases. It shows a screenful of rows around
// the framework's list cursor (cb4View), read after every command through a
// cursor of its own, as the old data grids buffered only their visible rows:
// moving to the last of 100,000 records reads one screenful, never the
// table. Clicking a row, the arrow, page, Home and End keys and the mouse
// wheel move the list cursor (and with it the record being shown); the bar
// beside the list shows where the list stands in the table's order and can
// be dragged. The list is enabled exactly in browse state; a double click
// modifies the row under the pointer unless A_MOD's Tag is 3; records marked
// deleted are drawn red and struck out.
#pragma once

#include <QObject>
#include <vector>

#include "backoffice/data/table_cursor.h"
#include "backoffice/shell/framework/edit_state.h"
#include "backoffice/shell/framework/framework_actions.h"
#include "backoffice/shell/picklist/pick_list_model.h"

class QKeyEvent;
class QTableView;

namespace backoffice::picklist {
class ListPositionBar;
}

namespace backoffice::forms {

class TFBaseForm7;

class MasterList : public QObject {
  Q_OBJECT

 public:
  // The list of `window`'s records; panel() goes into the window's layout.
  MasterList(TFBaseForm7& window, QWidget* parent);
  ~MasterList() override;

  QWidget* panel() const { return m_panel; }  // Panel1: the grid with its bar
  QTableView* grid() const { return m_grid; }
  picklist::ListPositionBar* positionBar() const { return m_bar; }
  picklist::PickListModel* model() const { return m_model; }

  // The columns; call before the window's createWindow().
  void setColumns(std::vector<picklist::PickListColumn> columns);
  // The window's StateChanged and afterCommand call these.
  void stateChanged(framework::EditState oldState);
  void afterCommand(framework::FrameworkAction action);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Reads the rows around the list cursor's record, which is shown in
  // `preferredRow` when the rows around it allow, and selects it.
  void sync(int preferredRow);
  // The row the list cursor's record takes after `action`.
  int preferredRowAfter(framework::FrameworkAction action);
  void rowChosen(int row);
  // Moves the list cursor `rows` records on (back when negative).
  void scroll(int rows);
  // Moves the list cursor to `fraction` of the table's order (the bar dragged).
  void jump(double fraction);
  bool listKey(QKeyEvent* event);

  TFBaseForm7& m_window;
  QWidget* m_panel = nullptr;
  QTableView* m_grid = nullptr;
  picklist::ListPositionBar* m_bar = nullptr;
  data::TableCursor m_cursor;
  picklist::PickListModel* m_model = nullptr;
  bool m_selecting = false;
};

}  // namespace backoffice::forms
