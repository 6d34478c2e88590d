// order_entry_rules.h: the business of one sales order while it is typed
// and saved, bound to an edit framework (EditController) whose master table
// is SAH_MAST: the header in cdsMaster, the lines in its nested dataset
// cdsDetail (cb4Detail, following the header). The order window binds these
// rules to its controls; stations without windows (demo-data, the tests,
// the benchmarks) bind them to a plain controller and save the same way.
//
// While typing:
//  - a new order (add state) is dated today and numbered "自動給號";
//  - choosing the customer copies its driver, route and breakfast flag and,
//    in add state, carries the unpaid receivable of its latest order
//    (E_YET_SUM, Y_SAL_NO); a carried balance that came from a customer
//    chosen before is cleared when the new one owes nothing;
//  - a line's product gives its price and kind; S_SUM = S_PRICE x S_AMOUNT
//    in four-decimal currency; on a breakfast shop's toast line the plain
//    part S_S3 is what the thick, crust-cut and whole-wheat parts leave;
//  - E_TOT_SUM follows every change of a line amount, E_MST_SUM =
//    E_YET_SUM + E_TOT_SUM;
//  - ACC_OK and V_SORT take blank or "1"; a line needs its product; a toast
//    split that leaves the plain part below zero is refused; an order holds
//    at most 99 lines.
// Saving: an empty new line is dropped; every line gets the header's date,
// customer and driver; an add is numbered from the daily counter "SE1" with
// the number drawn again while it is taken (at most 999 a day); the stock,
// the delivery summary and the customer's defaults are written in the same
// apply (order_save_effects.h).
#pragma once

#include <functional>
#include <vector>

#include <QDate>
#include <QString>

#include "backoffice/data/client_dataset.h"
#include "backoffice/sales/order/order_numbering.h"
#include "backoffice/sales/order/order_save_effects.h"
#include "backoffice/sales/order/order_tables.h"
#include "backoffice/shell/framework/edit_controller.h"

namespace backoffice::sales {

class OrderEntryRules {
 public:
  // The most lines an order holds: SEQ_NO has two digits.
  static constexpr int kLastLine = 99;
  static inline const QString kCaption = QStringLiteral("銷售單輸入作業");
  static inline const QString kAmountPicture = QStringLiteral("##,###,##0;-#,###,##0");

  // The framework's table: SAH_MAST with the header's fields; key SAL_NO.
  static framework::EditTableSetup setup();
  // The persistent fields of the lines cursor (cb4Detail).
  static std::vector<data::FieldDef> lineFields();

  // `controller` must have been made with setup(); `tables` on its master.
  // Call prepare() before the controller's create(), bind() after it.
  OrderEntryRules(framework::EditController& controller, OrderTables& tables, OrderNumbering::DrawNext drawNext);

  void prepare();
  void bind();

  data::ClientDataSet& header() const { return m_controller.masterData(); }
  data::ClientDataSet& lines() const;  // cdsDetail

  // --- the framework's hooks, called by the controller's overrides
  void beforeAddPost();        // numbering
  void applyStep(bool before);  // remembers the stored order
  // After the framework's PostEdits: every line gets the header's date,
  // customer and driver.
  void stampLines();
  // The first step of a save: a new line without product is dropped.
  void dropEmptyNewLine();

  // Whether the current line's thick, crust-cut and whole-wheat parts may be typed.
  bool toastCutsEditable() const;
  Currency postedTotal() const { return m_postedTotal; }
  Currency previousLineAmount() const { return m_previousLineAmount; }

  // Today's date (tests set their own).
  void setToday(std::function<QDate()> today) { m_today = std::move(today); }
  QDate today() const { return m_today(); }
  // Called after a line was inserted (the window moves to its first editable column).
  void setLineInserted(std::function<void()> handler) { m_lineInserted = std::move(handler); }

  static QString kindText(const QString& kind);
  static bool isFlagValue(const QString& text);  // blank or "1"

 private:
  void onHeaderNew();
  void onCustomerChanged();
  void updateReceivable();
  void onLineInsert();
  void onLineInserted();
  void onLineBeforePost();
  void onLineSettled();
  void onProductChanged();
  void onPriceOrQuantityChanged(bool quantity);
  void splitToast();
  void onLineAmountChanged();
  void editHeader();
  bool toastLine() const;
  int highestLineNumber() const;
  OrderHeaderFacts headerFacts() const;
  std::vector<OrderLineFacts> lineFacts() const;
  void planEffects(data::RelatedChanges& changes);

  framework::EditController& m_controller;
  OrderTables& m_tables;
  OrderNumbering::DrawNext m_drawNext;
  std::function<QDate()> m_today;
  std::function<void()> m_lineInserted;
  Currency m_postedTotal;
  Currency m_previousLineAmount;
  QString m_storedNumber;  // the stored order a modify or delete writes
  bool m_quiet = false;    // the save's own line edits run no typing rules
};

}  // namespace backoffice::sales
