// demo-data: fills a data directory with the eleven tables of the suite and
// realistic sample data: the settings record, drivers, customers along six
// routes (breakfast shops and other shops), products of the five kinds with
// their stock, extra charges (ADD_MAST) and, day after day, sales orders.
// Text is stored in Big5 (code page 950), as the office's tables hold it.
// Usage: demo-data DATADIR [--days N] [--orders-per-day N] [--seed N] [--force]
// Tables already in DATADIR are never replaced without --force. At the end,
// the first shops get standing orders (their latest order, Monday to
// Saturday) so that tomorrow's orders can be generated from them.
//
// The masters are written straight into the new tables. Every sample order
// is then typed and saved through an order-entry station without windows
// (backoffice/sales/order/order_station.h), the way a clerk saves it in the
// order window: numbered from the daily counter, the customer's driver,
// route and unpaid balance taken over, prices and kinds from the products,
// the toast split, and the header, lines, stock, delivery summary (GLO_MAST)
// and counter written by the same save. So the tables agree with the orders
// because the order rules wrote them, not because this tool copied them.
//
// The orders: for each day, oldest first, the station's date is that day and
// every customer orders at most once; an order holds 6 to 14 different
// products (hamburgers, toasts, milk, soy milk, groceries). A breakfast
// shop's toast is split into thick slices, crust cut and (whole-wheat toast
// only) whole wheat, the plain rest making up the quantity. About six orders
// in ten are paid on delivery (ACC_OK "1"); an unpaid order's receivable is
// carried into the customer's next order, and a shop whose receivable would
// pass NT$20,000 pays on delivery, so balances roll forward and stop.
//
// Stock: the run is planned from the seed before anything is written, and
// every kept product starts with what the planned orders take of it plus a
// reserve of 100 + 10 x its record number in PRD_MAST, so that after the run
// every kept product shows its reserve again (a product whose planned sales
// do not fit the six-digit stock field starts at 999999 and, like any
// product, is no longer kept once it falls to -100). Paper cups (E004, -100)
// and straws (E005, -150) are not kept by orders: their stock never moves.
//
// The same --seed gives the same masters and orders; the days end today.
// A long run reports its progress on standard error (every 5% of the days:
// the day reached, orders written so far, orders per second).
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <QDate>

#include "backoffice/data/database.h"
#include "backoffice/data/text_codec.h"
#include "backoffice/sales/order/order_refused.h"
#include "backoffice/sales/order/order_station.h"
#include "backoffice/sales/standing/standing_order_book.h"
#include "engine/date.h"
#include "engine/engine.h"
#include "engine/table.h"
#include "schema/table_schema.h"

namespace F = schema::fields;
using backoffice::data::Currency;

namespace {

struct Product {
  const char* code;
  const char* name;
  int price;
  char kind;
  int notKept;  // 0: kept by orders; else the stock at or below -100 it stays at
};

// In PRD_MAST record order.
const Product kProducts[] = {
    {"A001", "豬肉漢堡", 25, '1', 0},   {"A002", "雞腿漢堡", 35, '1', 0},   {"A003", "牛肉漢堡", 40, '1', 0},
    {"A004", "燻雞漢堡", 30, '1', 0},   {"A005", "鮪魚漢堡", 30, '1', 0},   {"B001", "白土司", 45, '2', 0},
    {"B002", "全麥土司", 55, '2', 0},   {"B003", "奶酥土司", 50, '2', 0},   {"C001", "鮮奶", 30, '3', 0},
    {"C002", "調味乳", 20, '3', 0},     {"C003", "果汁牛奶", 25, '3', 0},   {"C004", "巧克力牛奶", 25, '3', 0},
    {"D001", "無糖豆漿", 15, '4', 0},   {"D002", "甜豆漿", 15, '4', 0},     {"D003", "黑豆漿", 18, '4', 0},
    {"E001", "花生醬", 80, '5', 0},     {"E002", "草莓醬", 85, '5', 0},     {"E003", "美乃滋", 120, '5', 0},
    {"E004", "紙杯", 60, '5', -100},    {"E005", "吸管", 40, '5', -150},    {"E006", "塑膠袋", 50, '5', 0},
    {"E007", "起司片", 95, '5', 0},     {"E008", "火腿片", 110, '5', 0},    {"E009", "培根", 150, '5', 0},
    {"E010", "雞蛋", 140, '5', 0},      {"E011", "生菜", 60, '5', 0},       {"E012", "番茄醬", 70, '5', 0},
    {"E013", "肉鬆", 180, '5', 0},      {"E014", "奶油", 90, '5', 0},
};
constexpr int kProductCount = static_cast<int>(std::size(kProducts));
constexpr long long kLargestStock = 999999;  // P_AMOUNT holds six digits
constexpr long long kCollectAbove = 20000;   // a larger receivable is paid on delivery

long long reserveOf(int recordNumber) { return 100 + 10 * recordNumber; }

struct PlannedLine {
  int product;  // index into kProducts
  int quantity;
  std::array<int, 3> cuts{};  // thick, crust cut, whole wheat
};

struct PlannedOrder {
  int customer;  // index into the customers
  std::vector<PlannedLine> lines;
  bool paid;
  char run;
};

// The orders of the run, day by day, from their own random sequence: two
// plans made with the same seed hand out the same orders.
class OrderPlan {
 public:
  OrderPlan(unsigned seed, const std::vector<bool>& breakfastShops, int ordersPerDay)
      : m_rng(seed ^ 0x5bd1e995u),
        m_breakfastShops(breakfastShops),
        m_ordersPerDay(std::min<int>(ordersPerDay, static_cast<int>(breakfastShops.size()))),
        m_owed(breakfastShops.size(), 0) {}

  std::vector<PlannedOrder> nextDay() {
    std::vector<int> customers(m_breakfastShops.size());
    for (std::size_t i = 0; i < customers.size(); ++i) customers[i] = static_cast<int>(i);
    std::shuffle(customers.begin(), customers.end(), m_rng);
    std::vector<PlannedOrder> day;
    for (int k = 0; k < m_ordersPerDay; ++k) day.push_back(order(customers[static_cast<std::size_t>(k)]));
    return day;
  }

 private:
  int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(m_rng); }

  PlannedOrder order(int customer) {
    PlannedOrder o{customer, {}, false, pick(1, 5) == 1 ? '2' : '1'};
    const bool breakfastShop = m_breakfastShops[static_cast<std::size_t>(customer)];
    std::vector<int> chosen(kProductCount);
    for (int i = 0; i < kProductCount; ++i) chosen[static_cast<std::size_t>(i)] = i;
    std::shuffle(chosen.begin(), chosen.end(), m_rng);
    chosen.resize(static_cast<std::size_t>(pick(6, 14)));
    long long amount = 0;
    for (int p : chosen) {
      const Product& product = kProducts[p];
      PlannedLine line{p, 0, {}};
      switch (product.kind) {
        case '1': line.quantity = pick(3, 18); break;
        case '2': line.quantity = pick(2, 20); break;  // three toasts at most: the summary's cuts stay below 100
        case '3':
        case '4': line.quantity = pick(2, 20); break;
        default: line.quantity = pick(1, 4); break;
      }
      if (product.kind == '2' && breakfastShop) {
        line.cuts[0] = pick(0, line.quantity / 3);
        line.cuts[1] = pick(0, (line.quantity - line.cuts[0]) / 3);
        const int rest = line.quantity - line.cuts[0] - line.cuts[1];
        line.cuts[2] = std::strcmp(product.code, "B002") == 0 ? pick(rest / 2, rest) : 0;
      }
      amount += static_cast<long long>(line.quantity) * product.price;
      o.lines.push_back(line);
    }
    long long& owed = m_owed[static_cast<std::size_t>(customer)];
    o.paid = pick(1, 10) <= 6 || owed + amount > kCollectAbove;
    owed = o.paid ? 0 : owed + amount;
    return o;
  }

  std::mt19937 m_rng;
  std::vector<bool> m_breakfastShops;
  int m_ordersPerDay;
  std::vector<long long> m_owed;  // what each customer's latest order left unpaid
};

[[noreturn]] void die(const std::string& what) {
  std::fprintf(stderr, "demo-data: %s\n", what.c_str());
  std::exit(1);
}

void check(const engine::Status& st, const std::string& what) {
  if (!st.ok()) die(what + ": " + st.message());
}

std::string big5(const char* utf8) {
  static const backoffice::data::TextCodec codec(950);
  const std::optional<std::string> bytes = codec.encode(QString::fromUtf8(utf8));
  if (!bytes) die(std::string("no Big5 form for ") + utf8);
  return *bytes;
}

void set(engine::Table* t, std::string_view field, const std::string& value) {
  check(t->field(field)->assign(value), std::string(t->alias()) + "." + std::string(field));
}
void set(engine::Table* t, std::string_view field, long long value) {
  check(t->field(field)->assignLong(value), std::string(t->alias()) + "." + std::string(field));
}

std::string pad(int value, int width) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%0*d", width, value);
  return buf;
}

// "1234567" -> "1,234,567"
std::string grouped(long long value) {
  const std::string digits = std::to_string(value);
  std::string out;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

bool parseCount(const char* text, long long lo, long long hi, long long& out) {
  char* end = nullptr;
  errno = 0;
  const long long value = std::strtoll(text, &end, 10);
  if (errno != 0 || end == text || *end != '\0' || value < lo || value > hi) return false;
  out = value;
  return true;
}

int usage(int code) {
  std::fprintf(stderr,
               "usage: demo-data DATADIR [--days N] [--orders-per-day N] [--seed N] [--force]\n"
               "Fills DATADIR with the nine tables and sample data: N days of orders ending today (default 30),\n"
               "at most --orders-per-day orders a day (1..999, default 40); --force replaces tables already there.\n");
  return code;
}

}  // namespace

// Shops given standing orders from their latest order.
constexpr int kStandingShops = 40;

int main(int argc, char** argv) {
  if (argc < 2 || std::strcmp(argv[1], "--help") == 0) return usage(argc < 2 ? 2 : 0);
  const std::string dir = argv[1];
  long long days = 30, ordersPerDay = 40, seed = 20240101;
  bool force = false;
  for (int i = 2; i < argc; ++i) {
    const std::string opt = argv[i];
    if (opt == "--force") {
      force = true;
      continue;
    }
    struct Option {
      const char* name;
      long long lo, hi;
      long long* value;
    };
    const Option options[] = {{"--days", 1, 36500, &days},
                              {"--orders-per-day", 1, 999, &ordersPerDay},
                              {"--seed", 0, 4294967295LL, &seed}};
    const Option* option = nullptr;
    for (const Option& o : options)
      if (opt == o.name) option = &o;
    if (option == nullptr) {
      std::fprintf(stderr, "demo-data: unknown option %s\n", opt.c_str());
      return usage(2);
    }
    if (i + 1 >= argc || !parseCount(argv[i + 1], option->lo, option->hi, *option->value)) {
      std::fprintf(stderr, "demo-data: %s needs a whole number from %lld to %lld%s%s\n", option->name, option->lo,
                   option->hi, i + 1 < argc ? ", not " : "", i + 1 < argc ? argv[i + 1] : "");
      return 2;
    }
    ++i;
  }
  ::mkdir(dir.c_str(), 0777);
  struct stat st {};
  if (::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) die(dir + " is not a directory");
  for (const auto& def : schema::allTables()) {
    const std::string existing = dir + "/" + std::string(def.name) + ".dbf";
    if (!force && ::stat(existing.c_str(), &st) == 0)
      die(existing + " exists already; use --force to replace the tables in " + dir);
  }
  // Journals of a station that died in the tables being replaced name records
  // of the old tables: they go with them.
  std::error_code ignored;
  for (const auto& entry : std::filesystem::directory_iterator(dir, ignored))
    if (entry.path().filename().string().rfind("#APPLY_", 0) == 0) std::filesystem::remove(entry.path(), ignored);

  const auto started = std::chrono::steady_clock::now();
  std::mt19937 rng(static_cast<unsigned>(seed));
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };

  // Customers: breakfast shops and other shops along six routes.
  struct Customer {
    std::string no, name, officeTel, homeTel, address, line, driver;
    bool breakfastShop;
  };
  const char* driverNames[] = {"陳大明", "林志強", "王建國", "張家豪", "李文雄", "黃俊傑"};
  const int driverCount = 6;
  const char* shopWords[] = {"美而美", "晨間", "麥味登", "早安", "拉亞", "弘爺", "呷尚寶", "新鮮", "陽光", "元氣"};
  const char* shopKinds[] = {"早餐店", "漢堡店", "商店", "小吃", "餐坊"};
  const char* streets[] = {"中正路", "民生路", "中山路", "復興路", "和平東路", "忠孝西路", "信義路", "建國北路"};
  const char* cities[] = {"台北市", "新北市板橋區", "新北市中和區", "桃園市"};
  const int customerCount = std::max(static_cast<int>(ordersPerDay + ordersPerDay / 4), 12);
  std::vector<Customer> customers;
  std::vector<bool> breakfastShops;
  for (int i = 0; i < customerCount; ++i) {
    Customer c;
    c.no = pad(i + 1, 5);
    c.breakfastShop = pick(1, 10) <= 7;
    c.name = big5((std::string(shopWords[pick(0, 9)]) + shopKinds[c.breakfastShop ? pick(0, 1) : pick(2, 4)]).c_str());
    c.officeTel = "02" + pad(pick(20000000, 29999999), 8);
    // A few shops share the company line of their owner's other shop.
    if (i > 5 && pick(1, 15) == 1) c.officeTel = customers[static_cast<std::size_t>(pick(0, i - 1))].officeTel;
    c.homeTel = "09" + pad(pick(10000000, 89999999), 8);
    c.address = big5((std::string(cities[pick(0, 3)]) + streets[pick(0, 7)] + std::to_string(pick(1, 300)) + "號").c_str());
    c.line = pad(pick(1, 6), 2);
    c.driver = pad(pick(1, driverCount), 3);
    breakfastShops.push_back(c.breakfastShop);
    customers.push_back(std::move(c));
  }

  // The run planned first: what the orders will take of each product.
  std::vector<long long> planned(kProductCount, 0);
  long long plannedOrders = 0;
  {
    OrderPlan plan(static_cast<unsigned>(seed), breakfastShops, static_cast<int>(ordersPerDay));
    for (long long d = 0; d < days; ++d)
      for (const PlannedOrder& o : plan.nextDay()) {
        ++plannedOrders;
        for (const PlannedLine& l : o.lines) planned[static_cast<std::size_t>(l.product)] += l.quantity;
      }
  }

  const std::int32_t lastDay = engine::date::dayNumber(engine::date::today());
  {
    engine::Engine e;
    e.settings().accessMode = 1;  // nobody else works in a directory being filled
    e.settings().safety = false;  // replace the tables of an earlier run
    e.settings().codePage = 950;
    std::map<std::string, engine::Table*> tables;
    for (const auto& def : schema::allTables()) {
      const std::string name(def.name);
      engine::Table* t = e.create(dir + "/" + name + ".dbf", def.fields, def.tags);
      if (t == nullptr) die("cannot create " + name + ": " + e.lastErrorMessage());
      tables[name] = t;
    }

    engine::Table* sys = tables[std::string(schema::kSettingsTable)];
    check(sys->appendStart(), std::string(schema::kSettingsTable));
    sys->blank();
    set(sys, F::kSequence, "001");
    set(sys, F::kDataVersion, "1.000");
    set(sys, F::kDataBuild, "00005");
    set(sys, F::kCompanyName, big5("晴禾早餐材料行"));
    set(sys, F::kPageHeader, big5("97年度光明燈報名單"));
    set(sys, F::kPageFooter, big5("晴禾早餐材料行，詳背面說明。"));
    check(sys->append(), std::string(schema::kSettingsTable));

    engine::Table* drv = tables[std::string(schema::kDriversTable)];
    for (int i = 0; i < driverCount; ++i) {
      check(drv->appendStart(), std::string(schema::kDriversTable));
      drv->blank();
      set(drv, F::kDriverNumber, pad(i + 1, 3));
      set(drv, F::kDriverName, big5(driverNames[i]));
      check(drv->append(), std::string(schema::kDriversTable));
    }

    engine::Table* prd = tables[std::string(schema::kProductsTable)];
    for (int i = 0; i < kProductCount; ++i) {
      const Product& p = kProducts[i];
      const long long stock =
          p.notKept != 0 ? p.notKept : std::min(kLargestStock, planned[static_cast<std::size_t>(i)] + reserveOf(i + 1));
      check(prd->appendStart(), std::string(schema::kProductsTable));
      prd->blank();
      set(prd, F::kProductCode, p.code);
      set(prd, F::kProductName, big5(p.name));
      set(prd, F::kUnitPrice, p.price);
      set(prd, F::kStock, stock);
      set(prd, F::kProductKind, std::string(1, p.kind));
      check(prd->append(), std::string(schema::kProductsTable));
    }

    engine::Table* vnd = tables[std::string(schema::kCustomersTable)];
    for (const Customer& c : customers) {
      check(vnd->appendStart(), std::string(schema::kCustomersTable));
      vnd->blank();
      set(vnd, F::kCustomerNumber, c.no);
      set(vnd, F::kCustomerName, c.name);
      set(vnd, F::kCompanyPhone, c.officeTel);
      set(vnd, F::kHomePhone, c.homeTel);
      set(vnd, F::kAddress, c.address);
      set(vnd, F::kBreakfastShop, c.breakfastShop ? "1" : " ");
      set(vnd, F::kRoute, c.line);
      set(vnd, F::kDriverNumber, c.driver);
      check(vnd->append(), std::string(schema::kCustomersTable));
    }

    // Extra charges and allowances on about one day in three.
    engine::Table* add = tables[std::string(schema::kAdditionsTable)];
    for (long long d = days - 1; d >= 0; --d) {
      if (pick(1, 3) != 1) continue;
      check(add->appendStart(), std::string(schema::kAdditionsTable));
      add->blank();
      set(add, F::kAdditionDate, engine::date::fromDayNumber(lastDay - static_cast<std::int32_t>(d)));
      set(add, F::kCustomerNumber, customers[static_cast<std::size_t>(pick(0, customerCount - 1))].no);
      set(add, F::kAdditionKind, std::to_string(pick(1, 2)));
      set(add, F::kAdditionAmount, pick(1, 20) * 50);
      check(add->append(), std::string(schema::kAdditionsTable));
    }
    if (e.closeAll() != 0) die("closing the tables: " + e.lastErrorMessage());
  }

  // The orders, typed and saved day after day through an order-entry station.
  long long orders = 0, lines = 0;
  try {
    backoffice::data::Database database(dir);
    backoffice::sales::OrderStation station(database);
    OrderPlan plan(static_cast<unsigned>(seed), breakfastShops, static_cast<int>(ordersPerDay));
    const bool showProgress = plannedOrders >= 2000;
    const auto ordersStarted = std::chrono::steady_clock::now();
    int nextReport = 1;  // in twentieths of the days
    for (long long d = days - 1; d >= 0; --d) {
      const std::string day = engine::date::fromDayNumber(lastDay - static_cast<std::int32_t>(d));
      const QDate date = QDate::fromString(QString::fromLatin1(day.c_str()), QStringLiteral("yyyyMMdd"));
      station.rules().setToday([date] { return date; });
      for (const PlannedOrder& o : plan.nextDay()) {
        backoffice::sales::StationOrder typed;
        // Typed as well: after a save the station stays in add state with the
        // next order already begun, dated with the day that was current then.
        typed.date = QString::fromLatin1(day.c_str());
        typed.customer = QString::fromLatin1(customers[static_cast<std::size_t>(o.customer)].no.c_str());
        typed.paid = o.paid ? QStringLiteral("1") : QString();
        typed.run = QString(QLatin1Char(o.run));
        for (const PlannedLine& l : o.lines) {
          backoffice::sales::StationLine line;
          line.product = QString::fromLatin1(kProducts[l.product].code);
          line.quantity = Currency::fromInteger(l.quantity);
          line.cuts = l.cuts;
          typed.lines.push_back(line);
        }
        try {
          station.add(typed);
        } catch (const backoffice::sales::OrderRefused& refused) {
          die("the order of customer " + typed.customer.toStdString() + " on " + day + " was refused: " +
              refused.text().toStdString() + " (" + std::to_string(orders) + " orders were written)");
        }
        ++orders;
        lines += static_cast<long long>(o.lines.size());
      }
      const long long done = days - d;
      if (showProgress && done * 20 >= nextReport * days) {
        while (done * 20 >= nextReport * days) ++nextReport;
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - ordersStarted).count();
        const std::string shown = day.substr(0, 4) + "-" + day.substr(4, 2) + "-" + day.substr(6, 2);
        std::fprintf(stderr, "demo-data: %s, %3lld%% of the days: %s of %s orders written, %.0f orders/s\n",
                     shown.c_str(), done * 100 / days, grouped(orders).c_str(), grouped(plannedOrders).c_str(),
                     seconds > 0 ? static_cast<double>(orders) / seconds : 0.0);
      }
    }
  } catch (const std::exception& error) {
    die(std::string("saving the orders: ") + error.what() + " (" + std::to_string(orders) + " orders were written)");
  }

  // Standing orders: the first shops order their latest order's goods every
  // day but Sunday, Saturday with half again as much.
  int standing = 0;
  try {
    backoffice::data::Database database(dir);
    backoffice::sales::StandingOrderBook book(database);
    for (int c = 0; c < std::min(customerCount, kStandingShops); ++c) {
      const QString number = QString::fromLatin1(customers[static_cast<std::size_t>(c)].no.c_str());
      const std::vector<backoffice::sales::StandingLine> latest = book.latestOrderLines(number);
      if (latest.empty()) continue;
      for (int weekday = 1; weekday <= 6; ++weekday) {
        backoffice::sales::StandingOrder order{number, weekday, QStringLiteral("1"), {}, {}, latest};
        if (weekday == 6)
          for (auto& line : order.lines) line.quantity += line.quantity / 2;
        book.store(order);
      }
      ++standing;
    }
  } catch (const std::exception& error) {
    die(std::string("writing the standing orders: ") + error.what());
  }

  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  std::printf(
      "demo-data: %s: %d drivers, %d products, %d customers (%d with standing orders), %s orders with %s lines over "
      "%lld days (%.1f s)\n",
      dir.c_str(), driverCount, kProductCount, customerCount, standing, grouped(orders).c_str(), grouped(lines).c_str(),
      days, seconds);
  return 0;
}
