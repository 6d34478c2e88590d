// tsth_mast.h: TSTH_MAST, the standing orders window "固定訂單": for each
// customer and weekday the run and an optional pause (the header: STH_MAST)
// and the goods the shop takes that day (the lines: STL_MAST), typed,
// changed and deleted on the master-detail base. The list at the left runs
// by customer and weekday ("00001 一"), so a customer's week stands together.
//
// Header: 客戶編號 (shown by the customer's name outside typing, pick list
// on Ctrl+F1 or "..."), 星期 (1 Monday ... 7 Sunday, shown 一 ... 日), 趟別,
// 暫停起 / 暫停迄 (typed as eight digits, shown YYYY/MM/DD; blank: no pause). Lines: 序, 商品代號 (pick
// list), 品名, 數量, 厚片, 切邊, 全麥; the toast parts are typed only on a
// toast line of a breakfast shop, as on an order.
//
// Checks on save: the customer exists; a pause date is a date; the pause
// ends on or after it starts; every line names an existing product and a
// quantity, and a toast line's parts do not exceed its quantity. A customer
// and weekday stored twice is refused by the framework's key check.
// A saved pause is also written on the customer's other weekdays (a holiday
// closes the shop the whole week), in the same apply as the header and lines.
//
// Keys: Ctrl+K (or "由上次訂單建立" in the window's own menu) in add or
// modify state replaces the lines with those of the customer's latest
// stored order.
#pragma once

#include <functional>
#include <memory>

#include "backoffice/data/related_changes.h"
#include "backoffice/data/table_cursor.h"
#include "backoffice/sales/standing/standing_order_book.h"
#include "backoffice/shell/forms/tfbase_form2.h"

class QAction;
class QDialog;
class QPushButton;

namespace backoffice::sales {

class TSTH_MAST : public forms::TFBaseForm2 {
  Q_OBJECT

 public:
  using DialogRunner = std::function<int(QDialog&)>;

  // Throws DataError (StandingOrderBook::missingTablesText()) when the
  // standing orders' tables are not in the data directory.
  explicit TSTH_MAST(data::Database& database, prompts::UserPrompts* questions = nullptr, QWidget* parent = nullptr);
  ~TSTH_MAST() override;

  static constexpr QSize kDesignedSize{760, 540};
  static inline const QString kCaption = QStringLiteral("固定訂單");

  void setDialogRunner(DialogRunner runner) { m_runDialog = std::move(runner); }
  QAction* fillFromOrderAction() const { return m_fillAction; }

  // The commands behind the buttons, keys and menu entries.
  void pickCustomer();  // Button1, Ctrl+F1 on the customer
  void pickProduct();   // the product column's "...", Ctrl+F1 in the grid
  // "由上次訂單建立": the lines become the customer's latest stored order's.
  void fillFromLatestOrder();

  // The framework's table: STH_MAST, key V_NO + W_DAY.
  static framework::EditTableSetup setup();

 protected:
  void RegisterTables() override;
  void PostEdits() override;
  void ApplyStep(bool before) override;
  void runWindowAction(framework::FrameworkAction action) override;
  void lineInserted() override;
  void checkLine() override;
  void updateDetailColumns() override;
  void detailButtonClicked(int column) override;

 private:
  struct Tables;
  void buildHeader();
  void bindTexts();
  void checkHeader();
  void planPauseOnOtherDays(data::RelatedChanges& changes);
  bool toastLine();
  int runDialog(QDialog& dialog);
  QWidget* focusedControl() const;

  std::unique_ptr<StandingOrderBook> m_book;
  std::unique_ptr<Tables> m_tables;
  DialogRunner m_runDialog;
  QAction* m_fillAction = nullptr;
  QPushButton* m_customerButton = nullptr;
  QString m_storedPause;  // "from|to" of the stored header before a modify's apply
};

}  // namespace backoffice::sales
