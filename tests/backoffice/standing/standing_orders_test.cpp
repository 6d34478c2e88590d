// standing_orders_test.cpp: a day's orders generated from the shops' usual
// week, through a station without windows (so every order is saved as if
// typed): the weekday's standing orders only, today's prices, balances rolled
// forward, the toast split, customers already ordered or paused skipped,
// twice makes nothing, driver/route/run conditions, cancel between orders;
// two processes generating one date at once, a generation killed part way
// and run again; and qmt-orders from a script.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>
#include <memory>

#include "backoffice/data/data_fixture.h"
#include "backoffice/data/database.h"
#include "backoffice/sales/order/order_station.h"
#include "backoffice/sales/standing/order_generation.h"
#include "backoffice/sales/standing/standing_order_book.h"
#include "schema/table_schema.h"
#include "support/temp_dir.h"

namespace {

using namespace backoffice::sales;
using backoffice::data::Database;
using Kind = GenerationOutcome::Kind;

constexpr const char* kMonday = "20101206";  // 6 December 2010 was a Monday
constexpr const char* kNextMonday = "20101213";

// Builds one standing-order line for the `stand` calls below; `cuts` defaults to all zeros, so
// only the toast line in the first test passes any.
StandingLine line(const char* product, int quantity, std::array<int, 3> cuts = {}) {
  return StandingLine{QString::fromUtf8(product), quantity, cuts};
}

class StandingOrders : public ::testing::Test {
 protected:
  // Every table the generation reads or writes is created empty in the temporary data directory,
  // then the rows below are added. C001 and C002 are driven by D1, and C003 by D2. C001 and C003
  // share route A1, and C002 is on B2. All three products start at 500 in stock.
  StandingOrders()
      : dir({schema::kOrderHeadersTable, schema::kOrderLinesTable, schema::kCustomersTable, schema::kDriversTable,
             schema::kProductsTable, schema::kDeliverySummaryTable, schema::kCountersTable,
             schema::kStandingOrdersTable, schema::kStandingLinesTable}) {
    dir.add(schema::kDriversTable, {{"D_NO", "D1"}, {"D_NAME", "阿明"}});
    dir.add(schema::kDriversTable, {{"D_NO", "D2"}, {"D_NAME", "阿華"}});
    customer("C001", "美而美", "1", "A1", "D1");
    customer("C002", "早安", "1", "B2", "D1");
    customer("C003", "雜貨店", "", "A1", "D2");
    dir.add(schema::kProductsTable, {{"P_NO", "H1"}, {"P_NAME", "漢堡"}, {"P_PRICE", "25"}, {"P_AMOUNT", "500"}, {"P_SORT", "1"}});
    dir.add(schema::kProductsTable, {{"P_NO", "T1"}, {"P_NAME", "土司"}, {"P_PRICE", "30"}, {"P_AMOUNT", "500"}, {"P_SORT", "2"}});
    dir.add(schema::kProductsTable, {{"P_NO", "G1"}, {"P_NAME", "果醬"}, {"P_PRICE", "45"}, {"P_AMOUNT", "500"}, {"P_SORT", "5"}});
  }

  void customer(const char* number, const char* name, const char* breakfast, const char* route, const char* driver) {
    dir.add(schema::kCustomersTable, {{"V_NO", number}, {"V_NAME", QString::fromUtf8(name)}, {"V_SORT", breakfast},
                                      {"V_LINE", route}, {"D_NO", driver}});
  }

  // Opening is idempotent, so `generate` can call it on every run and reuse the same database,
  // station and generation until `close`.
  void open() {
    if (m_generation) return;
    m_database = std::make_unique<Database>(dir.path());
    m_station = std::make_unique<OrderStation>(*m_database);
    // The station's "today" is pinned to a fixed date, so the rules it applies do not follow the
    // real clock.
    m_station->rules().setToday([] { return QDate(2010, 12, 5); });
    m_generation = std::make_unique<OrderGeneration>(*m_database, *m_station);
  }
  void close() {
    // Objects are released in reverse order of construction, because the generation was built on
    // references to the station and the database.
    m_generation.reset();
    m_station.reset();
    m_database.reset();
  }

  // Writes go through a Database of their own that is released when the call returns. Empty run
  // and pause dates mean no run and no pause.
  void stand(const char* customer, int weekday, std::vector<StandingLine> lines, const char* run = "",
             const char* pauseFrom = "", const char* pauseTo = "") {
    Database db(dir.path());
    StandingOrderBook book(db);
    book.store({QString::fromUtf8(customer), weekday, QString::fromUtf8(run), QString::fromUtf8(pauseFrom),
                QString::fromUtf8(pauseTo), std::move(lines)});
  }

  // An empty driver, route or run puts no condition on the generation; the case table in the
  // second test shows each one narrowing the customers.
  std::vector<GenerationOutcome> generate(const char* date, const char* driver = "", const char* route = "",
                                          const char* run = "") {
    open();
    return m_generation->run({QString::fromUtf8(date), QString::fromUtf8(driver), QString::fromUtf8(route),
                              QString::fromUtf8(run)});
  }

  // Keyed by customer, so the checks do not depend on the order in which outcomes come back.
  static std::map<QString, Kind> kinds(const std::vector<GenerationOutcome>& outcomes) {
    std::map<QString, Kind> out;
    for (const auto& o : outcomes) out[o.customer] = o.kind;
    return out;
  }

  QString stored(std::string_view table, const char* keyField, const QString& key, const char* field) const {
    for (const auto& row : dir.rows(table))
      if (row.at(keyField) == key) return row.at(field);
    return QStringLiteral("<none>");
  }
  // The orders stored for a date, customer -> how many.
  std::map<QString, int> ordersOn(const char* date) const {
    std::map<QString, int> out;
    for (const auto& row : dir.rows(schema::kOrderHeadersTable))
      if (row.at("S_DATE") == QString::fromUtf8(date)) ++out[row.at("V_NO")];
    return out;
  }

  // The tests read rows back through the directory itself, not through `m_database`.
  datatest::DataDir dir;
  std::unique_ptr<Database> m_database;
  std::unique_ptr<OrderStation> m_station;
  std::unique_ptr<OrderGeneration> m_generation;
};

TEST_F(StandingOrders, TheWeekdaysStandingOrdersBecomeOrdersAsIfTyped) {
  // Weekday 1 is matched with the Monday dates; the Tuesday (2) entry below must produce nothing.
  stand("C001", 1, {line("H1", 10), line("T1", 20, {5, 3, 0}), line("G1", 2)}, "1");
  stand("C001", 2, {line("H1", 99)});  // Tuesday's: not for a Monday
  stand("C002", 1, {line("H1", 4)});
  const auto outcomes = generate(kMonday);
  // C003 has no standing order, so only C001 and C002 get an outcome.
  ASSERT_EQ(outcomes.size(), 2u);
  EXPECT_EQ(outcomes[0].kind, Kind::Created);
  // The order number is the date followed by a three-digit sequence for that day, numbered 001,
  // then 002.
  EXPECT_EQ(outcomes[0].orderNumber, QStringLiteral("20101206001"));
  EXPECT_EQ(outcomes[0].text(), QStringLiteral("已建立 20101206001"));
  EXPECT_EQ(outcomes[1].orderNumber, QStringLiteral("20101206002"));
  const QString first = outcomes[0].orderNumber;
  // 10 H1 at 25 is 250, plus 20 T1 at 30 is 600, plus 2 G1 at 45 is 90, for 940 in total.
  EXPECT_EQ(stored(schema::kOrderHeadersTable, "SAL_NO", first, "E_TOT_SUM"), QStringLiteral("940"));
  EXPECT_EQ(stored(schema::kOrderHeadersTable, "SAL_NO", first, "RD_C"), QStringLiteral("1"));
  EXPECT_EQ(stored(schema::kOrderHeadersTable, "SAL_NO", first, "D_NO"), QStringLiteral("D1"));
  EXPECT_EQ(stored(schema::kDeliverySummaryTable, "SAL_NO", first, "S3"), QStringLiteral("12"));  // the toast split
  // C001 takes 10 hamburgers and C002 takes 4, so 500 - 14 = 486.
  EXPECT_EQ(stored(schema::kProductsTable, "P_NO", "H1", "P_AMOUNT"), QStringLiteral("486"));     // stock taken

  // A week later: today's price, and the unpaid balance rolled forward.
  close();
  {
    // The price is changed straight in the product file while the fixture is closed. Record 1 is
    // H1, the first product added, and its price goes from 25 to 30.
    engine::Engine e;
    engine::Table* t = e.open(dir.table(schema::kProductsTable));
    ASSERT_TRUE(t != nullptr && t->go(1).ok() && t->lockRecord(1).ok());
    ASSERT_TRUE(t->field("P_PRICE")->assign("30").ok() && t->write().ok());
    t->unlock();
    (void)e.closeAll();
  }
  const auto next = generate(kNextMonday);
  ASSERT_EQ(next.size(), 2u);
  const QString second = next[0].orderNumber;
  // The new line is priced from the product file as it stands on the day, so it carries 30 and not
  // the 25 of last week.
  EXPECT_EQ(stored(schema::kOrderLinesTable, "SAL_NO", second, "S_PRICE"), QStringLiteral("30"));
  // The first order's 940 was never paid, so it is carried into the next order. Y_SAL_NO points
  // back to the order it came from.
  EXPECT_EQ(stored(schema::kOrderHeadersTable, "SAL_NO", second, "E_YET_SUM"), QStringLiteral("940"));
  EXPECT_EQ(stored(schema::kOrderHeadersTable, "SAL_NO", second, "Y_SAL_NO"), first);
}

TEST_F(StandingOrders, OrderedPausedAndConditionsAreSkippedAndTwiceMakesNothing) {
  stand("C001", 1, {line("H1", 1)}, "1");
  // The pause 20101201–20101210 covers 20101206 but not 20101213, which is why C002 is made on the
  // next Monday.
  stand("C002", 1, {line("H1", 2)}, "", "20101201", "20101210");  // closed that week
  stand("C003", 1, {line("G1", 3)}, "2");
  open();
  StationOrder typed;
  typed.date = QString::fromUtf8(kMonday);
  typed.customer = QStringLiteral("C003");
  typed.lines = {StationLine{QStringLiteral("G1"), Currency::fromInteger(1), std::nullopt, {}}};
  // An order saved through the station before generation counts as already ordered; no second one
  // is made.
  const QString manual = m_station->add(typed);  // the clerk typed C003's order already

  auto outcomes = generate(kMonday);
  EXPECT_EQ(kinds(outcomes), (std::map<QString, Kind>{
                                 {"C001", Kind::Created}, {"C002", Kind::Paused}, {"C003", Kind::AlreadyOrdered}}));
  // For a customer already ordered, the outcome reports the number of the existing order.
  EXPECT_EQ(outcomes[2].orderNumber, manual);
  EXPECT_EQ(outcomes[1].text(), QStringLiteral("暫停中"));
  // Running the same date again creates nothing: C001 now has its order, and the counts below stay
  // at one each.
  outcomes = generate(kMonday);
  EXPECT_EQ(kinds(outcomes), (std::map<QString, Kind>{{"C001", Kind::AlreadyOrdered},
                                                      {"C002", Kind::Paused},
                                                      {"C003", Kind::AlreadyOrdered}}));
  EXPECT_EQ(ordersOn(kMonday), (std::map<QString, int>{{"C001", 1}, {"C003", 1}}));
  // After the pause: made; an open-ended pause from a date on keeps skipping.
  EXPECT_EQ(kinds(generate(kNextMonday, "D1"))[QStringLiteral("C002")], Kind::Created);
  close();
  // C001 is stored again with a pause from 20101213 and no end date. The last assertion expects it
  // to be skipped on 20101220.
  stand("C001", 1, {line("H1", 1)}, "1", "20101213", "");
  // Each case gives driver, route and run conditions and the customers planned under them, in
  // ascending number. Conditions combine: D1 together with B2 leaves only C002.
  struct Case {
    const char* driver;
    const char* route;
    const char* run;
    std::vector<QString> customers;
  } cases[] = {{"D1", "", "", {"C001", "C002"}}, {"D2", "", "", {"C003"}}, {"", "A1", "", {"C001", "C003"}},
               {"", "", "2", {"C003"}},          {"D1", "B2", "", {"C002"}}};
  for (const Case& c : cases) {
    open();
    std::vector<QString> planned;
    // `planned` only lists customers and saves nothing. C001 is listed although it is paused; the
    // pause shows up only as the outcome of a run.
    for (const auto& s : m_generation->planned({"20101220", c.driver, c.route, c.run})) planned.push_back(s.customer);
    EXPECT_EQ(planned, c.customers) << c.driver << "/" << c.route << "/" << c.run;
  }
  EXPECT_EQ(kinds(generate("20101220"))[QStringLiteral("C001")], Kind::Paused);
}

TEST_F(StandingOrders, CancelledBetweenOrdersKeepsWhatWasMadeAndTheRestIsMadeByRunningAgain) {
  for (const char* c : {"C001", "C002", "C003"}) stand(c, 1, {line("H1", 1)});
  open();
  // The callback gets the count done so far and returns whether to go on. Returning false once
  // `done` reaches 1 stops the run after C001's order.
  const auto outcomes = m_generation->run({kMonday, "", "", ""}, [](int done, int, const GenerationOutcome&) {
    return done < 1;  // cancelled after the first
  });
  EXPECT_EQ(outcomes.size(), 1u);
  EXPECT_EQ(ordersOn(kMonday).size(), 1u);
  const auto again = generate(kMonday);
  // The rerun skips the order already made and creates the two that were missed.
  EXPECT_EQ(kinds(again), (std::map<QString, Kind>{
                              {"C001", Kind::AlreadyOrdered}, {"C002", Kind::Created}, {"C003", Kind::Created}}));
}

// Several processes on one data directory.
class StandingStations : public StandingOrders {
 protected:
  // Customers K1000..K1039 are added on top of the fixture's. Only these have Monday standing
  // orders, so exactly 40 orders are expected.
  static constexpr int kCustomers = 40;
  void SetUp() override {
    for (int i = 0; i < kCustomers; ++i) {
      const std::string number = "K" + std::to_string(1000 + i);
      customer(number.c_str(), "店", "1", "A1", "D1");
      stand(number.c_str(), 1, {line("H1", 1), line("T1", 2)});
    }
  }
  // Generates the Monday in a child process; with killAfter > 0 the child
  // kills itself once it has made that many orders.
  pid_t startStation(int killAfter) {
    // The child inherits the directory path and nothing else open. Each process opens its own
    // Database.
    const pid_t child = ::fork();
    if (child != 0) return child;
    {
      Database db(dir.path());
      OrderStation station(db);
      OrderGeneration generation(db, station);
      int made = 0;
      generation.run({kMonday, "", "", ""}, [&](int, int, const GenerationOutcome& o) {
        // SIGKILL cannot be caught, so the process dies in the middle of its work. With
        // `killAfter` 0, `++made` is never 0, so the child runs to the end.
        if (o.kind == Kind::Created && ++made == killAfter) ::raise(SIGKILL);
        return true;
      });
    }
    ::_exit(0);
  }
  // Each order must be whole. Every customer has exactly one order, its summary counts the one
  // hamburger, and it has both of its lines.
  void checkEveryOrderComplete() {
    const auto orders = ordersOn(kMonday);
    for (const auto& [customer, count] : orders) EXPECT_EQ(count, 1) << customer.toStdString();
    for (const auto& row : dir.rows(schema::kOrderHeadersTable)) {
      const QString number = row.at("SAL_NO");
      EXPECT_EQ(stored(schema::kDeliverySummaryTable, "SAL_NO", number, "H"), QStringLiteral("1")) << number.toStdString();
      int lines = 0;
      // A `bool` adds 0 or 1, so this counts the lines of this order.
      for (const auto& l : dir.rows(schema::kOrderLinesTable)) lines += l.at("SAL_NO") == number;
      EXPECT_EQ(lines, 2) << number.toStdString();
    }
  }
};

TEST_F(StandingStations, TwoStationsGeneratingOneDateMakeEachOrderOnce) {
  // Both children start at once on the same date, with no kill, and race for the same 40
  // customers.
  const pid_t a = startStation(0);
  const pid_t b = startStation(0);
  for (pid_t child : {a, b}) {
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  EXPECT_EQ(ordersOn(kMonday).size(), static_cast<std::size_t>(kCustomers));
  checkEveryOrderComplete();
  // Each hamburger is taken from stock once, although two stations ran: 500 - 40 = 460.
  EXPECT_EQ(stored(schema::kProductsTable, "P_NO", "H1", "P_AMOUNT"), QString::number(500 - kCustomers));
}

TEST_F(StandingStations, AGenerationKilledPartWayLeavesCompleteOrdersAndRunningAgainMakesTheRest) {
  // The child kills itself right after its seventh created order.
  const pid_t killed = startStation(7);
  int status = 0;
  ASSERT_EQ(::waitpid(killed, &status, 0), killed);
  ASSERT_TRUE(WIFSIGNALED(status));
  // The seven orders made before the kill must be complete, not half written.
  EXPECT_EQ(ordersOn(kMonday).size(), 7u);
  checkEveryOrderComplete();
  const auto rest = generate(kMonday);
  int created = 0;
  for (const auto& o : rest) created += o.kind == Kind::Created;
  // The rerun makes the other 40 - 7 = 33 orders and skips the seven already there.
  EXPECT_EQ(created, kCustomers - 7);
  EXPECT_EQ(ordersOn(kMonday).size(), static_cast<std::size_t>(kCustomers));
  checkEveryOrderComplete();
}

TEST_F(StandingOrders, QmtOrdersGeneratesFromAScript) {
  stand("C001", 1, {line("H1", 1)});
  // A pause whose start and end are the same day still skips that day.
  stand("C002", 1, {line("H1", 1)}, "", "20101206", "20101206");
  const std::string program = testsupport::binDir() + "/qmt-orders ";
  const auto run = [&](const std::string& arguments, std::string* output) {
    // Standard error is merged in, so usage and error messages land in `output` too.
    const std::string command = program + arguments + " 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe)) *output += buffer;
    const int status = ::pclose(pipe);
    // A program ended by a signal reports -1, which no expected exit code matches.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };
  std::string out;
  EXPECT_EQ(run(dir.path() + " generate-orders --date 20101206", &out), 0) << out;
  EXPECT_NE(out.find("created C001 美而美 20101206001"), std::string::npos) << out;
  EXPECT_NE(out.find("skipped C002 早安 暫停中"), std::string::npos) << out;
  out.clear();
  EXPECT_EQ(run(dir.path() + " generate-orders --date 20101206", &out), 0) << out;
  EXPECT_NE(out.find("skipped C001 美而美 已有訂單 20101206001"), std::string::npos) << out;
  // A missing date, a seven-digit date, an unknown command and an unknown option must each exit
  // with 2.
  for (const char* wrong : {" generate-orders", " generate-orders --date 2010126", " make-orders --date 20101206",
                            " generate-orders --date 20101206 --colour red"}) {
    out.clear();
    EXPECT_EQ(run(dir.path() + wrong, &out), 2) << wrong << "\n" << out;
  }
  // None of the refused invocations saved anything; only C001's order from the first run exists.
  EXPECT_EQ(ordersOn("20101206").size(), 1u);
}

}  // namespace
