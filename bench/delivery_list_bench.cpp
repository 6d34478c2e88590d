// delivery_list_bench: the drivers' delivery lists on five years of orders
// (182,500 orders, about 1.8 million lines: `demo-data --days 1825
// --orders-per-day 100`), read in shared use as an office station reads
// them. Prints one "phase milliseconds" line per phase: opening the
// gathering's tables; building the product list and the customer list for
// one driver and one day (median and 95th percentile over 40 driver-days
// spread over the five years); laying out a list of three pages (median of
// 50); then the peak resident memory, each against its target.
// The five years are shared with order_entry_bench: made once in
// CACHEDIR/five-years and kept (only read here).
// Usage: delivery_list_bench [CACHEDIR]   (default: bench-cache/order-entry in the build tree)
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QDate>

#include "backoffice/data/database.h"
#include "five_years.h"
#include "backoffice/sales/report/delivery_gathering.h"
#include "backoffice/sales/report/tglo_prnta.h"
#include "backoffice/sales/report/tsal_prnta.h"

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;
using namespace backoffice::sales;

constexpr int kSamples = 40;

double millis(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

[[noreturn]] void die(const std::string& what) { benchdata::die("delivery_list_bench", what); }

double percentile(std::vector<double> values, double p) {
  std::sort(values.begin(), values.end());
  const std::size_t at = static_cast<std::size_t>(p * static_cast<double>(values.size() - 1) + 0.5);
  return values[std::min(at, values.size() - 1)];
}

void print(const char* phase, double ms, const char* target = nullptr) {
  std::printf("%-30s %9.3f ms%s%s\n", phase, ms, target ? "   target " : "", target ? target : "");
}


}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const fs::path cache = argc > 1 ? fs::path(argv[1]) : fs::path(DELIVERY_LIST_BENCH_CACHE);
  const fs::path data = cache / "five-years";
  benchdata::ensureFiveYears(data, DEMO_DATA_PROGRAM, "delivery_list_bench");

  backoffice::data::Database database(data.string());
  auto started = Clock::now();
  DeliveryGathering gathering(database);
  print("open tables", millis(Clock::now() - started));
  const std::vector<QString> drivers = gathering.driverNumbers();
  if (drivers.empty()) die("the five years have no drivers");

  // The demo data's last day is today: driver-days spread back over five years.
  std::vector<double> productTimes, customerTimes;
  std::size_t productRows = 0, customerRows = 0;
  for (int i = 0; i < kSamples; ++i) {
    DeliveryConditions c;
    c.saleDate = QDate::currentDate().addDays(-(i * (benchdata::kFiveYearsDays - 1)) / (kSamples - 1)).toString(QStringLiteral("yyyyMMdd"));
    c.driver = drivers[static_cast<std::size_t>(i) % drivers.size()];
    c.splitByRouteAndRun = i % 2 == 0;
    started = Clock::now();
    productRows += gathering.products(c).size();
    productTimes.push_back(millis(Clock::now() - started));
    started = Clock::now();
    customerRows += gathering.customers(c).size();
    customerTimes.push_back(millis(Clock::now() - started));
  }
  if (productRows == 0 || customerRows == 0) die("the sampled driver-days hold no orders (demo data of another day?)");
  std::printf("(%zu product rows, %zu customer rows over %d driver-days)\n", productRows, customerRows, kSamples);
  print("product list median", percentile(productTimes, 0.5), "< 50 ms");
  print("product list p95", percentile(productTimes, 0.95));
  print("customer list median", percentile(customerTimes, 0.5), "< 50 ms");
  print("customer list p95", percentile(customerTimes, 0.95));

  // A product list of three pages: 120 rows of one group.
  std::vector<ProductDeliveryRow> rows(120);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    rows[i].productCode = QStringLiteral("P%1").arg(i, 3, 10, QLatin1Char('0'));
    rows[i].productName = QStringLiteral("商品%1").arg(i);
    rows[i].quantity = static_cast<qint64>(i);
    rows[i].amount = backoffice::data::Currency::fromInteger(static_cast<std::int64_t>(i) * 25);
  }
  DeliveryListPrint print3{{}, QStringLiteral("晴禾早餐材料行"), QStringLiteral("司機"), QDate::currentDate()};
  std::vector<double> layouts;
  std::size_t pages = 0;
  for (int i = 0; i < 50; ++i) {
    started = Clock::now();
    TSAL_PRNTA list(print3, rows);
    pages = list.layOut().pages.size();
    layouts.push_back(millis(Clock::now() - started));
  }
  std::printf("(the laid-out list has %zu pages)\n", pages);
  print("lay out 3-page list median", percentile(layouts, 0.5), "< 20 ms");

  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  std::printf("%-30s %9.1f MB\n", "peak memory", static_cast<double>(usage.ru_maxrss) / 1024.0);
  return 0;
}
