// order_sheet_data.h: what the order sheet prints, gathered from the tables
// as plain values: the order's header and customer, the result rows that
// drive the sheet (a breakfast box and/or a block of listed goods) and the
// listed lines. The band layout reads only this.
// Invariants (after OrderSheetGathering::load):
//  - at most one result row of each block, the box first;
//  - every listed line belongs to the listed-goods block;
//  - boxReceivable + listedTotal is the order's unpaid balance plus all its
//    line amounts whenever the sheet has a box or the shop is not a
//    breakfast shop;
//  - an order that is not stored gives orderFound false, empty texts, zero
//    amounts and no rows.
#pragma once

#include <vector>

#include <QString>

#include "backoffice/data/currency.h"

namespace backoffice::sales {

// The block a result row or listed line belongs to (the rows' sort code:
// "1" the breakfast box, "2" the listed goods).
enum class OrderSheetBlock { BreakfastBox, ListedGoods };

struct OrderSheetResultRow {
  OrderSheetBlock block = OrderSheetBlock::ListedGoods;
  data::Currency boxReceivable;  // unpaid + hamburger and toast amounts (breakfast shops)
  data::Currency listedTotal;    // sum of the listed lines (listed-goods row only)
  int hamburgers = 0;
  int toasts = 0;
  data::Currency unpaid;
  int toastThick = 0;
  int toastCrustCut = 0;
  int toastPlain = 0;
  int toastWholeWheat = 0;
  QString paidOnDelivery;  // "1" = paid on delivery
};

struct OrderSheetListedLine {
  OrderSheetBlock block = OrderSheetBlock::ListedGoods;
  QString productCode;
  QString productName;  // from the product list; the code when the product is not there
  data::Currency price;
  data::Currency quantity;
  data::Currency amount;
};

struct OrderSheetData {
  QString requestedOrderNumber;
  bool orderFound = false;

  // The order header as stored.
  QString orderNumber;
  QString saleDate;  // CCYYMMDD
  QString customerNumber;
  bool breakfastShop = false;
  QString paidOnDelivery;
  data::Currency unpaid;

  // The customer; empty texts when not in the customer list.
  bool customerFound = false;
  QString customerName;
  QString customerPhone;
  QString customerAddress;
  // The first six bytes of the stored name, cut between two characters so
  // that no two-byte character is split (at most six bytes, so maybe five).
  QString customerNameFirstSixBytes;

  data::Currency boxReceivable;  // the box's receivable (the unpaid balance when there is no box)
  data::Currency listedTotal;    // the sum of the listed lines
  std::vector<OrderSheetResultRow> resultRows;
  std::vector<OrderSheetListedLine> listedLines;
};

}  // namespace backoffice::sales
