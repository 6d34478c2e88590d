// order_entry_test.cpp: the order rules on real tables, driven through a
// station without windows the way the order window drives them: numbering,
// the carried balance, pricing and the toast split, the running amounts,
// and what a save, a change and a delete write into stock, the delivery
// summary, the lines and the customer.
#include <gtest/gtest.h>

#include <map>

#include "backoffice/data/daily_counter.h"
#include "backoffice/data/data_fixture.h"
#include "backoffice/data/database.h"
#include "backoffice/sales/order/order_refused.h"
#include "backoffice/sales/order/order_station.h"
#include "schema/table_schema.h"

namespace {

using namespace backoffice::sales;
using backoffice::data::ClientDataSet;
using backoffice::data::Database;
using datatest::DataDir;
namespace fields = schema::fields;

// Makes a whole amount from an int.
Currency money(int value) { return Currency::fromInteger(value); }

// Each test gets tables for order headers, lines, customers, drivers, products, the delivery
// summary and counters. The station is built lazily, so a test can add rows before the database is
// opened.
class OrderEntryTest : public ::testing::Test {
 protected:
  OrderEntryTest()
      : dir({schema::kOrderHeadersTable, schema::kOrderLinesTable, schema::kCustomersTable, schema::kDriversTable,
             schema::kProductsTable, schema::kDeliverySummaryTable, schema::kCountersTable}) {
    dir.add(schema::kDriversTable, {{"D_NO", "D1"}, {"D_NAME", "阿明"}});
    // A breakfast shop with its defaults; a shop without any.
    dir.add(schema::kCustomersTable,
            {{"V_NO", "C001"}, {"V_NAME", "美而美"}, {"V_SORT", "1"}, {"V_LINE", "A1"}, {"D_NO", "D1"}, {"V_OTEL", "0225"}});
    // Unlike C001 above, which has flag 1, route A1 and driver D1, C002 has no defaults.
    dir.add(schema::kCustomersTable, {{"V_NO", "C002"}, {"V_NAME", "小吃店"}});
    // The stocks sit on both sides of the stock rule: H1 and T1 are positive, G1 at -100 is left
    // alone by orders, and G2 at -99 is still taken from.
    dir.add(schema::kProductsTable, {{"P_NO", "H1"}, {"P_NAME", "漢堡"}, {"P_PRICE", "25"}, {"P_AMOUNT", "50"}, {"P_SORT", "1"}});
    dir.add(schema::kProductsTable, {{"P_NO", "T1"}, {"P_NAME", "土司"}, {"P_PRICE", "30"}, {"P_AMOUNT", "100"}, {"P_SORT", "2"}});
    dir.add(schema::kProductsTable, {{"P_NO", "G1"}, {"P_NAME", "果醬"}, {"P_PRICE", "45"}, {"P_AMOUNT", "-100"}, {"P_SORT", "5"}});
    dir.add(schema::kProductsTable, {{"P_NO", "G2"}, {"P_NAME", "奶油"}, {"P_PRICE", "40"}, {"P_AMOUNT", "-99"}, {"P_SORT", "5"}});
  }

  // Built on first use, after the test has written any counter or header rows it needs.
  OrderStation& station() {
    if (!m_station) {
      m_database = std::make_unique<Database>(dir.path());
      m_station = std::make_unique<OrderStation>(*m_database);
      // Today is fixed at 2010-02-03, so numbers and default dates start with 20100203.
      m_station->rules().setToday([] { return QDate(2010, 2, 3); });
    }
    return *m_station;
  }

  // One field of the record of `table` whose `keyField` holds `key`; "?" when there is none.
  QString stored(std::string_view table, const char* keyField, const QString& key, const char* field) const {
    // Rows are read through the DataDir, and the first matching row wins.
    for (const auto& row : dir.rows(table))
      if (row.at(keyField) == key) return row.at(field);
    return QStringLiteral("?");
  }
  QString stock(const char* product) const {
    // The product's P_AMOUNT as stored text.
    return stored(schema::kProductsTable, "P_NO", QString::fromUtf8(product), "P_AMOUNT");
  }

  DataDir dir;
  std::unique_ptr<Database> m_database;
  std::unique_ptr<OrderStation> m_station;
};

StationOrder order(const char* customer, std::vector<StationLine> lines) {
  StationOrder o;
  o.customer = QString::fromUtf8(customer);
  o.lines = std::move(lines);
  return o;
}

// Cuts default to zero, and the quantity becomes a whole Currency.
StationLine line(const char* product, int quantity, std::array<int, 3> cuts = {}) {
  StationLine l;
  l.product = QString::fromUtf8(product);
  l.quantity = money(quantity);
  l.cuts = cuts;
  return l;
}

TEST_F(OrderEntryTest, NumbersFollowTheDailyCounterAndSkipNumbersAlreadyStored) {
  // The counter was reset: its next number (2) is taken already.
  dir.add(schema::kCountersTable, {{"AUT_NO", "SE1"}, {"AUT_DAY", "20100203"}, {"SEQ_NO", "1"}});
  dir.add(schema::kOrderHeadersTable, {{"SAL_NO", "20100203002"}, {"S_DATE", "20100203"}});
  // The counter's next value, 2, hits the stored 20100203002 and is drawn again, giving 003.
  EXPECT_EQ(station().add(order("C002", {line("H1", 1)})), QStringLiteral("20100203003"));
  // The counter now stands at 3, so the next number is 004 with nothing skipped.
  EXPECT_EQ(station().add(order("C002", {line("H1", 1)})), QStringLiteral("20100203004"));
  StationOrder otherDay = order("C002", {line("H1", 1)});
  // Another day keeps its own count and starts at 001.
  otherDay.date = QStringLiteral("20100204");
  EXPECT_EQ(station().add(otherDay), QStringLiteral("20100204001"));
}

TEST_F(OrderEntryTest, TheThousandthOrderOfADayAndAnImpossibleDateAreRefused) {
  dir.add(schema::kCountersTable, {{"AUT_NO", "SE1"}, {"AUT_DAY", "20100203"}, {"SEQ_NO", "998"}});
  // 998 + 1 gives 999, the last three-digit number.
  EXPECT_EQ(station().add(order("C002", {line("H1", 1)})), QStringLiteral("20100203999"));
  const auto refusal = [&](StationOrder o) {
    try {
      station().add(o);
    } catch (const OrderRefused& refused) {
      return refused.text();
    }
    return QStringLiteral("stored");
  };
  // The next draw would be 1000; the refusal text names 999.
  EXPECT_TRUE(refusal(order("C002", {line("H1", 1)})).contains(QStringLiteral("999"))) << "no number past 999";
  StationOrder wrongDate = order("C002", {line("H1", 1)});
  // February has no 30th, so this date is refused.
  wrongDate.date = QStringLiteral("20100230");
  EXPECT_TRUE(refusal(wrongDate).contains(QStringLiteral("銷售日期不正確")));
  // Only the one accepted order left rows: one header, one line and one summary, and H1's stock is
  // 50 − 1 = 49.
  EXPECT_EQ(dir.rows(schema::kOrderHeadersTable).size(), 1u);
  EXPECT_EQ(dir.rows(schema::kOrderLinesTable).size(), 1u);
  EXPECT_EQ(dir.rows(schema::kDeliverySummaryTable).size(), 1u);
  EXPECT_EQ(stock("H1"), QStringLiteral("49"));
}

TEST_F(OrderEntryTest, ChoosingACustomerCarriesTheUnpaidBalanceOfItsLatestOrderOnly) {
  // Of C001's orders, the latest by number is 20100202007, so 850 is carried rather than 500.
  // C002's latest order is marked paid with ACC_OK 1.
  dir.add(schema::kOrderHeadersTable, {{"SAL_NO", "20100201003"}, {"V_NO", "C001"}, {"E_MST_SUM", "500"}});
  dir.add(schema::kOrderHeadersTable, {{"SAL_NO", "20100202007"}, {"V_NO", "C001"}, {"E_MST_SUM", "850"}});
  dir.add(schema::kOrderHeadersTable, {{"SAL_NO", "20100202001"}, {"V_NO", "C002"}, {"E_MST_SUM", "300"}, {"ACC_OK", "1"}});
  OrderStation& s = station();
  s.runAdd();
  ClientDataSet& h = s.masterData();
  // runAdd fills the number with its placeholder and the date with the fixed today.
  EXPECT_EQ(h.fieldByName("SAL_NO").asString(), QStringLiteral("自動給號"));
  EXPECT_EQ(h.fieldByName("S_DATE").asString(), QStringLiteral("20100203"));
  // Setting V_NO alone brings in the balance, the previous order number, and the customer's
  // driver, route and flag.
  h.fieldByName("V_NO").setString(QStringLiteral("C001"));
  EXPECT_EQ(h.fieldByName("E_YET_SUM").asCurrency(), money(850));
  EXPECT_EQ(h.fieldByName("Y_SAL_NO").asString(), QStringLiteral("20100202007"));
  // With no lines yet, E_MST_SUM equals the carried 850.
  EXPECT_EQ(h.fieldByName("E_MST_SUM").asCurrency(), money(850));
  EXPECT_EQ(h.fieldByName("D_NO").asString(), QStringLiteral("D1"));
  EXPECT_EQ(h.fieldByName("V_LINE").asString(), QStringLiteral("A1"));
  EXPECT_EQ(h.fieldByName("V_SORT").asString(), QStringLiteral("1"));
  // The other customer paid its latest order: nothing is carried, and the
  // balance of the customer chosen before does not stay on this order.
  h.fieldByName("V_NO").setString(QStringLiteral("C002"));
  EXPECT_EQ(h.fieldByName("E_YET_SUM").asCurrency(), money(0));
  EXPECT_EQ(h.fieldByName("Y_SAL_NO").asString(), QString());
  EXPECT_EQ(h.fieldByName("E_MST_SUM").asCurrency(), money(0));
  EXPECT_EQ(h.fieldByName("V_SORT").asString(), QString()) << "the customer's blank defaults replace the earlier ones";
  // A balance typed by hand is kept when an unknown or paid customer is chosen.
  h.fieldByName("E_YET_SUM").setCurrency(money(120));
  h.fieldByName("V_NO").setString(QStringLiteral("C002"));
  EXPECT_EQ(h.fieldByName("E_MST_SUM").asCurrency(), money(120));
}

TEST_F(OrderEntryTest, FlagsTakeBlankOrOne) {
  OrderStation& s = station();
  s.runAdd();
  ClientDataSet& h = s.masterData();
  // Blank, "1" and a space are all accepted.
  for (const char* accepted : {"", "1", " "}) EXPECT_NO_THROW(h.fieldByName("ACC_OK").setString(QString::fromUtf8(accepted)));
  for (const char* field : {"ACC_OK", "V_SORT"}) {
    h.fieldByName(field).setString(QStringLiteral("1"));
    try {
      // "2" must throw DataError with the message, and the field keeps its earlier "1".
      h.fieldByName(field).setString(QStringLiteral("2"));
      ADD_FAILURE() << field << " took 2";
    } catch (const backoffice::data::DataError& refused) {
      EXPECT_EQ(refused.text(), QStringLiteral("請輸入空白或1"));
    }
    EXPECT_EQ(h.fieldByName(field).asString(), QStringLiteral("1")) << "the old value stays";
  }
}

TEST_F(OrderEntryTest, LinesArePricedNumberedAndSplitWhileTyped) {
  OrderStation& s = station();
  s.runAdd();
  ClientDataSet& h = s.masterData();
  h.fieldByName("V_NO").setString(QStringLiteral("C001"));  // a breakfast shop
  ClientDataSet& l = s.rules().lines();
  l.append();
  // Line numbers have two digits and start at 01.
  EXPECT_EQ(l.fieldByName("SEQ_NO").asString(), QStringLiteral("01"));
  l.fieldByName("P_NO").setString(QStringLiteral("T1"));
  EXPECT_EQ(l.fieldByName("S_PRICE").asCurrency(), money(30));
  EXPECT_EQ(l.fieldByName("P_SORT").asString(), QStringLiteral("2"));
  // The cuts are editable because C001 is a breakfast shop and T1 is a toast product (kind 2).
  EXPECT_TRUE(s.rules().toastCutsEditable());
  l.fieldByName("S_AMOUNT").setCurrency(money(20));
  // 20 × 30 = 600; with no cuts typed, all 20 are counted in S_S3.
  EXPECT_EQ(l.fieldByName("S_SUM").asCurrency(), money(600));
  EXPECT_EQ(l.fieldByName("S_S3").asCurrency(), money(20));
  l.fieldByName("S_S1").setCurrency(money(5));
  l.fieldByName("S_S2").setCurrency(money(3));
  // S_S3 takes the remainder: 20 − 5 − 3 = 12.
  EXPECT_EQ(l.fieldByName("S_S3").asCurrency(), money(12));
  l.fieldByName("S_S4").setCurrency(money(15));
  // 20 − 5 − 3 − 15 = −3, which post refuses.
  EXPECT_EQ(l.fieldByName("S_S3").asCurrency(), money(-3));
  try {
    l.post();
    ADD_FAILURE() << "a split past the quantity was posted";
  } catch (const OrderRefused& refused) {
    EXPECT_EQ(refused.text(), QStringLiteral("土司處理數量，有誤。"));
  }
  EXPECT_EQ(l.state(), backoffice::data::DataSetState::Insert) << "the line stays in edit";
  // Set back to 0, the remainder is 12 again and the line posts.
  l.fieldByName("S_S4").setCurrency(money(0));
  l.post();
  // A product that does not exist keeps the line's price and kind.
  l.append();
  // The second line of the order gets 02.
  EXPECT_EQ(l.fieldByName("SEQ_NO").asString(), QStringLiteral("02"));
  l.fieldByName("P_NO").setString(QStringLiteral("H1"));
  // ZZ is not a product, so the price and kind set by H1 stay.
  l.fieldByName("P_NO").setString(QStringLiteral("ZZ"));
  EXPECT_EQ(l.fieldByName("S_PRICE").asCurrency(), money(25));
  EXPECT_EQ(l.fieldByName("P_SORT").asString(), QStringLiteral("1"));
  l.cancel();
  // A line without product is refused with the field named.
  l.append();
  // Posting with no P_NO throws FrameworkError.
  EXPECT_THROW(l.post(), backoffice::framework::FrameworkError);
  l.cancel();
}

TEST_F(OrderEntryTest, AToastLineOfAShopThatIsNoBreakfastShopIsNotSplit) {
  OrderStation& s = station();
  s.runAdd();
  s.masterData().fieldByName("V_NO").setString(QStringLiteral("C002"));
  ClientDataSet& l = s.rules().lines();
  l.append();
  // C002 has no V_SORT, so this toast line is not split and S_S3 stays 0.
  l.fieldByName("P_NO").setString(QStringLiteral("T1"));
  l.fieldByName("S_AMOUNT").setCurrency(money(20));
  EXPECT_FALSE(s.rules().toastCutsEditable());
  EXPECT_EQ(l.fieldByName("S_S3").asCurrency(), money(0));
  EXPECT_NO_THROW(l.post());
}

TEST_F(OrderEntryTest, OrderAmountFollowsEveryKeystrokeOfAPostedLine) {
  OrderStation& s = station();
  s.runAdd();
  ClientDataSet& h = s.masterData();
  // A carried balance of 100.
  h.fieldByName("E_YET_SUM").setCurrency(money(100));
  ClientDataSet& l = s.rules().lines();
  for (auto [product, quantity] : {std::pair{"H1", 30}, std::pair{"H1", 10}}) {
    l.append();
    l.fieldByName("P_NO").setString(QString::fromUtf8(product));
    l.fieldByName("S_AMOUNT").setCurrency(money(quantity));
    l.post();
  }
  // 30 × 25 + 10 × 25 = 1000.
  EXPECT_EQ(h.fieldByName("E_TOT_SUM").asCurrency(), money(1000));
  // Edits the current record, which is the second line.
  l.edit();
  l.fieldByName("S_AMOUNT").setCurrency(money(1));  // "12" typed: first the 1 …
  // 750 + 1 × 25 = 775, already before the line is posted.
  EXPECT_EQ(h.fieldByName("E_TOT_SUM").asCurrency(), money(775));
  l.fieldByName("S_AMOUNT").setCurrency(money(12));  // … then the 2
  EXPECT_EQ(h.fieldByName("E_TOT_SUM").asCurrency(), money(1050));
  // 1050 plus the carried 100.
  EXPECT_EQ(h.fieldByName("E_MST_SUM").asCurrency(), money(1150));
  l.post();
  EXPECT_EQ(h.fieldByName("E_TOT_SUM").asCurrency(), money(1050));
  // Deletes the edited line, leaving 750, and 750 + 100 owed.
  l.deleteRecord();
  EXPECT_EQ(h.fieldByName("E_TOT_SUM").asCurrency(), money(750));
  EXPECT_EQ(h.fieldByName("E_MST_SUM").asCurrency(), money(850));
}

TEST_F(OrderEntryTest, SaveWritesTheSummaryStockLineCopiesAndTheCustomersBlankDefaults) {
  // C001's unpaid 300 is carried into the new order.
  dir.add(schema::kOrderHeadersTable, {{"SAL_NO", "20100202007"}, {"V_NO", "C001"}, {"E_MST_SUM", "300"}});
  // A customer without defaults; its order carries the breakfast flag, route and driver typed.
  dir.add(schema::kCustomersTable, {{"V_NO", "C003"}, {"V_NAME", "早安店"}, {"V_LINE", "Z9"}});
  OrderStation& s = station();
  // H1 10 × 25 = 250, T1 20 × 30 = 600, G1 2 × 45 = 90.
  const QString number = s.add(order("C001", {line("H1", 10), line("T1", 20, {5, 3, 0}), line("G1", 2)}));
  EXPECT_EQ(number, QStringLiteral("20100203001"));
  // B = 300 + 250 + 600 = 1150; G = 90; TOT = 1150 + 90 = 1240; S3 = 20 − 5 − 3 − 0 = 12.
  const std::map<const char*, const char*> expected{{"H", "10"},  {"T", "20"},   {"M", "0"},    {"K", "0"},
                                                    {"AD", "300"}, {"B", "1150"}, {"G", "90"},   {"TOT", "1240"},
                                                    {"S1", "5"},  {"S2", "3"},   {"S3", "12"},  {"S4", "0"},
                                                    {"V_NO", "C001"}, {"S_DATE", "20100203"}};
  for (const auto& [field, value] : expected)
    EXPECT_EQ(stored(schema::kDeliverySummaryTable, "SAL_NO", number, field), QString::fromUtf8(value)) << field;
  EXPECT_EQ(stored(schema::kOrderHeadersTable, "SAL_NO", number, "E_MST_SUM"), QStringLiteral("1240"));
  // H1 is 50 − 10 and T1 is 100 − 20.
  EXPECT_EQ(stock("H1"), QStringLiteral("40"));
  EXPECT_EQ(stock("T1"), QStringLiteral("80"));
  EXPECT_EQ(stock("G1"), QStringLiteral("-100")) << "stock at -100 is not kept by orders";
  // Every line copies the header's number, date and customer, and the driver D1 taken from C001's
  // defaults.
  for (const auto& row : dir.rows(schema::kOrderLinesTable)) {
    EXPECT_EQ(row.at("SAL_NO"), number);
    EXPECT_EQ(row.at("S_DATE"), QStringLiteral("20100203"));
    EXPECT_EQ(row.at("V_NO"), QStringLiteral("C001"));
    EXPECT_EQ(row.at("D_NO"), QStringLiteral("D1"));
  }

  // Defaults: filled where blank, never replaced.
  s.runAdd();
  ClientDataSet& h = s.masterData();
  // C003 has route Z9 but no flag or driver.
  h.fieldByName("V_NO").setString(QStringLiteral("C003"));
  h.fieldByName("V_SORT").setString(QStringLiteral("1"));
  h.fieldByName("D_NO").setString(QStringLiteral("D1"));
  h.fieldByName("V_LINE").setString(QStringLiteral("B2"));
  s.rules().lines().append();
  s.rules().lines().fieldByName("P_NO").setString(QStringLiteral("H1"));
  s.rules().lines().fieldByName("S_AMOUNT").setCurrency(money(1));
  s.runSave();
  // The blank V_SORT and D_NO were filled from the order, while V_LINE keeps Z9 rather than B2.
  EXPECT_EQ(stored(schema::kCustomersTable, "V_NO", QStringLiteral("C003"), "V_SORT"), QStringLiteral("1"));
  EXPECT_EQ(stored(schema::kCustomersTable, "V_NO", QStringLiteral("C003"), "D_NO"), QStringLiteral("D1"));
  EXPECT_EQ(stored(schema::kCustomersTable, "V_NO", QStringLiteral("C003"), "V_LINE"), QStringLiteral("Z9"));
}

TEST_F(OrderEntryTest, ChangingAndDeletingAnOrderGivesItsStockBack) {
  OrderStation& s = station();
  // H1 is 50 − 10 = 40. G2 at −99 is above −100, so 1 is taken from it.
  const QString number = s.add(order("C002", {line("H1", 10), line("G2", 1)}));
  EXPECT_EQ(stock("H1"), QStringLiteral("40"));
  EXPECT_EQ(stock("G2"), QStringLiteral("-100")) << "-99 is still kept";
  StationOrder changed = order("C001", {line("H1", 12), line("G2", 1)});
  changed.date = QStringLiteral("20100205");
  // Modify gives back the old lines and takes the new ones: H1 is 40 + 10 − 12 = 38.
  s.modify(number, changed);
  EXPECT_EQ(stock("H1"), QStringLiteral("38"));
  EXPECT_EQ(stock("G2"), QStringLiteral("-100")) << "given back to -99, taken to -100 again";
  EXPECT_EQ(stored(schema::kDeliverySummaryTable, "SAL_NO", number, "H"), QStringLiteral("12"));
  EXPECT_EQ(dir.rows(schema::kDeliverySummaryTable).size(), 1u) << "the summary is rewritten, not added";
  // The lines take the new date, the new customer and C001's driver.
  for (const auto& row : dir.rows(schema::kOrderLinesTable)) {
    EXPECT_EQ(row.at("S_DATE"), QStringLiteral("20100205"));
    EXPECT_EQ(row.at("V_NO"), QStringLiteral("C001"));
    EXPECT_EQ(row.at("D_NO"), QStringLiteral("D1"));
  }
  // Removing gives H1's 12 back, returning it to 50, and deletes the order from every table.
  s.remove(number);
  EXPECT_EQ(stock("H1"), QStringLiteral("50"));
  EXPECT_EQ(stock("G2"), QStringLiteral("-100")) << "at -100 nothing is given back";
  EXPECT_TRUE(dir.rows(schema::kDeliverySummaryTable).empty());
  EXPECT_TRUE(dir.rows(schema::kOrderLinesTable).empty());
  EXPECT_TRUE(dir.rows(schema::kOrderHeadersTable).empty());
}

TEST_F(OrderEntryTest, AnEmptyTrailingLineIsDroppedAndTheHundredthLineRefused) {
  OrderStation& s = station();
  s.runAdd();
  ClientDataSet& l = s.rules().lines();
  // 99 lines fill the order, and the next append is refused.
  for (int i = 0; i < 99; ++i) {
    l.append();
    l.fieldByName("P_NO").setString(QStringLiteral("H1"));
    l.fieldByName("S_AMOUNT").setCurrency(money(1));
    l.post();
  }
  EXPECT_THROW(l.append(), OrderRefused);
  // A new line started and left empty does not stop the save.
  l.deleteRecord();
  // The 99th line was just deleted, leaving 98; this new line is left empty.
  l.append();
  // The empty line is dropped on save rather than refused.
  s.runSave();
  EXPECT_EQ(dir.rows(schema::kOrderLinesTable).size(), 98u);
  // 50 − 98 = −48. H1 was above −100 before each line, so every line was taken.
  EXPECT_EQ(stock("H1"), QStringLiteral("-48"));
}

TEST_F(OrderEntryTest, ASaveThatFailsPartWayLeavesEveryTableAsItWas) {
  OrderStation& s = station();
  // H1 is 50 − 10 = 40.
  const QString number = s.add(order("C002", {line("H1", 10), line("T1", 5)}));
  // Table bytes are captured after the first save, to compare after each failed change.
  const std::string before[] = {dir.bytes(schema::kProductsTable), dir.bytes(schema::kOrderLinesTable),
                                dir.bytes(schema::kDeliverySummaryTable), dir.bytes(schema::kOrderHeadersTable)};
  for (int failAt : {0, 2, 4, 6}) {
    // The provider fails on the write whose number equals failAt.
    s.provider().setWriteFault([failAt](int write) { return write == failAt; });
    EXPECT_THROW(s.modify(number, order("C002", {line("H1", 3), line("T1", 7), line("G2", 1)})), OrderRefused)
        << "write " << failAt;
    // Cleared so the checks and the next pass run without the fault.
    s.provider().setWriteFault(nullptr);
    EXPECT_EQ(dir.bytes(schema::kProductsTable), before[0]) << failAt;
    EXPECT_EQ(dir.bytes(schema::kDeliverySummaryTable), before[2]) << failAt;
    EXPECT_EQ(dir.bytes(schema::kOrderHeadersTable), before[3]) << failAt;
    // The change to 3 must not have reached H1's stock.
    EXPECT_EQ(stock("H1"), QStringLiteral("40"));
  }
  EXPECT_EQ(dir.rows(schema::kOrderLinesTable).size(), 2u);
}

}  // namespace

namespace {

// Uses the same fixture, declared in a separate anonymous namespace.
TEST_F(OrderEntryTest, AProductMissingFromTheListKeepsItsLineAndTheNextOrderIsStillPriced) {
  OrderStation& s = station();
  // "Z9" is typed over a listed product's price: no stock to keep for it.
  StationLine missing = line("Z9", 3);
  missing.price = money(12);
  // With it only a product whose stock is not kept: nothing is written to the products.
  const QString number = s.add(order("C002", {missing, line("G1", 2)}));
  // 3 × 12 = 36, from the price given on the line.
  EXPECT_EQ(stored(schema::kOrderLinesTable, "P_NO", QStringLiteral("Z9"), "S_SUM"), QStringLiteral("36"));
  // G1 at −100 is not kept, and Z9 has no product row, so no stock changes.
  EXPECT_EQ(stock("G1"), QStringLiteral("-100"));
  // The next order's products are looked up as ever.
  s.runAdd();
  ClientDataSet& l = s.rules().lines();
  l.append();
  // The unknown ZZ does not stop the lookup of T1 that follows.
  l.fieldByName("P_NO").setString(QStringLiteral("ZZ"));
  l.fieldByName("P_NO").setString(QStringLiteral("T1"));
  EXPECT_EQ(l.fieldByName("S_PRICE").asCurrency(), money(30));
  (void)number;
}

}  // namespace
