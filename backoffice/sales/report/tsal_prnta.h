// tsal_prnta.h: TSAL_PRNTA, the driver's product delivery list on 80-column
// paper (95.0 x 279.4 mm): one line per product with its quantity and
// amount, a page per route and run when the list is split, 小計 per group,
// 累計 at the end, and on every page "rows printed / rows in the list".
// Invariants: made for one print and released after it; it lays out only
// the rows and values it was given.
#pragma once

#include <functional>
#include <vector>

#include "backoffice/report/band_report.h"
#include "backoffice/report/page_list.h"
#include "backoffice/sales/report/delivery_list_print.h"

namespace backoffice::sales {

class TSAL_PRNTA {
 public:
  TSAL_PRNTA(DeliveryListPrint print, std::vector<ProductDeliveryRow> rows);
  TSAL_PRNTA(const TSAL_PRNTA&) = delete;
  TSAL_PRNTA& operator=(const TSAL_PRNTA&) = delete;

  // Called once when the report starts printing (the window that showed
  // the hourglass restores the normal cursor there).
  void setBeforePrint(std::function<void()> handler) { m_beforePrint = std::move(handler); }

  report::PageList layOut();
  static report::PageSetup pageSetup();

 private:
  report::BandReport report();
  const ProductDeliveryRow* currentRow() const;

  DeliveryListPrint m_print;
  std::vector<ProductDeliveryRow> m_rows;
  int m_row = -1;
  data::Currency m_groupTotal;
  data::Currency m_grandTotal;
  std::function<void()> m_beforePrint;
};

}  // namespace backoffice::sales
