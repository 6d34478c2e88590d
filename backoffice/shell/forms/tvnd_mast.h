// tvnd_mast.h: TVND_MAST, the customer window "客戶資料建檔": keeps the
// customers of VND_MAST (number V_NO, the key; name V_NAME, required;
// company and home phones; address; breakfast-shop flag V_SORT, blank or 1,
// shown as 是/否; route V_LINE; driver D_NO, shown by the driver's name)
// through the master window framework. Besides the framework it offers a
// look-up by company phone (A_ELSINQ while the number edit has the focus,
// dialog TVND_MASTA) and a pick list of drivers (the "..." button beside the
// driver number, enabled only in the edit states).
//
// Tables: cb4Master/cb4View on VND_MAST (tag VND_MAST); cb4DRV_MAST on
// DRV_MAST (tag DRV_MAST) for the pick list and the driver's name;
// cb4VND_MAST, a second cursor on VND_MAST for the phone look-up.
#pragma once

#include <functional>
#include <memory>

#include <QString>

#include "backoffice/data/table_cursor.h"
#include "backoffice/shell/forms/tfbase_form1.h"

class QLineEdit;
class QPushButton;
class QDialog;

namespace backoffice::forms {

class TVND_MAST : public TFBaseForm1 {
  Q_OBJECT

 public:
  // How the window shows a modal dialog (the phone look-up, the driver pick
  // list) and learns its result; tests answer without an event loop.
  using DialogRunner = std::function<int(QDialog&)>;

  // `questions` null: questions are asked with message boxes.
  explicit TVND_MAST(data::Database& database, prompts::UserPrompts* questions = nullptr,
                     QWidget* parent = nullptr);
  ~TVND_MAST() override;

  void setDialogRunner(DialogRunner runner) { m_runDialog = std::move(runner); }

  data::TableCursor& drivers() { return m_drivers; }        // cb4DRV_MAST
  data::TableCursor& phoneLookup() { return m_customers; }  // cb4VND_MAST
  QPushButton* driverButton() const { return m_driverButton; }

  // A_ELSINQ: the look-up by company phone (runAction offers it while
  // editing with the number edit focused; this runs it directly).
  void lookUpByPhone();
  // edtButton1: the driver pick list.
  void pickDriver();

  // The breakfast flag as shown: "是" for "1", "否" otherwise.
  static QString breakfastText(const QString& flag);

 protected:
  void RegisterTables() override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void runWindowAction(framework::FrameworkAction action) override;

 private:
  QString driverName(const QString& number);
  int runDialog(QDialog& dialog);

  data::TableCursor m_drivers;
  data::TableCursor m_customers;
  QPushButton* m_driverButton = nullptr;
  QLineEdit* m_sortEdit = nullptr;
  DialogRunner m_runDialog;
};

}  // namespace backoffice::forms
