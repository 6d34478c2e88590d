// order_entry_bench: the order-entry station (OrderStation, the order rules
// without windows) on five years of orders: 182,500 orders with about 1.8
// million lines made by `demo-data --days 1825 --orders-per-day 100`, in
// shared use as an office station works. Prints one "phase milliseconds"
// line per phase: opening a station (the first of the run and the median of
// ten more), saving a new order of 10 lines (median and 95th percentile of
// 300 saves), changing such an order (its 10 lines replaced) and deleting
// one (median and 95th percentile of 50 each); then the peak resident
// memory, each against its target where there is one.
//
// The five years are made once in CACHEDIR/five-years (kept for later runs;
// a run that did not finish is made again) and the tables a station opens
// are copied into CACHEDIR/work for every run (and removed after it), so the
// saves never change the cached data.
// Usage: order_entry_bench [CACHEDIR]   (default: bench-cache/order-entry in the build tree)
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>

#include "backoffice/data/currency.h"
#include "five_years.h"
#include "backoffice/data/database.h"
#include "backoffice/sales/order/order_refused.h"
#include "backoffice/sales/order/order_station.h"
#include "backoffice/sales/window/tsal_mast.h"
#include "engine/engine.h"
#include "engine/table.h"
#include "schema/table_schema.h"

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;
using backoffice::data::Currency;
using backoffice::sales::OrderStation;
using backoffice::sales::StationLine;
using backoffice::sales::StationOrder;

constexpr int kSaves = 300;
constexpr int kChanges = 50;
constexpr int kLines = 10;

double millis(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

[[noreturn]] void die(const std::string& what) { benchdata::die("order_entry_bench", what); }

double percentile(std::vector<double> values, double p) {
  std::sort(values.begin(), values.end());
  const std::size_t at = static_cast<std::size_t>(p * static_cast<double>(values.size() - 1) + 0.5);
  return values[std::min(at, values.size() - 1)];
}

void print(const char* phase, double ms, const char* target = nullptr) {
  std::printf("%-28s %9.3f ms%s%s\n", phase, ms, target ? "   target " : "", target ? target : "");
}

// The tables a station opens, copied from the five years into `work`.
void copyStationTables(const fs::path& data, const fs::path& work) {
  fs::remove_all(work);
  fs::create_directories(work);
  for (std::string_view table : {schema::kOrderHeadersTable, schema::kOrderLinesTable, schema::kDeliverySummaryTable,
                                 schema::kProductsTable, schema::kCustomersTable, schema::kDriversTable,
                                 schema::kCountersTable})
    for (const char* extension : {".dbf", ".cdx"}) {
      const std::string name = std::string(table) + extension;
      std::error_code error;
      fs::copy_file(data / name, work / name, fs::copy_options::overwrite_existing, error);
      if (error) die("cannot copy " + (data / name).string() + ": " + error.message());
    }
}

struct Masters {
  std::vector<QString> customers;
  std::vector<QString> keptProducts;  // stock above -100: every save writes their stock
  std::uint32_t orders = 0, lines = 0;
};

Masters readMasters(const fs::path& work) {
  Masters m;
  engine::Engine e;
  engine::Table* customers = e.open((work / "VND_MAST").string());
  engine::Table* products = e.open((work / "PRD_MAST").string());
  engine::Table* headers = e.open((work / "SAH_MAST").string());
  engine::Table* lines = e.open((work / "SAL_MAST").string());
  if (!customers || !products || !headers || !lines) die("cannot read the copied tables: " + e.lastErrorMessage());
  for (std::uint32_t r = 1; r <= customers->recordCount(); ++r)
    if (customers->go(r).ok() && !customers->deleted())
      m.customers.push_back(QString::fromLatin1(customers->field("V_NO")->str().c_str()).trimmed());
  for (std::uint32_t r = 1; r <= products->recordCount(); ++r)
    if (products->go(r).ok() && !products->deleted() && products->field("P_AMOUNT")->asLong() > -100)
      m.keptProducts.push_back(QString::fromLatin1(products->field("P_NO")->str().c_str()).trimmed());
  m.orders = headers->recordCount();
  m.lines = lines->recordCount();
  (void)e.closeAll();
  if (m.customers.empty() || static_cast<int>(m.keptProducts.size()) < kLines) die("the five years hold too few masters");
  return m;
}

// Order n of the run: a customer in turn, 10 kept products, small quantities.
StationOrder orderOf(const Masters& m, int n, int quantityShift) {
  StationOrder order;
  order.customer = m.customers[static_cast<std::size_t>(n) % m.customers.size()];
  order.paid = n % 3 == 0 ? QStringLiteral("1") : QString();
  for (int l = 0; l < kLines; ++l) {
    StationLine line;
    line.product = m.keptProducts[static_cast<std::size_t>(n + l) % m.keptProducts.size()];
    line.quantity = Currency::fromInteger(1 + (n + l + quantityShift) % 5);
    order.lines.push_back(line);
  }
  return order;
}

}  // namespace

int main(int argc, char** argv) {
  // The window part runs without a display.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const fs::path cache = argc > 1 ? fs::path(argv[1]) : fs::path(ORDER_ENTRY_BENCH_CACHE);
  const fs::path data = cache / "five-years";
  const fs::path work = cache / "work";
  const double made = benchdata::ensureFiveYears(data, DEMO_DATA_PROGRAM, "order_entry_bench");

  auto started = Clock::now();
  copyStationTables(data, work);
  const double copied = millis(Clock::now() - started);
  const Masters masters = readMasters(work);
  std::printf("orders %u, lines %u in %s\n", masters.orders, masters.lines, data.c_str());
  if (made >= 0) {
    std::printf("five years made by demo-data in %.1f s\n", made);
  } else {
    double earlier = 0;
    std::ifstream(data / "made-by-order-entry-bench") >> earlier;
    std::printf("five years made earlier (demo-data took %.1f s then); delete %s to make them again\n", earlier,
                data.c_str());
  }
  std::printf("station tables copied in %.0f ms (not counted)\n", copied);

  try {
    backoffice::data::Database database(work.string());
    started = Clock::now();
    auto station = std::make_unique<OrderStation>(database);
    print("open station (first)", millis(Clock::now() - started), "under 100 ms");
    std::vector<double> opens;
    for (int i = 0; i < 10; ++i) {
      station.reset();
      backoffice::data::Database again(work.string());
      started = Clock::now();
      OrderStation another(again);
      opens.push_back(millis(Clock::now() - started));
    }
    print("open station (median of 10)", percentile(opens, 0.5), "under 100 ms");

    station = std::make_unique<OrderStation>(database);
    std::vector<double> saves;
    std::vector<QString> numbers;
    for (int n = 0; n < kSaves; ++n) {
      const StationOrder order = orderOf(masters, n, 0);
      started = Clock::now();
      numbers.push_back(station->add(order));
      saves.push_back(millis(Clock::now() - started));
    }
    print("save 10 lines (median)", percentile(saves, 0.5), "under 10 ms");
    print("save 10 lines (95th pct)", percentile(saves, 0.95), "under 10 ms");

    std::vector<double> changes;
    for (int n = 0; n < kChanges; ++n) {
      const StationOrder order = orderOf(masters, n, 2);
      started = Clock::now();
      station->modify(numbers[static_cast<std::size_t>(n)], order);
      changes.push_back(millis(Clock::now() - started));
    }
    print("modify 10 lines (median)", percentile(changes, 0.5));
    print("modify 10 lines (95th pct)", percentile(changes, 0.95));

    std::vector<double> deletes;
    for (int n = 0; n < kChanges; ++n) {
      started = Clock::now();
      station->remove(numbers[static_cast<std::size_t>(kSaves - 1 - n)]);
      deletes.push_back(millis(Clock::now() - started));
    }
    print("delete 10 lines (median)", percentile(deletes, 0.5));
    print("delete 10 lines (95th pct)", percentile(deletes, 0.95));

    // The order window on the same five years: made, shown and painted with
    // the newest order and its lines (what the clerk waits for after the menu).
    std::vector<double> windows;
    for (int i = 0; i < 6; ++i) {
      backoffice::data::Database windowDatabase(work.string());
      started = Clock::now();
      auto window = std::make_unique<backoffice::sales::TSAL_MAST>(windowDatabase);
      window->show();
      QCoreApplication::processEvents();
      windows.push_back(millis(Clock::now() - started));
      window.reset();
      QCoreApplication::processEvents();
    }
    print("open order window (first)", windows.front(), "under 100 ms");
    windows.erase(windows.begin());
    print("open order window (median)", percentile(windows, 0.5), "under 100 ms");
  } catch (const backoffice::sales::OrderRefused& refused) {
    die("an order was refused: " + refused.text().toStdString());
  } catch (const std::exception& error) {
    die(error.what());
  }

  std::error_code ignored;
  fs::remove_all(work, ignored);  // made again by the next run
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  std::printf("peak memory                  %9.1f MB\n", static_cast<double>(usage.ru_maxrss) / 1024.0);
  return 0;
}
