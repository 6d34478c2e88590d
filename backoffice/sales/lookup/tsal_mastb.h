// tsal_mastb.h: TSAL_MASTB, the sales order window's look-up of an order by
// the customer's company phone, "公司電話出貨單". Left the customers
// (DBGrid1, cursor cb4VND_MAST), in number order (tag VND_MAST) until the
// first change of Edit1, then in company-phone order (tag VND_OTEL) at the
// nearest phone at or after the text typed. Right that customer's orders
// (DBGrid2, cursor cb4SAH_MAST on SAH_MAST, tag SAH_VNOS: customer number
// and order number descending, so the newest order comes first): 銷售單號,
// 銷售日期 as YYYY/MM/DD, 本次金額 through the amount picture. Whenever the
// customer cursor moves (the search, a click, the arrow and page keys in
// Edit1 or DBGrid1, the wheel, the position bar) the orders are read again
// at once, at the newest. "確定調入" (the default button, also Enter in
// Edit1) and a double click on DBGrid2 close with OK while an order is under
// the order cursor; "放棄脫離" cancels. The caller reads the chosen order
// (SAL_NO) from orderCursor().
// Invariants: the dialog owns both cursors, opened on construction and
// closed on destruction, and only positions them; the order cursor's range
// is always exactly one customer number: the customer's under the cursor,
// a blank one (no orders) when none is, and on construction.
#pragma once

#include <memory>
#include <string>

#include "backoffice/shell/forms/tvnd_masta.h"

namespace backoffice::sales {

class TSAL_MASTB : public forms::CustomerPhoneLookup {
  Q_OBJECT

 public:
  explicit TSAL_MASTB(data::Database& database, QWidget* parent = nullptr);
  ~TSAL_MASTB() override;

  data::TableCursor& orderCursor() { return m_orders; }  // cb4SAH_MAST
  QTableView* orderGrid() const;                         // DBGrid2
  const picklist::PickListModel& orderModel() const { return *m_orderModel; }

  // Button1 (and Enter in Edit1), a double click on DBGrid2: OK when an
  // order is under the order cursor; otherwise the window stays open.
  void confirm() override;

 private:
  // The orders of the customer under the customer cursor, newest first.
  void showCustomersOrders();
  // The orders of `customerNumber` (code-page bytes), newest first.
  void showOrdersOf(const std::string& customerNumber);

  data::TableCursor m_orders;
  std::unique_ptr<picklist::PickListModel> m_orderModel;
  forms::LookupList* m_orderList = nullptr;
};

}  // namespace backoffice::sales
