// tglo_prnta.h: TGLO_PRNTA, the driver's customer delivery list on Letter
// paper: one line per order with the customer, the counts to hand over,
// the unpaid balance, the amounts and the toast processing counts, 小計 per
// route and run (with the group's route and run), 累計 at the end, and on
// every page "rows printed / rows in the list".
// Invariants: made for one print and released after it; it lays out only
// the rows and values it was given.
#pragma once

#include <array>
#include <functional>
#include <vector>

#include "backoffice/report/band_report.h"
#include "backoffice/report/page_list.h"
#include "backoffice/sales/report/delivery_list_print.h"

namespace backoffice::sales {

class TGLO_PRNTA {
 public:
  TGLO_PRNTA(DeliveryListPrint print, std::vector<CustomerDeliveryRow> rows);
  TGLO_PRNTA(const TGLO_PRNTA&) = delete;
  TGLO_PRNTA& operator=(const TGLO_PRNTA&) = delete;

  void setBeforePrint(std::function<void()> handler) { m_beforePrint = std::move(handler); }

  report::PageList layOut();
  static report::PageSetup pageSetup();

  // The summed columns: counts H, T, M, K, S1..S4 and amounts AD, B, G, TOT.
  struct Totals {
    std::array<qint64, 8> counts{};
    std::array<data::Currency, 4> amounts{};
    void add(const CustomerDeliveryRow& row);
  };

 private:
  report::BandReport report();
  const CustomerDeliveryRow* currentRow() const;
  void addTotals(report::Band& band, const Totals& totals, double topMm);

  DeliveryListPrint m_print;
  std::vector<CustomerDeliveryRow> m_rows;
  int m_row = -1;
  Totals m_group;
  Totals m_grand;
  std::function<void()> m_beforePrint;
};

}  // namespace backoffice::sales
