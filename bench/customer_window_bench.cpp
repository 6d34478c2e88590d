// customer_window_bench: the customer window on a data directory holding N
// customers (default 100,000) and 20 drivers, on the offscreen platform in
// shared use, as an office station runs it. Prints one "phase milliseconds"
// line per phase: opening the window (the first of the run and once more), moving to the last record, the next
// and prior moves there, a save in add state (median and worst of 200), a
// modify and save, an inquiry by key prefix; then the peak resident memory.
// Every phase is the window's own work: nothing reads the whole table.
// Usage: customer_window_bench [N] [--dir DIR]
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>

#include "backoffice/data/database.h"
#include "backoffice/data/text_codec.h"
#include "backoffice/shell/forms/tvnd_mast.h"
#include "prompts/user_prompts.h"
#include "engine/engine.h"
#include "engine/table.h"
#include "schema/table_schema.h"

namespace F = schema::fields;

namespace {

using Clock = std::chrono::steady_clock;
using backoffice::framework::FrameworkAction;

double millis(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

[[noreturn]] void die(const std::string& what) {
  std::fprintf(stderr, "customer_window_bench: %s\n", what.c_str());
  std::exit(1);
}

void makeData(const std::string& dir, long customers) {
  engine::Engine e;
  e.settings().accessMode = 1;
  e.settings().safety = false;
  e.settings().codePage = 950;
  backoffice::data::TextCodec big5(950);
  const auto* vndDef = schema::findTable(schema::kCustomersTable);
  const auto* drvDef = schema::findTable(schema::kDriversTable);
  engine::Table* drv = e.create(dir + "/DRV_MAST.dbf", drvDef->fields, drvDef->tags);
  engine::Table* vnd = e.create(dir + "/VND_MAST.dbf", vndDef->fields, vndDef->tags);
  if (drv == nullptr || vnd == nullptr) die("cannot create the tables: " + e.lastErrorMessage());
  char text[32];
  for (int d = 1; d <= 20; ++d) {
    if (!drv->appendStart().ok()) die(std::string(schema::kDriversTable));
    drv->blank();
    std::snprintf(text, sizeof text, "%03d", d);
    (void)drv->field(F::kDriverNumber)->assign(text);
    (void)drv->field(F::kDriverName)->assign(*big5.encode(QStringLiteral("司機%1").arg(d)));
    if (!drv->append().ok()) die(std::string(schema::kDriversTable));
  }
  const std::string name = *big5.encode(QStringLiteral("早餐店"));
  const std::string address = *big5.encode(QStringLiteral("台北市中正區重慶南路一段"));
  // Numbers 00000 to 99999: the field holds five digits.
  for (long c = 0; c < customers; ++c) {
    if (!vnd->appendStart().ok()) die(std::string(schema::kCustomersTable));
    vnd->blank();
    std::snprintf(text, sizeof text, "%05ld", c);
    (void)vnd->field(F::kCustomerNumber)->assign(text);
    (void)vnd->field(F::kCustomerName)->assign(name + text);
    std::snprintf(text, sizeof text, "02%08ld", (c * 7919) % 100000000);
    (void)vnd->field(F::kCompanyPhone)->assign(text);
    (void)vnd->field(F::kAddress)->assign(address);
    (void)vnd->field(F::kBreakfastShop)->assign(c % 3 == 0 ? "1" : " ");
    std::snprintf(text, sizeof text, "%02ld", 1 + c % 40);
    (void)vnd->field(F::kRoute)->assign(text);
    std::snprintf(text, sizeof text, "%03ld", 1 + c % 20);
    (void)vnd->field(F::kDriverNumber)->assign(text);
    if (!vnd->append().ok()) die(std::string(schema::kCustomersTable));
  }
  if (e.closeAll() != 0) die("closing: " + e.lastErrorMessage());
}

// Every question answered Yes at once.
class NoQuestions : public prompts::UserPrompts {
 public:
  int box(prompts::BoxKind, const std::string&, const std::string&) override { return prompts::kButtonYes; }
  void fatal(const std::string&) override {}
};

void print(const char* phase, double ms) { std::printf("%-22s %9.3f ms\n", phase, ms); }

// Opens the customer window as the menu does, shown and painted, and prints the time it took.
std::unique_ptr<backoffice::forms::TVND_MAST> openWindow(backoffice::data::Database& database,
                                                        prompts::UserPrompts& questions,
                                                        const char* phase) {
  const auto t0 = Clock::now();
  auto window = std::make_unique<backoffice::forms::TVND_MAST>(database, &questions);
  window->resize(900, 600);
  window->show();
  QCoreApplication::processEvents();
  print(phase, millis(Clock::now() - t0));
  return window;
}

}  // namespace

int main(int argc, char** argv) {
  long customers = 100000;  // at most 100,000: five-digit numbers
  std::string dir;
  for (int i = 1; i < argc; ++i) {
    if (std::string(argv[i]) == "--dir" && i + 1 < argc)
      dir = argv[++i];
    else
      customers = std::atol(argv[i]);
  }
  if (customers < 1 || customers > 100000) die("N must be 1 to 100000");
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  bool removeDir = false;
  if (dir.empty()) {
    dir = (std::filesystem::temp_directory_path() / ("customer_bench_" + std::to_string(::getpid()))).string();
    removeDir = true;
  }
  std::filesystem::create_directories(dir);
  auto t0 = Clock::now();
  makeData(dir, customers);
  std::printf("customers %ld, data made in %.2f s (not counted)\n", customers,
              std::chrono::duration<double>(Clock::now() - t0).count());

  {
    backoffice::data::Database database(dir);
    NoQuestions questions;
    const auto opened = openWindow(database, questions, "open window");
    backoffice::forms::TVND_MAST& window = *opened;

    t0 = Clock::now();
    window.runAction(FrameworkAction::Last);
    QCoreApplication::processEvents();
    print("move to last", millis(Clock::now() - t0));
    if (window.masterData().fieldByName(std::string(F::kCustomerNumber)).asString().toLong() != customers - 1) die("not on the last customer");

    t0 = Clock::now();
    for (int i = 0; i < 100; ++i) window.runAction(FrameworkAction::Prior);
    for (int i = 0; i < 100; ++i) window.runAction(FrameworkAction::Next);
    print("prior/next (each)", millis(Clock::now() - t0) / 200);

    window.runAction(FrameworkAction::Add);
    std::vector<double> saves;
    for (int i = 0; i < 200; ++i) {
      window.masterData().edit();
      window.masterData().fieldByName(std::string(F::kCustomerNumber)).setString(QStringLiteral("N%1").arg(i, 4, 10, QLatin1Char('0')));
      window.masterData().fieldByName(std::string(F::kCustomerName)).setString(QStringLiteral("新客戶%1").arg(i));
      window.masterData().fieldByName(std::string(F::kDriverNumber)).setString(QStringLiteral("007"));
      t0 = Clock::now();
      window.runAction(FrameworkAction::Save);
      saves.push_back(millis(Clock::now() - t0));
      if (window.statusList().lines().back().text != QStringLiteral("存檔完成ＯＫ！")) die("a save in add failed");
    }
    std::sort(saves.begin(), saves.end());
    print("save in add (median)", saves[saves.size() / 2]);
    print("save in add (worst)", saves.back());
    window.runAction(FrameworkAction::Exit);

    window.runAction(FrameworkAction::Last);
    t0 = Clock::now();
    window.runAction(FrameworkAction::Modify);
    window.masterData().fieldByName(std::string(F::kAddress)).setString(QStringLiteral("台北市"));
    window.runAction(FrameworkAction::Save);
    print("modify and save", millis(Clock::now() - t0));

    t0 = Clock::now();
    window.runAction(FrameworkAction::Inquiry);
    window.masterData().fieldByName(std::string(F::kCustomerNumber)).setString(QStringLiteral("5"));
    window.runAction(FrameworkAction::Save);
    print("inquiry by prefix", millis(Clock::now() - t0));
    if (window.masterData().fieldByName(std::string(F::kCustomerNumber)).asString() != QStringLiteral("50000")) die("inquiry found the wrong customer");
  }
  {
    // The first window of a run also pays for Qt's fonts and styles; a
    // window opened again (the menu item after closing it) shows the window's own cost.
    backoffice::data::Database database(dir);
    NoQuestions questions;
    openWindow(database, questions, "open window again");
  }
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("peak memory            %9.1f MB\n", usage.ru_maxrss / 1024.0);
  if (removeDir) std::filesystem::remove_all(dir);
  return 0;
}
