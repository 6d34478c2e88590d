// order_sheet_printing.h: the order-sheet kind of qmt-print: one order
// sheet per order number, each from its own report form (made for that
// sheet and released after it), in the order given.
// Invariants: every order is looked up before anything is printed; one
// that is not stored fails the whole request, so no partial job is sent.
#pragma once

#include "backoffice/print/report_kinds.h"

namespace backoffice::print {

LaidOutReports layOutOrderSheets(data::Database& database, const QStringList& orderNumbers);

}  // namespace backoffice::print
