// order_summary.cpp: see order_summary.h.
#include "backoffice/sales/order/order_summary.h"

namespace backoffice::sales {

// `breakfast` starts at the carried balance. Example: carried 50, a hamburger line of 30 and a
// milk line of 20 give breakfast 80, other 20 and total 100.
DeliverySummary summarize(Currency carried, const std::vector<OrderLineFacts>& lines) {
  DeliverySummary s;
  s.carried = carried;
  s.breakfast = carried;
  for (const OrderLineFacts& line : lines) {
    // Each line's quantity is rounded before it is added, so two lines of 0.5 count as 2, not 1.
    const std::int64_t quantity = line.quantity.roundedToInteger();
    if (line.kind == kHamburgerKind) {
      s.hamburgers += quantity;
      s.breakfast += line.amount;
    } else if (line.kind == kToastKind) {
      s.toasts += quantity;
      s.breakfast += line.amount;
      // All four cut counts are added up for toast lines only.
      for (std::size_t i = 0; i < 4; ++i) s.cuts[i] += line.cuts[i].roundedToInteger();
    } else if (line.kind == kMilkKind) {
      s.milk += quantity;
      s.other += line.amount;
    } else if (line.kind == kSoyMilkKind) {
      s.soyMilk += quantity;
      s.other += line.amount;
    } else {
      // A blank or unknown kind adds only to `other`; no count changes for it.
      s.other += line.amount;
    }
  }
  s.total = s.breakfast + s.other;
  return s;
}

std::int64_t stockAfter(std::int64_t stock, Currency quantity, int direction) {
  // Example: a stock of -100 stays at -100 whatever the direction or quantity.
  if (stock <= kUntrackedStock) return stock;
  return stock + direction * quantity.roundedToInteger();
}

std::int64_t stockAfterOrder(std::int64_t stock, const std::vector<Currency>& givenBack,
                             const std::vector<Currency>& taken) {
  // Example: a stock of -95 with one line of 10 taken ends at -105; any later line leaves it
  // there.
  for (Currency quantity : givenBack) stock = stockAfter(stock, quantity, +1);
  for (Currency quantity : taken) stock = stockAfter(stock, quantity, -1);
  return stock;
}

}  // namespace backoffice::sales
