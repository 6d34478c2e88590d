// tvnd_masta.h: TVND_MASTA, the modal look-up "公司電話查客戶": the user
// types the first digits of a company phone (Edit1) and the list of
// customers in company-phone order (tag VND_OTEL) moves to the first
// customer whose phone is at or after them. "確定調入" (the default button)
// or a double click closes with OK while a customer is under the cursor;
// "放棄脫離" cancels. The caller reads the chosen customer from cursor().
// Invariants: the dialog owns its cursor (cb4VND_MAST) and only positions
// it; the grid shows a window of rows around the cursor's record with that
// row selected; OK is refused while the cursor is at the end of the table.
//
// What the look-ups by company phone share (the sales order window's two
// look-ups build on it too) is split off:
//   LookupList           one grid over a cursor with its position bar and keys
//   CustomerPhoneLookup  Edit1, the two buttons and the customer list
#pragma once

#include <functional>
#include <string_view>

#include <QDialog>

#include "backoffice/data/table_cursor.h"
#include "backoffice/shell/picklist/pick_list_model.h"

class QEvent;
class QGridLayout;
class QKeyEvent;
class QLineEdit;
class QPushButton;
class QTableView;

namespace backoffice::picklist {
class ListPositionBar;
}

namespace backoffice::forms {

// Runs one user command of `window`: a data error is shown in a box
// captioned with the window's title, and the window stays as it was.
void runGuarded(QWidget* window, const std::function<void()>& command);

// LookupList: one list of a look-up dialog: a read-only grid (whole rows,
// one selected) showing `model`'s window of rows around the cursor's record,
// with its position bar at the right. The arrow and page keys in the grid
// and in the widgets given to takeKeysOf(), the wheel, a click on a row and
// the bar move the cursor; each such move is announced by moved(), a double
// click by chosen().
// Invariants: the list only positions the cursor; the selected row is the
// cursor's record, and nothing is selected (no current row) while the cursor
// stands at the end of its view or the view is empty.
class LookupList : public QObject {
  Q_OBJECT

 public:
  // `cursor` and `model` (which reads `cursor`) outlive the list; the grid,
  // named `gridName`, and its panel become children of `window`.
  LookupList(data::TableCursor& cursor, picklist::PickListModel& model, const QString& gridName, QWidget* window);

  QTableView* grid() const { return m_grid; }
  QWidget* panel() const { return m_panel; }  // the grid with its bar, for the layout

  // Reads the window of rows again with the cursor's record in row
  // `preferredRow` (as far as the view allows) and selects it.
  void showCursor(int preferredRow);
  // The same after the owner moved the cursor; then moved().
  void showMove(int preferredRow);
  // The arrow and page keys pressed in `widget` move this list.
  void takeKeysOf(QWidget* widget);

 signals:
  void moved();
  void chosen();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool moveKey(const QKeyEvent& key);
  void step(int rows);
  void guarded(const std::function<void()>& command) { runGuarded(m_window, command); }

  data::TableCursor& m_cursor;
  picklist::PickListModel& m_model;
  QWidget* m_window = nullptr;
  QTableView* m_grid = nullptr;
  QWidget* m_panel = nullptr;
  picklist::ListPositionBar* m_bar = nullptr;
  bool m_selecting = false;
};

// CustomerPhoneLookup: the part every look-up by company phone has: Label1
// "公司電話：" with Edit1, Button1 "確定調入" (the default button, also
// Enter in Edit1), Button2 "放棄脫離" (cancel) and DBGrid1, the customers
// (cursor cb4VND_MAST: 公司電話, 客戶名稱, 客戶編號), laid out in a grid:
// row 0 label and edit, row 1 the buttons, row 2 the list; a derived dialog
// may add columns. Every change of Edit1 switches the customers to tag
// VND_OTEL and moves them to the nearest phone at or after the text. The
// arrow and page keys in Edit1 move the customer list as in the grid.
// Invariants: the customer cursor opens on the tag given and is only
// positioned; a customer is under the cursor when it is neither empty nor at
// its end.
class CustomerPhoneLookup : public QDialog {
  Q_OBJECT

 public:
  ~CustomerPhoneLookup() override;

  data::TableCursor& cursor() { return m_cursor; }  // cb4VND_MAST
  QLineEdit* phoneEdit() const { return m_edit; }   // Edit1
  QTableView* grid() const;                         // DBGrid1
  const picklist::PickListModel& model() const { return m_model; }

  // Button1 (and Enter in Edit1): OK when a customer is under the cursor.
  virtual void confirm();

 protected:
  // Opens the customers on `customerTag` at their first record.
  CustomerPhoneLookup(data::Database& database, std::string_view customerTag, QWidget* parent);

  LookupList& customerList() { return *m_list; }
  QGridLayout* gridLayout() const { return m_layout; }
  bool customerUnderCursor() const;
  void phoneChanged(const QString& text);
  void guarded(const std::function<void()>& command) { runGuarded(this, command); }

 private:
  data::TableCursor m_cursor;
  picklist::PickListModel m_model;
  QLineEdit* m_edit = nullptr;
  LookupList* m_list = nullptr;
  QGridLayout* m_layout = nullptr;
};

class TVND_MASTA : public CustomerPhoneLookup {
  Q_OBJECT

 public:
  explicit TVND_MASTA(data::Database& database, QWidget* parent = nullptr);
};

}  // namespace backoffice::forms
