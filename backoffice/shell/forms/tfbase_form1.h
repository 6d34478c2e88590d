// tfbase_form1.h: TFBaseForm1, the layout of a master window that edits one
// table: the read-only list of the table on the left (DBGrid1 in Panel1), a
// splitter, and the editing panel (Panel2) where the concrete window places
// its labels and edits. The list is enabled exactly in browse state; a
// double click on it modifies the record under it unless A_MOD's Tag is 3;
// records marked deleted are drawn red and struck out.
//
// The list shows a screenful of rows around the framework's list cursor
// (cb4View), read after every command through a cursor of its own, as the
// old data grids buffered only their visible rows: moving to the last of
// 100,000 customers reads one screenful, never the table. Clicking a row,
// the arrow, page, Home and End keys and the mouse wheel move the list
// cursor; the edit panel follows. A position bar beside the list shows
// where the list stands in the table's order and can be dragged.
#pragma once

#include <string_view>
#include <vector>

#include <QSize>

#include "backoffice/data/table_cursor.h"
#include "backoffice/shell/forms/tfbase_form0.h"
#include "backoffice/shell/picklist/pick_list_model.h"

class QFormLayout;
class QKeyEvent;
class QLineEdit;
class QTableView;

namespace backoffice::picklist {
class ListPositionBar;
}

namespace backoffice::forms {

class TFBaseForm1 : public TFBaseForm0 {
  Q_OBJECT

 public:
  TFBaseForm1(data::Database& database, framework::EditTableSetup setup, prompts::UserPrompts* questions,
              QWidget* parent = nullptr);
  ~TFBaseForm1() override;

  static constexpr QSize kDesignedSize{760, 480};

  QTableView* grid() const { return m_grid; }
  picklist::ListPositionBar* positionBar() const { return m_bar; }
  picklist::PickListModel* listModel() const { return m_model; }
  QWidget* editPanel() const { return m_panel; }

 protected:
  // Adds a row of the editing panel: a label (coloured unless `labelColour`
  // is invalid) naming a data edit `objectName` bound to `field`.
  static QLineEdit* addLabelledEdit(QFormLayout* form, const char* objectName, std::string_view field,
                                    const QString& caption, const QColor& labelColour, int width);
  // Sets the list's columns; call before createWindow().
  void setListColumns(std::vector<picklist::PickListColumn> columns);
  void StateChanged(framework::EditState oldState) override;
  void afterCommand(framework::FrameworkAction action) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Reads the rows around the list cursor's record, which is shown in
  // `preferredRow` when the rows around it allow, and selects it.
  void syncList(int preferredRow);
  // The row the list cursor's record takes after `action`.
  int preferredRowAfter(framework::FrameworkAction action);
  void rowChosen(int row);
  // Moves the list cursor `rows` records on (back when negative).
  void scrollList(int rows);
  // Moves the list cursor to `fraction` of the table's order (the bar dragged).
  void jumpList(double fraction);
  bool listKey(QKeyEvent* event);

  QTableView* m_grid = nullptr;
  picklist::ListPositionBar* m_bar = nullptr;
  data::TableCursor m_listCursor;
  picklist::PickListModel* m_model = nullptr;
  QWidget* m_panel = nullptr;
  bool m_selecting = false;
};

}  // namespace backoffice::forms
