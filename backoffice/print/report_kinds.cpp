// report_kinds.cpp: see report_kinds.h.
#include "backoffice/print/report_kinds.h"

#include "backoffice/print/order_sheet_printing.h"

namespace backoffice::print {

const std::vector<ReportKind>& reportKinds() {
  static const std::vector<ReportKind> kinds{
      {"order-sheet", "SAL_NO...", "the order sheet 估價單 of each order, one sheet per order", layOutOrderSheets},
  };
  return kinds;
}

const ReportKind* findReportKind(const QString& name) {
  for (const ReportKind& kind : reportKinds())
    if (name == QLatin1String(kind.name.data(), static_cast<qsizetype>(kind.name.size()))) return &kind;
  return nullptr;
}

}  // namespace backoffice::print
