// delivery_list_printing.h: the delivery-list kinds of qmt-print: the
// driver's product list and customer list for a sale date, one driver or
// every driver with orders that day (one job or file each).
//   products|customers [--date YYYYMMDD] (--driver D_NO | --all-drivers)
//                      [--route R] [--run N] [--kind 1|2|3] [--split]
// Invariants: the options are checked before anything is read; a list is
// laid out only from what the gathering read, as the windows print it.
#pragma once

#include "backoffice/print/report_kinds.h"

namespace backoffice::print {

inline constexpr std::string_view kDeliveryListArguments =
    "[--date YYYYMMDD] --driver D_NO|--all-drivers [--route R] [--run N] [--kind 1|2|3] [--split]";

LaidOutReports layOutProductLists(data::Database& database, const QStringList& arguments);
LaidOutReports layOutCustomerLists(data::Database& database, const QStringList& arguments);

}  // namespace backoffice::print
