// standing_order_book.h: the standing orders of the shops: for a customer and
// a weekday, the run the order goes on, an optional pause (from-to dates,
// for holidays and closures) and the product lines (quantity, and for a
// breakfast shop's toast the thick, crust-cut and whole-wheat parts).
// StandingOrderBook reads and writes them (STH_MAST, STL_MAST) and reads a
// customer's latest stored order to make one from it.
// Invariants: a standing order's lines are numbered 01, 02... in the order
// given; store() replaces the header and every line of that customer and
// weekday in one apply (or changes nothing); the book never changes orders.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include <QDate>
#include <QString>

#include "backoffice/data/table_cursor.h"

namespace backoffice::data {
class Database;
}

namespace backoffice::sales {

struct StandingLine {
  QString product;
  int quantity = 0;
  std::array<int, 3> cuts{};  // toast: thick, crust cut, whole wheat
  friend bool operator==(const StandingLine&, const StandingLine&) = default;
};

struct StandingOrder {
  QString customer;
  int weekday = 1;  // 1 Monday ... 7 Sunday
  QString run;      // RD_C of the orders made from it
  QString pauseFrom;  // CCYYMMDD; blank: not paused
  QString pauseTo;    // CCYYMMDD, the last day paused; blank with a start: open-ended
  std::vector<StandingLine> lines;
};

// 1 Monday ... 7 Sunday.
int weekdayOf(const QDate& date);
// "一" ... "日": the weekday as the office names it ("星期一").
QString weekdayName(int weekday);
// Whether `order` is paused on `date` (CCYYMMDD).
bool pausedOn(const StandingOrder& order, const QString& date);

class StandingOrderBook {
 public:
  // Opens the standing orders, their lines, and the order headers and lines
  // (for the latest order). Throws DataError when a table cannot be opened
  // ("固定訂單資料檔不存在，請先執行檔案維護。" when the standing orders' tables
  // are not in the data directory yet).
  explicit StandingOrderBook(data::Database& database);
  ~StandingOrderBook();
  StandingOrderBook(const StandingOrderBook&) = delete;
  StandingOrderBook& operator=(const StandingOrderBook&) = delete;

  std::optional<StandingOrder> find(const QString& customer, int weekday);
  // Every standing order of `weekday`, by customer number.
  std::vector<StandingOrder> forWeekday(int weekday);
  // Writes `order` (header and lines replace what that customer and weekday had).
  void store(const StandingOrder& order);
  // The lines of the customer's latest stored order (highest order number),
  // as standing lines; empty when it has none.
  std::vector<StandingLine> latestOrderLines(const QString& customer);

  data::TableCursor& headers() { return m_headers; }

  static QString missingTablesText();

 private:
  std::vector<StandingLine> readLines(const QString& customer, int weekday);

  data::Database& m_database;
  data::TableCursor m_headers;      // STH_MAST by customer and weekday
  data::TableCursor m_byWeekday;    // STH_MAST by weekday and customer
  data::TableCursor m_lines;        // STL_MAST
  data::TableCursor m_orders;       // SAH_MAST by customer, newest first
  data::TableCursor m_orderLines;   // SAL_MAST
};

}  // namespace backoffice::sales
