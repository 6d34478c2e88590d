// tsal_masta.h: TSAL_MASTA, the order sheet's report form: made for one
// print and released after it. LoadOrder gathers one order's values; the
// form then lays them out into pages for preview, paper or PDF.
//
//   TSAL_MASTA(database)   opens the order, line, customer and product tables
//   LoadOrder(number)      gathers (required before layOut)
//   layOut()               the page list: one sheet (more pages if its lines need them)
//   ~TSAL_MASTA()          closes the tables
//
// Invariants: the form only reads the tables; its page list is built from
// the gathered values alone, so what is gathered is what is printed.
#pragma once

#include <functional>

#include <QString>

#include "backoffice/report/page_list.h"
#include "backoffice/sales/report/order_sheet_data.h"
#include "backoffice/sales/report/order_sheet_gathering.h"

namespace backoffice::data {
class Database;
}

namespace backoffice::sales {

class TSAL_MASTA {
 public:
  // Throws DataError when one of the tables cannot be opened.
  explicit TSAL_MASTA(data::Database& database);
  TSAL_MASTA(const TSAL_MASTA&) = delete;
  TSAL_MASTA& operator=(const TSAL_MASTA&) = delete;

  // Gathers the order `orderNumber`: its result rows and listed lines. An
  // order that is not stored gives the empty sheet (see orderFound()).
  // Throws DataError when reading a table fails.
  void LoadOrder(const QString& orderNumber);
  bool orderFound() const { return m_data.orderFound; }
  const OrderSheetData& gathered() const { return m_data; }

  // Called once when the report starts printing (the window that showed
  // the hourglass restores the normal cursor there).
  void setBeforePrint(std::function<void()> handler) { m_beforePrint = std::move(handler); }

  // The sheet laid out from what LoadOrder gathered.
  report::PageList layOut();

 private:
  OrderSheetGathering m_gathering;
  OrderSheetData m_data;
  bool m_loaded = false;
  std::function<void()> m_beforePrint;
};

}  // namespace backoffice::sales
