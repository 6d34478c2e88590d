// delivery_fixture.h: a data directory with drivers, customers on two
// routes (breakfast shops and a grocery) and products of every kind, and
// orders saved into it through a station without windows, as the order
// window saves them (lines, delivery summaries, customer defaults).
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "backoffice/data/data_fixture.h"
#include "backoffice/data/database.h"
#include "backoffice/report/page_list.h"
#include "backoffice/sales/order/order_station.h"
#include "backoffice/sales/report/delivery_gathering.h"
#include "backoffice/sales/report/delivery_list_print.h"
#include "schema/table_schema.h"

namespace deliverytest {

using namespace backoffice::sales;
using backoffice::data::Database;
using backoffice::report::LaidOutPage;
using backoffice::report::PageList;
using backoffice::report::PlacedKind;

// Sale date used by every order and condition the fixture builds; it is also the day the station's
// clock is pinned to.
inline constexpr const char* kDay = "20100203";

// The texts one band drew on a page under one item name, in order.
inline QStringList texts(const LaidOutPage& page, std::string_view band, std::string_view name) {
  // Collects, in page order, the text of each text item matching both band and name; items of
  // other kinds are skipped.
  QStringList out;
  for (const auto& item : page.items)
    if (item.kind == PlacedKind::Text && item.band == band && item.name == name) out << item.text;
  return out;
}

class DeliveryLists : public ::testing::Test {
 protected:
  DeliveryLists()
      : dir({schema::kOrderHeadersTable, schema::kOrderLinesTable, schema::kCustomersTable, schema::kDriversTable,
             schema::kProductsTable, schema::kDeliverySummaryTable, schema::kCountersTable, schema::kSettingsTable}) {
    // The name in the settings row matches the company name that printOf passes.
    dir.add(schema::kSettingsTable, {{"SEQ_NO", "001"}, {"CUS_STR", "晴禾食品行"}});
    dir.add(schema::kDriversTable, {{"D_NO", "D1"}, {"D_NAME", "阿明"}});
    dir.add(schema::kDriversTable, {{"D_NO", "D2"}, {"D_NAME", "阿華"}});
    // Breakfast shops on routes A1 and B2, a grocery on A1 run 2.
    customer("C001", "美而美", "1", "A1");
    customer("C002", "早安", "1", "A1");
    customer("C003", "晨間", "1", "B2");
    customer("C004", "雜貨店", "", "A1");
    product("0101", "豬肉漢堡", "25", "1");
    product("T1", "白土司", "30", "2");
    product("G1", "果醬", "45", "5");
    product("M1", "鮮奶", "20", "3");
  }

  void customer(const char* number, const char* name, const char* breakfast, const char* route) {
    dir.add(schema::kCustomersTable, {{"V_NO", number},
                                      {"V_NAME", QString::fromUtf8(name)},
                                      {"V_SORT", breakfast},
                                      {"V_LINE", route},
                                      {"D_NO", "D1"}});
  }
  // Each product gets the given price, a P_AMOUNT of 1000 and the given P_SORT kind.
  void product(const char* code, const char* name, const char* price, const char* kind) {
    dir.add(schema::kProductsTable, {{"P_NO", code},
                                     {"P_NAME", QString::fromUtf8(name)},
                                     {"P_PRICE", price},
                                     {"P_AMOUNT", "1000"},
                                     {"P_SORT", kind}});
  }

  // The database and station are made on first use, after the constructor's rows are in the
  // directory. They are then kept for the rest of the test, so every later add goes through one
  // station.
  OrderStation& station() {
    if (!m_station) {
      m_database = std::make_unique<Database>(dir.path());
      m_station = std::make_unique<OrderStation>(*m_database);
      // Pins today to kDay's date, so the station's date rules judge orders for that day.
      m_station->rules().setToday([] { return QDate(2010, 2, 3); });
    }
    return *m_station;
  }

  // Date defaults to kDay, and run and paid default to empty. Returns what the station's add
  // returns for the order.
  QString add(const char* customer, std::vector<StationLine> lines, const char* date = kDay, const char* run = "",
              const char* paid = "") {
    StationOrder o;
    o.customer = QString::fromUtf8(customer);
    o.date = QString::fromUtf8(date);
    o.run = QString::fromUtf8(run);
    o.paid = QString::fromUtf8(paid);
    o.lines = std::move(lines);
    return station().add(o);
  }

  // The quantity is a whole number turned into Currency; the three cuts default to zero.
  static StationLine line(const char* product, int quantity, std::array<int, 3> cuts = {}) {
    StationLine l;
    l.product = QString::fromUtf8(product);
    l.quantity = Currency::fromInteger(quantity);
    l.cuts = cuts;
    return l;
  }

  // split sets splitByRouteAndRun. The default driver D1 is the one every fixture customer has.
  static DeliveryConditions conditions(bool split, const char* driver = "D1") {
    DeliveryConditions c;
    c.saleDate = QString::fromUtf8(kDay);
    c.driver = QString::fromUtf8(driver);
    c.splitByRouteAndRun = split;
    return c;
  }

  // Each gathering opens its own Database on the directory, so it reads what the station has
  // written to the files.
  std::vector<ProductDeliveryRow> products(const DeliveryConditions& c) {
    Database db(dir.path());
    DeliveryGathering gathering(db);
    return gathering.products(c);
  }
  std::vector<CustomerDeliveryRow> customers(const DeliveryConditions& c) {
    Database db(dir.path());
    DeliveryGathering gathering(db);
    return gathering.customers(c);
  }
  // The company and driver names match the settings row and driver D1, and the print date is
  // kDay's date.
  DeliveryListPrint printOf(const DeliveryConditions& c) {
    return DeliveryListPrint{c, QStringLiteral("晴禾食品行"), QStringLiteral("阿明"), QDate(2010, 2, 3)};
  }

  datatest::DataDir dir;
  // Declared before m_station so that it is destroyed after the station built on it.
  std::unique_ptr<Database> m_database;
  std::unique_ptr<OrderStation> m_station;
};

}  // namespace deliverytest
