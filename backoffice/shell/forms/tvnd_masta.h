// tvnd_masta.h: TVND_MASTA, the modal look-up "公司電話查客戶": the user
// types the first digits of a company phone (Edit1) and the list of
// customers in company-phone order (tag VND_OTEL) moves to the first
// customer whose phone is at or after them. "確定調入" (the default button)
// or a double click closes with OK while a customer is under the cursor;
// "放棄脫離" cancels. The caller reads the chosen customer from cursor().
// Invariants: the dialog owns its cursor (cb4VND_MAST) and only positions
// it; the grid shows a window of rows around the cursor's record with that
// row selected; OK is refused while the cursor is at the end of the table.
#pragma once

#include <functional>

#include <QDialog>

#include "backoffice/data/table_cursor.h"
#include "backoffice/shell/picklist/pick_list_model.h"

class QKeyEvent;
class QLineEdit;
class QPushButton;
class QTableView;

namespace backoffice::picklist {
class ListPositionBar;
}

namespace backoffice::forms {

class TVND_MASTA : public QDialog {
  Q_OBJECT

 public:
  explicit TVND_MASTA(data::Database& database, QWidget* parent = nullptr);
  ~TVND_MASTA() override;

  data::TableCursor& cursor() { return m_cursor; }  // cb4VND_MAST
  QLineEdit* phoneEdit() const { return m_edit; }   // Edit1
  QTableView* grid() const { return m_grid; }       // DBGrid1
  const picklist::PickListModel& model() const { return m_model; }

  // Button1 and a double click: OK when a customer is under the cursor.
  void confirm();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void phoneChanged(const QString& text);
  void step(int rows);
  void showCursor(int preferredRow);
  void guarded(const std::function<void()>& command);

  data::TableCursor m_cursor;
  picklist::PickListModel m_model;
  QLineEdit* m_edit = nullptr;
  QTableView* m_grid = nullptr;
  picklist::ListPositionBar* m_bar = nullptr;
  bool m_selecting = false;
};

}  // namespace backoffice::forms
