// order_sheet_bands.h: OrderSheetBands, the order sheet's band layout: the
// bands of the small form "估  價  單" on 95.0 x 139.7 mm paper, drawn from
// gathered values. The result rows drive the report; under each row the
// listed lines of its own block form a sub-detail.
//
//   page header      title, order number and date, shop, telephone, address
//   detail           the breakfast box (box row only)
//   sub-detail       the listed goods with their header and footer (listed row only)
//   summary          現收 / 總計 with the shop, and the grand total
//
// Invariants: the bands read only the OrderSheetData given (which must
// outlive this object and the report it builds) and this object's walk
// position; the report built holds callbacks into this object, so it is
// laid out while this object lives.
#pragma once

#include <vector>

#include "backoffice/report/band_report.h"
#include "backoffice/sales/report/order_sheet_data.h"

namespace backoffice::sales {

class OrderSheetBands {
 public:
  explicit OrderSheetBands(const OrderSheetData& data);
  OrderSheetBands(const OrderSheetBands&) = delete;
  OrderSheetBands& operator=(const OrderSheetBands&) = delete;

  // Paper 95.0 x 139.7 mm, margins 9.91 mm top and bottom and 4.0 mm left
  // and right, base font 新細明體 13 px.
  static report::PageSetup pageSetup();

  // The order sheet's bands over the data, ready for BandLayout.
  report::BandReport report();

 private:
  report::Band pageHeader();
  report::Band breakfastBox();
  report::ReportSubDetail listedGoods();
  report::Band summary();

  void selectResultRow(int rowIndex);
  // The current result row; null before the first and when there is none.
  const OrderSheetResultRow* currentRow() const;
  bool currentRowIsBox() const;
  const OrderSheetListedLine& currentLine() const;
  // Hides a band printed for the other block than `shownFor`.
  std::function<void(report::BandPrint&)> onlyFor(OrderSheetBlock shownFor);

  const OrderSheetData& m_data;
  int m_resultRow = -1;
  std::vector<const OrderSheetListedLine*> m_linesOfRow;  // the listed lines of the current row's block
  int m_line = -1;
};

}  // namespace backoffice::sales
