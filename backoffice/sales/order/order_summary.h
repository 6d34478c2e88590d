// order_summary.h: what one stored order means outside itself, as plain
// arithmetic: its delivery summary (the GLO_MAST record the driver's
// customer list prints) and the stock rule for the products it sells.
// Quantities count as whole numbers (rounded halves away from zero, as the
// tables store them); amounts are four-decimal currency.
// Invariant: total == breakfast + other, and breakfast includes the carried
// balance (the list prints it as the bread total with what is owed).
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include <QString>

#include "backoffice/data/currency.h"

namespace backoffice::sales {

using data::Currency;

// Product kinds (P_SORT): 1 and 2 are the breakfast (bread) kinds.
inline const QString kHamburgerKind = QStringLiteral("1");
inline const QString kToastKind = QStringLiteral("2");
inline const QString kMilkKind = QStringLiteral("3");
inline const QString kSoyMilkKind = QStringLiteral("4");

// One line of an order as far as the summary and the stock are concerned.
struct OrderLineFacts {
  QString product;
  QString kind;
  Currency quantity;
  Currency amount;
  std::array<Currency, 4> cuts{};  // toast: thick, crust cut, plain, whole wheat
};

struct DeliverySummary {
  std::int64_t hamburgers = 0;  // H
  std::int64_t toasts = 0;      // T
  std::int64_t milk = 0;        // M
  std::int64_t soyMilk = 0;     // K
  Currency carried;             // AD: the balance carried forward
  Currency breakfast;           // B: carried plus the hamburger and toast amounts
  Currency other;               // G: every other line's amount
  Currency total;               // TOT: breakfast + other, the order's receivable
  std::array<std::int64_t, 4> cuts{};  // S1..S4 over the toast lines
};

DeliverySummary summarize(Currency carried, const std::vector<OrderLineFacts>& lines);

// A product at or below this stock is not kept by orders (never taken from,
// never given back to).
inline constexpr std::int64_t kUntrackedStock = -100;

// The stock after a line's quantity is taken (-1) or given back (+1).
std::int64_t stockAfter(std::int64_t stock, Currency quantity, int direction);

// The stock of one product after an order's old lines of it are given back
// and its new lines taken, line by line in that order (the rule applies to
// each line: a product that falls to -100 or below stays there).
std::int64_t stockAfterOrder(std::int64_t stock, const std::vector<Currency>& givenBack,
                             const std::vector<Currency>& taken);

}  // namespace backoffice::sales
