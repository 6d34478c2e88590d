// standing_order_bench: a morning's orders generated from the standing
// orders on five years of orders (182,500 orders, about 1.8 million lines:
// `demo-data --days 1825 --orders-per-day 100`, shared with
// order_entry_bench): 300 shops with a standing order of 8 lines for
// tomorrow's weekday, generated through the order station in shared use.
// Prints the generation's time (and per order), what it made, and the peak
// resident memory, against the target.
// The five years are copied into CACHEDIR/standing-work for every run (and
// removed after it), with 300 shops and their standing orders added there.
// Usage: standing_order_bench [CACHEDIR]   (default: bench-cache/order-entry in the build tree)
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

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
#include "backoffice/sales/order/order_station.h"
#include "backoffice/sales/standing/order_generation.h"
#include "backoffice/sales/standing/standing_order_book.h"
#include "engine/engine.h"
#include "engine/table.h"
#include "schema/table_schema.h"

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;
using namespace backoffice::sales;

constexpr int kShops = 300;
constexpr int kLines = 8;

double millis(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

[[noreturn]] void die(const std::string& what) { benchdata::die("standing_order_bench", what); }


void check(engine::Status status, const std::string& what) {
  if (!status.ok()) die(what + ": " + status.message());
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const fs::path cache = argc > 1 ? fs::path(argv[1]) : fs::path(STANDING_ORDER_BENCH_CACHE);
  const fs::path data = cache / "five-years";
  const fs::path work = cache / "standing-work";
  benchdata::ensureFiveYears(data, DEMO_DATA_PROGRAM, "standing_order_bench");

  fs::remove_all(work);
  fs::create_directories(work);
  for (const auto& def : schema::allTables())
    for (const char* extension : {".dbf", ".cdx"}) {
      const fs::path from = data / (std::string(def.name) + extension);
      if (fs::exists(from)) fs::copy_file(from, work / from.filename(), fs::copy_options::overwrite_existing);
    }

  // 300 shops, products of every kind but those at the stock floor.
  std::vector<std::string> products;
  {
    engine::Engine e;
    e.settings().codePage = 950;
    for (std::string_view table : {schema::kStandingOrdersTable, schema::kStandingLinesTable})
      if (!fs::exists(work / (std::string(table) + ".dbf"))) {
        const schema::TableDefinition* def = schema::findTable(table);
        if (e.create((work / std::string(table)).string() + ".dbf", def->fields, def->tags) == nullptr)
          die("cannot create " + std::string(table) + ": " + e.lastErrorMessage());
      }
    engine::Table* p = e.open((work / "PRD_MAST").string());
    engine::Table* v = e.open((work / "VND_MAST").string());
    if (p == nullptr || v == nullptr) die("cannot open the copied masters: " + e.lastErrorMessage());
    for (std::uint32_t r = 1; r <= p->recordCount(); ++r)
      if (p->go(r).ok() && !p->deleted() && p->field("P_AMOUNT")->asLong() > -100) products.push_back(p->field("P_NO")->str());
    for (int i = 0; i < kShops; ++i) {
      check(v->appendStart(), "VND_MAST");
      v->blank();
      char number[8];
      std::snprintf(number, sizeof number, "S%04d", i);
      check(v->field("V_NO")->assign(number), "V_NO");
      check(v->field("V_SORT")->assign(i % 2 == 0 ? "1" : " "), "V_SORT");
      check(v->field("V_LINE")->assign(i % 3 == 0 ? "01" : "02"), "V_LINE");
      check(v->field("D_NO")->assign("00" + std::to_string(1 + i % 6)), "D_NO");
      check(v->append(), "VND_MAST");
    }
    (void)e.closeAll();
  }
  if (static_cast<int>(products.size()) < kLines) die("too few products");
  const QDate tomorrow = QDate::currentDate().addDays(1);
  const QString date = tomorrow.toString(QStringLiteral("yyyyMMdd"));
  {
    backoffice::data::Database db(work.string());
    StandingOrderBook book(db);
    for (int i = 0; i < kShops; ++i) {
      StandingOrder order;
      order.customer = QStringLiteral("S%1").arg(i, 4, 10, QLatin1Char('0'));
      order.weekday = weekdayOf(tomorrow);
      for (int l = 0; l < kLines; ++l)
        order.lines.push_back({QString::fromStdString(products[static_cast<std::size_t>(i + l) % products.size()]),
                               1 + (i + l) % 5, {}});
      book.store(order);
    }
  }

  backoffice::data::Database db(work.string());
  OrderStation station(db);
  OrderGeneration generation(db, station);
  const auto started = Clock::now();
  const auto outcomes = generation.run({date, "", "", ""});
  const double ms = millis(Clock::now() - started);
  int created = 0;
  for (const auto& o : outcomes) created += o.kind == GenerationOutcome::Kind::Created;
  std::printf("generated %d of %zu standing orders of %d lines for %s\n", created, outcomes.size(), kLines,
              date.toUtf8().constData());
  std::printf("%-28s %9.1f ms   target < 3000 ms\n", "generate 300 orders", ms);
  std::printf("%-28s %9.2f ms\n", "per order", created > 0 ? ms / created : 0.0);
  const auto again = Clock::now();
  (void)generation.run({date, "", "", ""});
  std::printf("%-28s %9.1f ms   (makes nothing)\n", "the same date again", millis(Clock::now() - again));
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  std::printf("%-28s %9.1f MB\n", "peak memory", static_cast<double>(usage.ru_maxrss) / 1024.0);
  fs::remove_all(work);
  return created == kShops ? 0 : 1;
}
