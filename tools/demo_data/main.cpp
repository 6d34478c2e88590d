// demo-data: fills a data directory with the nine tables of the suite and
// realistic sample data: drivers, routes, customers of both kinds, products
// of the five kinds and, day after day, sales orders with their lines, the
// day counter and each order's delivery summary (consistent with its lines).
// Text is stored in Big5 (code page 950), as the office's tables hold it.
// Usage: demo-data DATADIR [--days N] [--orders-per-day N] [--seed N] [--force]
// Tables already in DATADIR are never replaced without --force.
#include <iconv.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "engine/date.h"
#include "engine/engine.h"
#include "engine/table.h"
#include "schema/table_schema.h"

namespace F = schema::fields;

namespace {

std::string toBig5(const std::string& utf8) {
  iconv_t cd = iconv_open("CP950", "UTF-8");
  if (cd == reinterpret_cast<iconv_t>(-1)) return utf8;
  std::string in = utf8;
  std::string out(in.size() * 2 + 8, '\0');
  char* src = in.data();
  char* dst = out.data();
  size_t inLeft = in.size(), outLeft = out.size();
  iconv(cd, &src, &inLeft, &dst, &outLeft);
  iconv_close(cd);
  out.resize(out.size() - outLeft);
  return out;
}

struct Product {
  std::string no, name;
  int price;
  char kind;
};

struct Customer {
  std::string no, name, officeTel, homeTel, address, line, driver;
  bool breakfastShop;
  std::string lastUnpaidOrder;  // order whose balance is still open
  int unpaid = 0;
};

[[noreturn]] void fail(const std::string& what, engine::Engine& e) {
  std::fprintf(stderr, "demo-data: %s: %s\n", what.c_str(), e.lastErrorMessage().c_str());
  std::exit(1);
}

void check(const engine::Status& st, const std::string& what) {
  if (!st.ok()) {
    std::fprintf(stderr, "demo-data: %s: %s\n", what.c_str(), st.message().c_str());
    std::exit(1);
  }
}

void set(engine::Table* t, std::string_view field, const std::string& value) {
  check(t->field(field)->assign(value), std::string(field));
}
void set(engine::Table* t, std::string_view field, long long value) {
  check(t->field(field)->assignLong(value), std::string(field));
}

std::string pad(int value, int width) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%0*d", width, value);
  return buf;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || std::strcmp(argv[1], "--help") == 0) {
    std::fprintf(stderr, "usage: demo-data DATADIR [--days N] [--orders-per-day N] [--seed N] [--force]\n"
                         "Fills DATADIR with the nine tables and sample data; --force replaces tables already there.\n");
    return argc < 2 ? 2 : 0;
  }
  std::string dir = argv[1];
  int days = 30, ordersPerDay = 40;
  unsigned seed = 20240101;
  bool force = false;
  for (int i = 2; i < argc; ++i) {
    std::string opt = argv[i];
    if (opt == "--force") {
      force = true;
      continue;
    }
    if (i + 1 >= argc) {
      std::fprintf(stderr, "demo-data: %s needs a value\n", opt.c_str());
      return 2;
    }
    ++i;
    int value = std::atoi(argv[i]);
    if (opt == "--days") days = value;
    else if (opt == "--orders-per-day") ordersPerDay = value;
    else if (opt == "--seed") seed = static_cast<unsigned>(value);
    else {
      std::fprintf(stderr, "demo-data: unknown option %s\n", opt.c_str());
      return 2;
    }
  }
  if (days < 1 || ordersPerDay < 1 || ordersPerDay > 999) {
    std::fprintf(stderr, "demo-data: --days must be >= 1 and --orders-per-day 1..999\n");
    return 2;
  }
  ::mkdir(dir.c_str(), 0777);
  struct stat st {};
  if (::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    std::fprintf(stderr, "demo-data: %s is not a directory\n", dir.c_str());
    return 1;
  }

  for (const auto& def : schema::allTables()) {
    std::string existing = dir + "/" + std::string(def.name) + ".dbf";
    if (!force && ::stat(existing.c_str(), &st) == 0) {
      std::fprintf(stderr, "demo-data: %s exists already; use --force to replace the tables in %s\n", existing.c_str(),
                   dir.c_str());
      return 1;
    }
  }

  engine::Engine e;
  e.settings().accessMode = 1;  // nobody else works in a directory being filled
  e.settings().safety = false;  // replace the tables of an earlier run
  e.settings().codePage = 950;
  std::map<std::string, engine::Table*> tables;
  for (const auto& def : schema::allTables()) {
    std::string name(def.name);
    engine::Table* t = e.create(dir + "/" + name + ".dbf", def.fields, def.tags);
    if (t == nullptr) fail("cannot create " + name, e);
    tables[name] = t;
  }
  std::mt19937 rng(seed);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };

  // Settings record.
  engine::Table* sys = tables[std::string(schema::kSettingsTable)];
  check(sys->appendStart(), std::string(schema::kSettingsTable));
  sys->blank();
  set(sys, F::kSequence, "001");
  set(sys, F::kDataVersion, "1.000");
  set(sys, F::kDataBuild, "00005");
  set(sys, F::kCompanyName, toBig5("晴禾早餐材料行"));
  set(sys, F::kPageHeader, toBig5("97年度光明燈報名單"));
  set(sys, F::kPageFooter, toBig5("晴禾早餐材料行，詳背面說明。"));
  check(sys->append(), std::string(schema::kSettingsTable));

  // Drivers.
  const char* driverNames[] = {"陳大明", "林志強", "王建國", "張家豪", "李文雄", "黃俊傑"};
  engine::Table* drv = tables[std::string(schema::kDriversTable)];
  const int driverCount = 6;
  for (int i = 0; i < driverCount; ++i) {
    check(drv->appendStart(), std::string(schema::kDriversTable));
    drv->blank();
    set(drv, F::kDriverNumber, pad(i + 1, 3));
    set(drv, F::kDriverName, toBig5(driverNames[i]));
    check(drv->append(), std::string(schema::kDriversTable));
  }

  // Products of the five kinds.
  std::vector<Product> products = {
      {"A001", "豬肉漢堡", 25, '1'}, {"A002", "雞腿漢堡", 35, '1'}, {"A003", "牛肉漢堡", 40, '1'},
      {"A004", "燻雞漢堡", 30, '1'}, {"B001", "白土司", 45, '2'},   {"B002", "全麥土司", 55, '2'},
      {"B003", "奶酥土司", 50, '2'}, {"C001", "鮮奶", 30, '3'},     {"C002", "調味乳", 20, '3'},
      {"C003", "果汁牛奶", 25, '3'}, {"D001", "無糖豆漿", 15, '4'}, {"D002", "甜豆漿", 15, '4'},
      {"E001", "花生醬", 80, '5'},   {"E002", "草莓醬", 85, '5'},   {"E003", "美乃滋", 120, '5'},
      {"E004", "紙杯", 60, '5'},     {"E005", "吸管", 40, '5'},     {"E006", "塑膠袋", 50, '5'},
  };
  engine::Table* prd = tables[std::string(schema::kProductsTable)];
  for (const auto& p : products) {
    check(prd->appendStart(), std::string(schema::kProductsTable));
    prd->blank();
    set(prd, F::kProductCode, p.no);
    set(prd, F::kProductName, toBig5(p.name));
    set(prd, F::kUnitPrice, p.price);
    set(prd, F::kStock, pick(200, 900));
    set(prd, F::kProductKind, std::string(1, p.kind));
    check(prd->append(), std::string(schema::kProductsTable));
  }

  // Customers: breakfast shops and other shops along six routes.
  const char* shopWords[] = {"美而美", "晨間", "麥味登", "早安", "拉亞", "弘爺", "呷尚寶", "新鮮", "陽光", "元氣"};
  const char* shopKinds[] = {"早餐店", "漢堡店", "商店", "小吃", "餐坊"};
  const char* streets[] = {"中正路", "民生路", "中山路", "復興路", "和平東路", "忠孝西路", "信義路", "建國北路"};
  const char* cities[] = {"台北市", "新北市板橋區", "新北市中和區", "桃園市"};
  std::vector<Customer> customers;
  const int customerCount = std::max(ordersPerDay + ordersPerDay / 4, 12);
  engine::Table* vnd = tables[std::string(schema::kCustomersTable)];
  for (int i = 0; i < customerCount; ++i) {
    Customer c;
    c.no = pad(i + 1, 5);
    c.breakfastShop = pick(1, 10) <= 7;
    c.name = toBig5(std::string(shopWords[pick(0, 9)]) + shopKinds[c.breakfastShop ? pick(0, 1) : pick(2, 4)]);
    c.officeTel = "02" + pad(pick(20000000, 29999999), 8);
    // A few shops share the company line of their owner's other shop.
    if (i > 5 && pick(1, 15) == 1) c.officeTel = customers[static_cast<std::size_t>(pick(0, i - 1))].officeTel;
    c.homeTel = "09" + pad(pick(10000000, 89999999), 8);
    c.address = toBig5(std::string(cities[pick(0, 3)]) + streets[pick(0, 7)] + std::to_string(pick(1, 300)) + "號");
    c.line = pad(pick(1, 6), 2);
    c.driver = pad(pick(1, driverCount), 3);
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
    customers.push_back(std::move(c));
  }

  // Orders, day after day, ending today.
  engine::Table* sah = tables[std::string(schema::kOrderHeadersTable)];
  engine::Table* sal = tables[std::string(schema::kOrderLinesTable)];
  engine::Table* glo = tables[std::string(schema::kDeliverySummaryTable)];
  engine::Table* aut = tables[std::string(schema::kCountersTable)];
  engine::Table* add = tables[std::string(schema::kAdditionsTable)];
  const std::int32_t lastDay = engine::date::dayNumber(engine::date::today());
  long orders = 0, lines = 0;
  for (int d = days - 1; d >= 0; --d) {
    const std::string day = engine::date::fromDayNumber(lastDay - d);
    std::vector<int> order(customers.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
    std::shuffle(order.begin(), order.end(), rng);
    int count = std::min<int>(ordersPerDay, static_cast<int>(customers.size()));
    for (int k = 0; k < count; ++k) {
      Customer& c = customers[static_cast<std::size_t>(order[static_cast<std::size_t>(k)])];
      const std::string salNo = day + pad(k + 1, 3);
      int hamburgers = 0, toast = 0, milk = 0, soy = 0, breakfastAmount = 0, otherAmount = 0;
      int cut[4] = {0, 0, 0, 0};
      int lineCount = pick(1, 5);
      std::vector<int> chosen;
      while (static_cast<int>(chosen.size()) < lineCount) {
        int p = pick(0, static_cast<int>(products.size()) - 1);
        if (std::find(chosen.begin(), chosen.end(), p) == chosen.end()) chosen.push_back(p);
      }
      int orderAmount = 0;
      for (int l = 0; l < lineCount; ++l) {
        const Product& p = products[static_cast<std::size_t>(chosen[static_cast<std::size_t>(l)])];
        int qty = p.kind == '5' ? pick(1, 4) : pick(2, 30);
        int sum = qty * p.price;
        orderAmount += sum;
        int s[4] = {0, 0, 0, 0};
        if (p.kind == '2' && c.breakfastShop) {
          s[0] = pick(0, qty / 3);
          s[1] = pick(0, (qty - s[0]) / 3);
          s[3] = p.no == "B002" ? qty - s[0] - s[1] : 0;
          s[2] = qty - s[0] - s[1] - s[3];  // the plain part takes the remainder
        } else if (p.kind == '2') {
          s[2] = qty;
        }
        switch (p.kind) {
          case '1': hamburgers += qty; breakfastAmount += sum; break;
          case '2': toast += qty; breakfastAmount += sum; for (int i = 0; i < 4; ++i) cut[i] += s[i]; break;
          case '3': milk += qty; otherAmount += sum; break;
          case '4': soy += qty; otherAmount += sum; break;
          default: otherAmount += sum; break;
        }
        check(sal->appendStart(), std::string(schema::kOrderLinesTable));
        sal->blank();
        set(sal, F::kOrderNumber, salNo);
        set(sal, F::kSaleDate, day);
        set(sal, F::kCustomerNumber, c.no);
        set(sal, F::kDriverNumber, c.driver);
        set(sal, F::kSequence, pad(l + 1, 2));
        set(sal, F::kProductCode, p.no);
        set(sal, F::kLinePrice, p.price);
        set(sal, F::kLineQuantity, qty);
        set(sal, F::kLineAmount, sum);
        set(sal, F::kProductKind, std::string(1, p.kind));
        set(sal, F::kToastThick, s[0]);
        set(sal, F::kToastCrustless, s[1]);
        set(sal, F::kToastPlain, s[2]);
        set(sal, F::kToastWholeWheat, s[3]);
        check(sal->append(), std::string(schema::kOrderLinesTable));
        ++lines;
      }
      const bool paid = pick(1, 10) <= 6;
      const int carried = c.unpaid;
      const std::string carriedFrom = c.lastUnpaidOrder;
      const int receivable = carried + orderAmount;
      check(sah->appendStart(), std::string(schema::kOrderHeadersTable));
      sah->blank();
      set(sah, F::kOrderNumber, salNo);
      set(sah, F::kSaleDate, day);
      set(sah, F::kCustomerNumber, c.no);
      set(sah, F::kDriverNumber, c.driver);
      set(sah, F::kRoute, c.line);
      set(sah, F::kBreakfastShop, c.breakfastShop ? "1" : " ");
      set(sah, F::kCarriedBalance, carried);
      set(sah, F::kCarriedFromOrder, carriedFrom);
      set(sah, F::kOrderAmount, orderAmount);
      set(sah, F::kReceivable, receivable);
      set(sah, F::kPaidOnDelivery, paid ? "1" : " ");
      set(sah, F::kRun, pick(1, 5) == 1 ? "2" : "1");
      check(sah->append(), std::string(schema::kOrderHeadersTable));

      check(glo->appendStart(), std::string(schema::kDeliverySummaryTable));
      glo->blank();
      set(glo, F::kOrderNumber, salNo);
      set(glo, F::kSaleDate, day);
      set(glo, F::kCustomerNumber, c.no);
      set(glo, F::kHamburgerQuantity, hamburgers);
      set(glo, F::kToastQuantity, toast);
      set(glo, F::kMilkQuantity, milk);
      set(glo, F::kSoyMilkQuantity, soy);
      set(glo, F::kSummaryCarried, carried);
      set(glo, F::kSummaryBreakfast, carried + breakfastAmount);
      set(glo, F::kSummaryOther, otherAmount);
      set(glo, F::kSummaryTotal, carried + breakfastAmount + otherAmount);
      set(glo, F::kSummaryCut1, cut[0]);
      set(glo, F::kSummaryCut2, cut[1]);
      set(glo, F::kSummaryCut3, cut[2]);
      set(glo, F::kSummaryCut4, cut[3]);
      set(glo, F::kPaidOnDelivery, paid ? "1" : " ");
      check(glo->append(), std::string(schema::kDeliverySummaryTable));

      if (paid) {
        c.unpaid = 0;
        c.lastUnpaidOrder.clear();
      } else {
        c.unpaid = receivable;
        c.lastUnpaidOrder = salNo;
      }
      ++orders;
    }
    check(aut->appendStart(), std::string(schema::kCountersTable));
    aut->blank();
    set(aut, F::kCounterKey, "SE1");
    set(aut, F::kCounterDay, day);
    set(aut, F::kSequence, count);
    check(aut->append(), std::string(schema::kCountersTable));
    if (pick(1, 3) == 1) {
      check(add->appendStart(), std::string(schema::kAdditionsTable));
      add->blank();
      set(add, F::kAdditionDate, day);
      set(add, F::kCustomerNumber, customers[static_cast<std::size_t>(pick(0, customerCount - 1))].no);
      set(add, F::kAdditionKind, std::to_string(pick(1, 2)));
      set(add, F::kAdditionAmount, pick(1, 20) * 50);
      check(add->append(), std::string(schema::kAdditionsTable));
    }
  }
  if (e.closeAll() != 0) fail("closing the tables", e);
  std::printf("demo-data: %s: %d drivers, %zu products, %d customers, %ld orders with %ld lines over %d days\n",
              dir.c_str(), driverCount, products.size(), customerCount, orders, lines, days);
  return 0;
}
