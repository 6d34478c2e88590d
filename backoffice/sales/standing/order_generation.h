// order_generation.h: OrderGeneration makes a sale date's orders from the
// standing orders of that date's weekday, optionally only for one driver,
// route and run: each through the order station, so every order gets its
// daily number, today's prices, the carried balance, the toast split and
// every save effect, as if a clerk had typed it. A customer that already
// has an order on that date, or whose standing order is paused that day,
// is skipped and said so.
// Invariants: the check for an existing order and the save run while the
// standing order's record is locked, so two stations generating the same
// date at once make each order once; every order is saved whole (the
// station's save is one unit), so a generation stopped part way (cancelled,
// killed) leaves complete orders and the rest is made by running it again;
// running it twice for one date makes nothing the second time.
#pragma once

#include <functional>
#include <vector>

#include <QString>

#include "backoffice/data/table_cursor.h"
#include "backoffice/sales/standing/standing_order_book.h"

namespace backoffice::data {
class Database;
}

namespace backoffice::sales {

class OrderStation;

struct GenerationRequest {
  QString date;    // CCYYMMDD
  QString driver;  // blank: every driver
  QString route;   // blank: every route
  QString run;     // blank: every run
};

struct GenerationOutcome {
  enum class Kind { Created, AlreadyOrdered, Paused, Refused };
  Kind kind = Kind::Created;
  QString customer;
  QString customerName;
  QString orderNumber;  // Created: the new order; AlreadyOrdered: the one found
  QString reason;       // Refused: what the order rules said

  // "已建立 20101206001", "已有訂單 ...", "暫停中", or the refusal.
  QString text() const;
};

class OrderGeneration {
 public:
  // `station` saves the orders; its database is the one the book reads.
  OrderGeneration(data::Database& database, OrderStation& station);
  ~OrderGeneration();
  OrderGeneration(const OrderGeneration&) = delete;
  OrderGeneration& operator=(const OrderGeneration&) = delete;

  // The standing orders `request` takes, in customer order (no order made).
  std::vector<StandingOrder> planned(const GenerationRequest& request);

  // Makes the orders. `progress` is told after each customer (done of
  // total) and returns false to stop before the next one. Throws
  // DataError when a table cannot be read or locked.
  using Progress = std::function<bool(int done, int total, const GenerationOutcome& last)>;
  std::vector<GenerationOutcome> run(const GenerationRequest& request, const Progress& progress = {});

 private:
  // The stored order of `customer` on `date`, or empty.
  QString orderOn(const QString& customer, const QString& date);
  GenerationOutcome generateOne(const StandingOrder& standing, const GenerationRequest& request);

  data::Database& m_database;
  OrderStation& m_station;
  StandingOrderBook m_book;
  data::TableCursor m_dayOrders;  // SAH_MAST by order number: one date's orders
};

}  // namespace backoffice::sales
