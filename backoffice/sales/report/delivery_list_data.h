// delivery_list_data.h: the drivers' two delivery lists as plain values: the
// conditions the office gives (sale date, driver, route, run, kind of shop,
// split by route and run) and the rows each list holds, in the order they
// print. The gathering fills them from the tables; the report forms and the
// windows read only these.
// Invariants (after DeliveryGathering::products / customers):
//  - rows are sorted: split by route, run, then product code (products) or
//    customer name and order number (customers); not split by product code,
//    or by customer name and order number;
//  - a product row is one per product (per route, run and product when
//    split); its quantity and amount are the sums over the kept orders' lines;
//  - a customer row is one per delivery summary record of a kept order.
#pragma once

#include <vector>

#include <QString>

#include "backoffice/data/currency.h"

namespace backoffice::sales {

// Which shops a list keeps: "1" breakfast shops, "2" the others, "3" all.
enum class ShopKind { Breakfast, Grocery, All };

struct DeliveryConditions {
  QString saleDate;  // CCYYMMDD
  QString driver;    // D_NO; required
  QString route;     // V_LINE; blank = every route
  QString run;       // RD_C; blank = every run
  ShopKind shopKind = ShopKind::All;
  bool splitByRouteAndRun = false;
};

// "1", "2" or "3", as the conditions store the kind.
QString shopKindCode(ShopKind kind);
// The kind for "1" or "2"; everything else is All.
ShopKind shopKindOfCode(const QString& code);
// "早餐", "雜貨" or "全部", as the page headers print the kind.
QString shopKindName(ShopKind kind);

// Whether an order of route `route`, run `run` and breakfast flag
// `breakfast` ("1" a breakfast shop) is on a list of `conditions`.
bool keepsOrder(const DeliveryConditions& conditions, const QString& route, const QString& run,
                const QString& breakfast);

struct ProductDeliveryRow {
  QString productCode;
  QString productName;  // from the product list; the code when the product is not there
  qint64 quantity = 0;  // whole pieces
  data::Currency amount;
  QString route;  // when split; else blank
  QString run;    // when split; else blank
};

struct CustomerDeliveryRow {
  QString orderNumber;
  QString saleDate;
  QString customerNumber;
  QString customerName;  // empty when the customer is not in the list
  int hamburgers = 0;    // H
  int toasts = 0;        // T
  int milk = 0;          // M
  int soyMilk = 0;       // K
  data::Currency unpaid;      // AD
  data::Currency breakfast;   // B: AD plus hamburger and toast amounts
  data::Currency other;       // G
  data::Currency receivable;  // TOT
  int toastThick = 0;         // S1
  int toastCrustCut = 0;      // S2
  int toastPlain = 0;         // S3
  int toastWholeWheat = 0;    // S4
  QString paidOnDelivery;     // "1" paid on delivery
  QString route;  // the order's when split; else the condition's
  QString run;
};

}  // namespace backoffice::sales
