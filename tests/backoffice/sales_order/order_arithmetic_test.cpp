// order_arithmetic_test.cpp: an order's delivery summary, the stock rule and
// the numbering, without tables or windows.
#include <gtest/gtest.h>

#include <set>

#include "backoffice/sales/order/order_numbering.h"
#include "backoffice/sales/order/order_refused.h"
#include "backoffice/sales/order/order_summary.h"

namespace {

using namespace backoffice::sales;

Currency money(const char* text) { return *Currency::parse(text); }

TEST(OrderSummary, BreakfastPartCarriesTheBalanceAndTotalsTheReceivable) {
  // 10 hamburgers (250), 20 toasts (600; 5 thick, 3 crust cut, 12 plain), 2 groceries (90), 300 carried.
  OrderLineFacts toast{QStringLiteral("B001"), kToastKind, money("20"), money("600"), {}};
  toast.cuts = {money("5"), money("3"), money("12"), money("0")};
  const DeliverySummary s = summarize(
      money("300"), {{QStringLiteral("A001"), kHamburgerKind, money("10"), money("250"), {}}, toast,
                     {QStringLiteral("E001"), QStringLiteral("5"), money("2"), money("90"), {}}});
  EXPECT_EQ(s.hamburgers, 10);
  EXPECT_EQ(s.toasts, 20);
  EXPECT_EQ(s.milk, 0);
  EXPECT_EQ(s.soyMilk, 0);
  EXPECT_EQ(s.carried, money("300"));
  EXPECT_EQ(s.breakfast, money("1150"));
  EXPECT_EQ(s.other, money("90"));
  EXPECT_EQ(s.total, money("1240"));
  EXPECT_EQ(s.cuts, (std::array<std::int64_t, 4>{5, 3, 12, 0}));

  // Milk and soy milk count apart and go with the other goods; an unknown kind too.
  const DeliverySummary drinks =
      summarize(money("0"), {{QStringLiteral("C001"), kMilkKind, money("2.4"), money("60"), {}},
                             {QStringLiteral("D001"), kSoyMilkKind, money("3.5"), money("45"), {}},
                             {QStringLiteral("X001"), QStringLiteral("9"), money("1"), money("5"), {}}});
  EXPECT_EQ(drinks.milk, 2);
  EXPECT_EQ(drinks.soyMilk, 4);  // halves away from zero, as the tables store quantities
  EXPECT_EQ(drinks.other, money("110"));
  EXPECT_EQ(drinks.total, drinks.other);
}

TEST(OrderSummary, StockFollowsOrdersUnlessAtOrBelowMinusHundred) {
  struct Case {
    std::int64_t stock;
    std::vector<const char*> givenBack, taken;
    std::int64_t after;
  } cases[] = {
      {50, {}, {"10"}, 40},                // a new order of 10
      {40, {"10"}, {"12"}, 38},            // changed to 12
      {38, {"12"}, {}, 50},                // deleted
      {-100, {"5"}, {"10"}, -100},         // not kept by orders
      {-150, {}, {"3"}, -150},
      {-99, {}, {"10"}, -109},             // above -100: taken, may go far below zero
      {-99, {}, {"5", "3"}, -104},         // the second line of it finds -104: not taken
      {-105, {"10"}, {"2"}, -105},         // given back neither
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stock);
    std::vector<Currency> back, taken;
    for (const char* q : c.givenBack) back.push_back(money(q));
    for (const char* q : c.taken) taken.push_back(money(q));
    EXPECT_EQ(stockAfterOrder(c.stock, back, taken), c.after);
  }
}

TEST(OrderNumbering, DateAndThreeDigitSequenceDrawnAgainWhileTaken) {
  EXPECT_EQ(OrderNumbering::format(QStringLiteral("20100203"), 1), QStringLiteral("20100203001"));
  int counter = 0;
  const auto draw = [&](const QString& key, const QString& day) {
    EXPECT_EQ(key, QStringLiteral("SE1"));
    EXPECT_EQ(day, QStringLiteral("20100203"));
    return ++counter;
  };
  std::set<QString> stored{QStringLiteral("20100203001"), QStringLiteral("20100203002")};  // after a counter reset
  const auto taken = [&](const QString& number) { return stored.count(number) > 0; };
  EXPECT_EQ(OrderNumbering::assign(QStringLiteral("20100203"), draw, taken), QStringLiteral("20100203003"));
  EXPECT_EQ(counter, 3);  // each pass used a counter value

  // The 1,000th order of a day is refused, nothing is made of it.
  counter = 999;
  EXPECT_THROW(OrderNumbering::assign(QStringLiteral("20100203"), draw, taken), OrderRefused);
  counter = 0;
  EXPECT_THROW(OrderNumbering::assign(QStringLiteral("2010/02/0"), draw, taken), OrderRefused);
  EXPECT_EQ(counter, 0);
}

}  // namespace
