// report_kinds.cpp: see report_kinds.h.
#include "backoffice/print/report_kinds.h"

#include "backoffice/print/delivery_list_printing.h"
#include "backoffice/print/order_sheet_printing.h"

namespace backoffice::print {

const std::vector<ReportKind>& reportKinds() {
  // The table is built once, on the first call. Its order is the order of the usage text, and the
  // `arguments` views point at literals or at kDeliveryListArguments, which live for the whole
  // program.
  static const std::vector<ReportKind> kinds{
      {"order-sheet", "SAL_NO...", "the order sheet 估價單 of each order, one sheet per order", layOutOrderSheets},
      {"products", kDeliveryListArguments, "the driver's product delivery list 司機商品送貨清單", layOutProductLists},
      {"customers", kDeliveryListArguments, "the driver's customer delivery list 司機客戶送貨清單", layOutCustomerLists},
  };
  return kinds;
}

const ReportKind* findReportKind(const QString& name) {
  for (const ReportKind& kind : reportKinds())
    if (name == QLatin1String(kind.name.data(), static_cast<qsizetype>(kind.name.size()))) return &kind;
  return nullptr;
}

}  // namespace backoffice::print
