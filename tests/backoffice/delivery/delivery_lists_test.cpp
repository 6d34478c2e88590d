// delivery_lists_test.cpp: the drivers' two delivery lists on orders saved
// through a station without windows (so the lines, the delivery summaries
// and the customers' defaults are what the order window writes): what each
// list gathers for its conditions, and the pages its report lays out
// (groups per route and run, 小計, 累計, page headers, "printed / rows").
#include <gtest/gtest.h>

#include "backoffice/delivery/delivery_fixture.h"
#include "backoffice/sales/report/tglo_prnta.h"
#include "backoffice/sales/report/tsal_prnta.h"

namespace {

using namespace deliverytest;

// Four orders are added, three on the conditions' day and one on 20100204. Only the three on the
// listed day are gathered, so 3 × 10 = 30 units at 25 each give 750, and the 99 units never count.
TEST_F(DeliveryLists, ThreeOrdersOfOneProductGiveOneRowAndSplitByRouteGivesAPagePerRoute) {
  add("C001", {line("0101", 10)});
  add("C002", {line("0101", 10)});
  add("C003", {line("0101", 10)});
  add("C001", {line("0101", 99)}, "20100204");  // another day
  // conditions(false) does not split by route, so every order of product 0101 folds into a single
  // row whatever its customer's route.
  const std::vector<ProductDeliveryRow> whole = products(conditions(false));
  ASSERT_EQ(whole.size(), 1u);
  EXPECT_EQ(whole[0].productCode, QStringLiteral("0101"));
  EXPECT_EQ(whole[0].productName, QStringLiteral("豬肉漢堡"));
  EXPECT_EQ(whole[0].quantity, 30);
  EXPECT_EQ(whole[0].amount, Currency::fromInteger(750));

  TSAL_PRNTA single(printOf(conditions(false)), whole);
  // The unsplit list fits on one page of 95 × 279.4 mm. With no split the route header stays
  // blank, and 小計 and 累計 both equal the single row's 750.
  const PageList one = single.layOut();
  ASSERT_EQ(one.pages.size(), 1u);
  EXPECT_DOUBLE_EQ(one.page.paperMm.width(), 95.0);
  EXPECT_DOUBLE_EQ(one.page.paperMm.height(), 279.4);
  const LaidOutPage& page = one.pages[0];
  EXPECT_EQ(texts(page, "pageHeader", "title"), QStringList{QStringLiteral("晴禾食品行 司機商品送貨清單")});
  EXPECT_EQ(texts(page, "pageHeader", "saleDate"), QStringList{QStringLiteral("2010/02/03")});
  EXPECT_EQ(texts(page, "pageHeader", "route"), QStringList{QString()});  // not split: blank
  EXPECT_EQ(texts(page, "pageHeader", "kind"), QStringList{QStringLiteral("全部")});
  EXPECT_EQ(texts(page, "detail", "quantity"), QStringList{QStringLiteral("30")});
  EXPECT_EQ(texts(page, "detail", "amount"), QStringList{QStringLiteral("750")});
  EXPECT_EQ(texts(page, "groupFooter", "subtotal"), QStringList{QStringLiteral("750")});
  EXPECT_EQ(texts(page, "summary", "grandTotal"), QStringList{QStringLiteral("750")});
  // rowsPrinted counts the rows printed up to this page and rowsInList counts every row of the
  // list; they are joined here, giving 1 and 1.
  EXPECT_EQ(texts(page, "pageFooter", "rowsPrinted") + texts(page, "pageFooter", "rowsInList"),
            (QStringList{QStringLiteral("1"), QStringLiteral("1")}));

  // Splitting by route and run separates C001 and C002 (route A1, no run), at 20 units and 500,
  // from C003 on route B2, at 10 units and 250.
  const std::vector<ProductDeliveryRow> split = products(conditions(true));
  ASSERT_EQ(split.size(), 2u);
  EXPECT_EQ(split[0].route + split[0].run, QStringLiteral("A1"));
  EXPECT_EQ(split[0].quantity, 20);
  EXPECT_EQ(split[1].route, QStringLiteral("B2"));
  EXPECT_EQ(split[1].amount, Currency::fromInteger(250));
  TSAL_PRNTA byRoute(printOf(conditions(true)), split);
  const PageList two = byRoute.layOut();
  // Each route-and-run group starts its own page. Page 2's 小計 is only its 250, its 累計 carries the
  // running 750, and rowsPrinted has reached 2.
  ASSERT_EQ(two.pages.size(), 2u);
  EXPECT_EQ(texts(two.pages[0], "pageHeader", "route"), QStringList{QStringLiteral("A1")});
  EXPECT_EQ(texts(two.pages[0], "groupFooter", "subtotal"), QStringList{QStringLiteral("500")});
  EXPECT_EQ(texts(two.pages[1], "pageHeader", "route"), QStringList{QStringLiteral("B2")});
  EXPECT_EQ(texts(two.pages[1], "pageHeader", "page"), QStringList{QStringLiteral("2")});
  EXPECT_EQ(texts(two.pages[1], "groupFooter", "subtotal"), QStringList{QStringLiteral("250")});
  EXPECT_EQ(texts(two.pages[1], "summary", "grandTotal"), QStringList{QStringLiteral("750")});
  EXPECT_EQ(texts(two.pages[1], "pageFooter", "rowsPrinted"), QStringList{QStringLiteral("2")});
}

// The fourth argument of add is the run: C001 and C003 are on run 1, C002 and C004 on run 2.
// C004's G1 is the only grocery line.
TEST_F(DeliveryLists, ConditionsKeepTheOrdersOfTheirRouteRunKindAndDriver) {
  add("C001", {line("0101", 1)}, kDay, "1");
  add("C002", {line("0101", 2)}, kDay, "2");
  add("C003", {line("0101", 4)}, kDay, "1");
  add("C004", {line("G1", 8)}, kDay, "2");
  const auto quantities = [this](const DeliveryConditions& c) {
    qint64 sum = 0;
    for (const auto& row : products(c)) sum += row.quantity;
    return sum;
  };
  // Quantities 1, 2, 4 and 8 make each sum show which orders matched. 11 = 1 + 2 + 8 is route A1
  // on any run, so C003 is elsewhere. 10 = 2 + 8 is A1 run 2, and 5 = 1 + 4 is run 1 on any route.
  // Breakfast shops give 7 and grocery 8, and the unknown route ZZ gives 0.
  struct Case {
    const char* route;
    const char* run;
    ShopKind kind;
    qint64 expected;
  } cases[] = {
      {"", "", ShopKind::All, 15},       {"A1", "", ShopKind::All, 11},  // every run of the route
      {"A1", "2", ShopKind::All, 10},    {"", "1", ShopKind::All, 5},
      {"", "", ShopKind::Breakfast, 7},  {"", "", ShopKind::Grocery, 8},
      {"ZZ", "", ShopKind::All, 0},
  };
  for (const Case& c : cases) {
    DeliveryConditions given = conditions(false);
    given.route = QString::fromUtf8(c.route);
    given.run = QString::fromUtf8(c.run);
    given.shopKind = c.kind;
    // The failure message names the case's route, run and kind, so a wrong sum points at its row
    // of the table.
    EXPECT_EQ(quantities(given), c.expected) << c.route << "/" << c.run << "/" << static_cast<int>(c.kind);
  }
  // Driver D2 has none of these orders, so the result is an empty sum, not an error.
  EXPECT_EQ(quantities(conditions(false, "D2")), 0);
  // A driver number that is only a space is refused by products() with DeliveryConditionError, not
  // answered with an empty list.
  try {
    (void)products(conditions(false, " "));
    ADD_FAILURE() << "a blank driver was taken";
  } catch (const DeliveryConditionError& error) {
    EXPECT_STREQ(error.what(), "司機編號，不可空白！");
  }
}

TEST_F(DeliveryLists, TheCustomerListPrintsEachOrdersSummaryAndDropsADeletedOrder) {
  // This earlier day's 12 units at 25 each are the 300 that the listed day's C001 order carries as
  // unpaid.
  add("C001", {line("0101", 12)}, "20100202");  // 300 left unpaid
  const QString number =
      add("C001", {line("0101", 10), line("T1", 20, {5, 3, 0}), line("G1", 2)});
  const QString paid = add("C002", {line("M1", 3)}, kDay, "", "1");
  const QString other = add("C004", {line("G1", 1)}, kDay, "2");

  std::vector<CustomerDeliveryRow> rows = customers(conditions(true));
  ASSERT_EQ(rows.size(), 3u);
  // Split: route A1 run "" (早安 before 美而美 in the stored order of names), then A1 run 2.
  EXPECT_EQ(rows[0].orderNumber, paid);
  EXPECT_EQ(rows[1].orderNumber, number);
  EXPECT_EQ(rows[2].orderNumber, other);
  const CustomerDeliveryRow& r = rows[1];
  EXPECT_EQ(r.customerName, QStringLiteral("美而美"));
  EXPECT_EQ((std::vector<int>{r.hamburgers, r.toasts, r.milk, r.soyMilk}), (std::vector<int>{10, 20, 0, 0}));
  EXPECT_EQ(r.unpaid, Currency::fromInteger(300));
  EXPECT_EQ(r.breakfast, Currency::fromInteger(1150));
  EXPECT_EQ(r.other, Currency::fromInteger(90));
  // Receivable is breakfast plus other, 1150 + 90 = 1240. The 300 unpaid is listed beside it and
  // is not added in.
  EXPECT_EQ(r.receivable, Currency::fromInteger(1240));
  EXPECT_EQ((std::vector<int>{r.toastThick, r.toastCrustCut, r.toastPlain, r.toastWholeWheat}),
            (std::vector<int>{5, 3, 12, 0}));

  TGLO_PRNTA report(printOf(conditions(true)), rows);
  const PageList list = report.layOut();
  ASSERT_EQ(list.pages.size(), 1u);
  EXPECT_DOUBLE_EQ(list.page.paperMm.width(), 215.9);
  const LaidOutPage& page = list.pages[0];
  QStringList printed;
  for (const char* name : {"hamburgers", "toasts", "milk", "soyMilk", "unpaid", "breakfast", "other", "receivable",
                           "toastThick", "toastCrustCut", "toastPlain", "toastWholeWheat"})
    printed << texts(page, "detail", name)[1];
  EXPECT_EQ(printed.join(' '), QStringLiteral("10 20 0 0 300 1,150 90 1,240 5 3 12 0"));
  // Only the order added with the extra "1" argument, the first row, prints 是 under paid.
  EXPECT_EQ(texts(page, "detail", "paid"), (QStringList{QStringLiteral("是"), QString(), QString()}));
  // Two groups (A1 with two orders, A1 run 2), each with its own 小計 and route.
  EXPECT_EQ(texts(page, "groupFooter", "receivable"),
            (QStringList{QStringLiteral("1,300"), QStringLiteral("45")}));
  EXPECT_EQ(texts(page, "groupFooter", "groupRun"), (QStringList{QString(), QStringLiteral("2")}));
  EXPECT_EQ(texts(page, "summary", "receivable"), QStringList{QStringLiteral("1,345")});
  EXPECT_EQ(texts(page, "summary", "hamburgers"), QStringList{QStringLiteral("10")});

  // Not split: one group by name; the footer shows the conditions (none).
  rows = customers(conditions(false));
  ASSERT_EQ(rows.size(), 3u);
  TGLO_PRNTA whole(printOf(conditions(false)), rows);
  const PageList one = whole.layOut();
  // Without the split all three orders fall into one group, so its 小計 already equals the whole
  // 1,345.
  EXPECT_EQ(texts(one.pages[0], "groupFooter", "receivable"), QStringList{QStringLiteral("1,345")});

  // Removing the order through the station takes it out of the next gathering, so only the two
  // other orders come back.
  station().remove(number);
  rows = customers(conditions(true));
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_NE(rows[0].orderNumber, number);
  EXPECT_NE(rows[1].orderNumber, number);
}

TEST_F(DeliveryLists, AnEmptyListStillPrintsItsPageWithZeroTotals) {
  // An empty row list still lays out one page, so the headers, the zero 累計 and "0" rows are
  // printed rather than nothing.
  TSAL_PRNTA products(printOf(conditions(true)), {});
  const PageList a = products.layOut();
  ASSERT_EQ(a.pages.size(), 1u);
  EXPECT_EQ(texts(a.pages[0], "summary", "grandTotal"), QStringList{QStringLiteral("0")});
  TGLO_PRNTA customers(printOf(conditions(true)), {});
  const PageList b = customers.layOut();
  ASSERT_EQ(b.pages.size(), 1u);
  EXPECT_EQ(texts(b.pages[0], "pageFooter", "rowsInList"), QStringList{QStringLiteral("0")});
}

}  // namespace
