// order_sheet_printing.cpp: see order_sheet_printing.h.
#include "backoffice/print/order_sheet_printing.h"

#include "backoffice/sales/report/tsal_masta.h"

namespace backoffice::print {

// Each order gets its own sheet, loaded and laid out in the given order. The first order not
// stored discards the sheets already laid out and returns only the error, so nothing partial is
// printed.
LaidOutReports layOutOrderSheets(data::Database& database, const QStringList& orderNumbers) {
  LaidOutReports out;
  out.title = QStringLiteral("估價單 ") + orderNumbers.join(QLatin1Char(' '));
  for (const QString& orderNumber : orderNumbers) {
    sales::TSAL_MASTA sheet(database);
    sheet.LoadOrder(orderNumber);
    if (!sheet.orderFound()) {
      out.reports.clear();
      out.error = QStringLiteral("order ") + orderNumber + QStringLiteral(" does not exist");
      return out;
    }
    out.reports.push_back(sheet.layOut());
  }
  return out;
}

}  // namespace backoffice::print
