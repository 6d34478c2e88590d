// station_orders.h: what the order-station processes save, shared by the
// program (order_station_process.cpp) and the tests that start it: a data
// directory's masters (customers, a driver, the products and their stock)
// and the pattern order number i, always of the same products with known
// quantities, so a test can tell what every stored order took from stock.
#pragma once

#include <algorithm>
#include <array>
#include <vector>

#include <QString>

#include "backoffice/data/currency.h"
#include "backoffice/sales/order/order_station.h"

namespace stationtest {

struct PatternProduct {
  const char* code;
  const char* name;
  const char* price;
  const char* kind;
  long long stock;  // at the start; G1 at -100 is not kept by orders
};

inline const std::vector<PatternProduct>& patternProducts() {
  static const std::vector<PatternProduct> products{
      {"G1", "果醬", "45", "5", -100}, {"G2", "奶油", "40", "5", 90000}, {"H1", "漢堡", "25", "1", 90000},
      {"H2", "雞腿堡", "35", "1", 90000}, {"K1", "豆漿", "15", "4", 90000}, {"M1", "鮮奶", "20", "3", 90000},
      {"T1", "土司", "30", "2", 90000}};
  return products;
}

// C001 and C003 are breakfast shops (their toast is split); C002 has no defaults.
inline const std::array<const char*, 3> kPatternCustomers{"C001", "C002", "C003"};

struct PatternLine {
  const char* product;
  int quantity;
  std::array<int, 3> cuts;  // thick, crust cut, whole wheat
};

// The lines of order i: every product, a few quantities depending on i;
// odd orders list them backwards (stations lock products in code order
// whatever the order of the lines).
inline std::vector<PatternLine> patternLines(int i) {
  std::vector<PatternLine> lines{{"H1", 1 + i % 3, {}}, {"T1", 4 + i % 2, {1, 1, i % 2}}, {"M1", 2, {}},
                                 {"K1", 1 + i % 2, {}},  {"G1", 1, {}},                   {"G2", 1 + i % 4, {}}};
  if (i % 3 == 0) lines.push_back({"H2", 2, {}});
  if (i % 2 == 1) std::reverse(lines.begin(), lines.end());
  return lines;
}

// Order i as a station types it: one customer in three, every other order
// paid on delivery (so a customer's balance is carried at most once).
inline backoffice::sales::StationOrder patternOrder(int i, const QString& date) {
  backoffice::sales::StationOrder order;
  order.date = date;
  order.customer = QString::fromLatin1(kPatternCustomers[static_cast<std::size_t>(i % 3)]);
  order.paid = i % 2 == 0 ? QStringLiteral("1") : QString();
  for (const PatternLine& l : patternLines(i)) {
    backoffice::sales::StationLine line;
    line.product = QString::fromLatin1(l.product);
    line.quantity = backoffice::data::Currency::fromInteger(l.quantity);
    line.cuts = l.cuts;
    order.lines.push_back(line);
  }
  return order;
}

}  // namespace stationtest
