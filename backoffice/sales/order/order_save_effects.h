// order_save_effects.h: what saving, changing or deleting an order changes
// in the other tables, added to the save's own apply as related changes
// (backoffice/data/related_changes.h), so the order, the product stock, the
// delivery summary and the customer's defaults are written together or not
// at all, and a station killed half-way is rolled back by the next apply.
//
// One save:
//  - the stored header is locked (modify, delete), so no other station
//    changes the order while its stored lines are read;
//  - the stock of every product on the stored lines is given back and that
//    of the new lines taken, read and written under the product record's
//    lock (stockAfterOrder: never for stock at or below -100);
//  - the order's GLO_MAST summary is written (add, modify) or removed
//    (delete);
//  - the customer's blank breakfast flag, route and driver are filled from
//    the order (add, modify); a value the customer has is never replaced.
// Products are locked in code order, so two stations saving orders of the
// same products wait for each other instead of each holding one.
// A value a table cannot hold (a stock or a summary count wider than its
// field) refuses the whole save with OrderRefused; nothing is written.
#pragma once

#include <vector>

#include <QString>

#include "backoffice/data/related_changes.h"
#include "backoffice/sales/order/order_summary.h"

namespace backoffice::sales {

class OrderTables;

enum class OrderSave { Add, Modify, Delete };

// The header as it is being saved.
struct OrderHeaderFacts {
  QString number;     // SAL_NO
  QString date;       // S_DATE
  QString customer;   // V_NO
  QString driver;     // D_NO
  QString route;      // V_LINE
  QString breakfast;  // V_SORT
  QString paid;       // ACC_OK
  Currency carried;   // E_YET_SUM
};

// A stored line as far as its stock is concerned.
struct StoredLineFacts {
  QString product;
  Currency quantity;
};

// The stored lines of order `number` as they are in the table now.
std::vector<StoredLineFacts> readStoredLines(OrderTables& tables, const QString& number);

// Adds the effects of one save to `changes`. `storedNumber` names the stored
// order (modify, delete); `header` and `lines` are the order as saved (lines
// unused for a delete).
void planSaveEffects(data::RelatedChanges& changes, OrderTables& tables, OrderSave kind, const QString& storedNumber,
                     const OrderHeaderFacts& header, const std::vector<OrderLineFacts>& lines);

}  // namespace backoffice::sales
