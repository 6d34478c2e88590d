// maintenance_bench: file maintenance option 2 (drop every index, upgrade
// the structure, rebuild every index) on a data directory whose SAL_MAST
// holds N order lines (default 1,000,000) and SAH_MAST N/10 orders. Prints
// one "table seconds" line per table, the total, the engine's own reindex
// time for the two big tables for comparison, and the peak resident memory
// of the maintenance (the data are made in a child process, so they do not
// count). With --upgrade, SAL_MAST and SAH_MAST are first given an older
// layout (a field missing, one moved), so the run also rebuilds them record
// by record.
// Usage: maintenance_bench [N] [--dir DIR] [--upgrade]
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "dbtool/code_page.h"
#include "dbtool/legacy_settings.h"
#include "dbtool/message_box.h"
#include "engine/engine.h"
#include "engine/table.h"
#include "launcher/core/file_maintenance.h"
#include "launcher/core/table_register.h"
#include "launcher/core/version_block.h"
#include "schema/table_schema.h"

namespace F = schema::fields;

namespace {

using Clock = std::chrono::steady_clock;

double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

[[noreturn]] void die(const std::string& what) {
  std::fprintf(stderr, "maintenance_bench: %s\n", what.c_str());
  std::exit(1);
}

void check(const engine::Status& st, const std::string& what) {
  if (!st.ok()) die(std::string(what) + ": " + st.message());
}

// The table's fields, older layout: the last field left out and the second
// moved to the end.
std::vector<engine::FieldSpec> olderLayout(std::vector<engine::FieldSpec> fields) {
  fields.pop_back();
  std::rotate(fields.begin() + 1, fields.begin() + 2, fields.end());
  return fields;
}

// Orders day after day, 200 a day, ten lines each.
void makeOrders(const std::string& dir, long lines, bool older) {
  engine::Engine e;
  e.settings().accessMode = 1;
  e.settings().safety = false;
  const auto* sahDef = schema::findTable(schema::kOrderHeadersTable);
  const auto* salDef = schema::findTable(schema::kOrderLinesTable);
  engine::Table* sah = e.create(dir + "/SAH_MAST.dbf", older ? olderLayout(sahDef->fields) : sahDef->fields, sahDef->tags);
  engine::Table* sal = e.create(dir + "/SAL_MAST.dbf", older ? olderLayout(salDef->fields) : salDef->fields, salDef->tags);
  if (sah == nullptr || sal == nullptr) die("cannot create the order tables: " + e.lastErrorMessage());
  char salNo[12], date[9], vno[6], dno[4], seq[3], pno[5];
  const long orders = lines / 10;
  for (long o = 0; o < orders; ++o) {
    const int day = static_cast<int>(o / 200 % 26880);  // 80 years of 12 x 28 days
    std::snprintf(date, sizeof date, "%04d%02d%02d", 2020 + day / 336, 1 + (day / 28) % 12, 1 + day % 28);
    std::snprintf(salNo, sizeof salNo, "%s%03ld", date, 1 + o % 200);
    std::snprintf(vno, sizeof vno, "%05ld", 1 + (o * 7919) % 3000);
    std::snprintf(dno, sizeof dno, "%03ld", 1 + o % 12);
    check(sah->appendStart(), std::string(schema::kOrderHeadersTable));
    sah->blank();
    (void)sah->field(F::kOrderNumber)->assign(salNo);
    (void)sah->field(F::kSaleDate)->assign(date);
    (void)sah->field(F::kCustomerNumber)->assign(vno);
    (void)sah->field(F::kDriverNumber)->assign(dno);
    (void)sah->field(F::kOrderAmount)->assignLong(o % 5000);
    check(sah->append(), std::string(schema::kOrderHeadersTable));
    for (int l = 1; l <= 10; ++l) {
      std::snprintf(seq, sizeof seq, "%02d", l);
      std::snprintf(pno, sizeof pno, "%c%03d", 'A' + l % 5, static_cast<int>((o + l) % 60));
      check(sal->appendStart(), std::string(schema::kOrderLinesTable));
      sal->blank();
      (void)sal->field(F::kOrderNumber)->assign(salNo);
      (void)sal->field(F::kSaleDate)->assign(date);
      (void)sal->field(F::kCustomerNumber)->assign(vno);
      (void)sal->field(F::kDriverNumber)->assign(dno);
      (void)sal->field(F::kSequence)->assign(seq);
      (void)sal->field(F::kProductCode)->assign(pno);
      (void)sal->field(F::kLineQuantity)->assignLong(l * 3);
      (void)sal->field(F::kLineAmount)->assignLong(l * 90);
      if ((o + l) % 97 == 0) sal->markDeleted();
      check(sal->append(), std::string(schema::kOrderLinesTable));
    }
  }
  if (e.closeAll() != 0) die("closing the order tables: " + e.lastErrorMessage());
}

// Times each table's turn in the maintenance loop: the loop moves the bar
// once per table.
class TimingProgress : public launcher::ProgressSink {
 public:
  explicit TimingProgress(std::vector<double>* perTable) : m_perTable(perTable), m_last(Clock::now()) {}
  void status(const std::string&) override {}
  void setRange(long, long) override {}
  void setPosition(long position) override {
    const auto now = Clock::now();
    if (position > 1) m_perTable->push_back(seconds(now - m_last));
    m_last = now;
  }
  bool cancelRequested() override { return false; }

 private:
  std::vector<double>* m_perTable;
  Clock::time_point m_last;
};

class TimingFactory : public launcher::ProgressFactory {
 public:
  std::unique_ptr<launcher::ProgressSink> create(const std::string& caption) override {
    // Only the maintenance loop is timed per table, not the exclusive-use test.
    if (dbtool::toUtf8(caption) != "更新版本....") return std::make_unique<TimingProgress>(&m_ignored);
    return std::make_unique<TimingProgress>(&perTable);
  }
  std::vector<double> perTable;

 private:
  std::vector<double> m_ignored;
};

double engineReindex(const std::string& path) {
  engine::Engine e;
  e.settings().accessMode = 1;
  engine::Table* t = e.open(path);
  if (t == nullptr) die("cannot open " + path + ": " + e.lastErrorMessage());
  const auto start = Clock::now();
  check(t->reindex(), "reindex");
  const double s = seconds(Clock::now() - start);
  (void)e.closeAll();
  return s;
}

long peakKilobytes() {
  rusage usage {};
  ::getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

}  // namespace

int main(int argc, char** argv) {
  long lines = 1000000;
  std::string dir;
  bool upgrade = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--dir") == 0 && i + 1 < argc) {
      dir = argv[++i];
    } else if (std::strcmp(argv[i], "--upgrade") == 0) {
      upgrade = true;
    } else if (argv[i][0] != '-') {
      lines = std::atol(argv[i]);
    } else {
      std::fprintf(stderr, "usage: maintenance_bench [N] [--dir DIR] [--upgrade]\n");
      return 2;
    }
  }
  if (lines < 10) die("N must be at least 10");
  const bool ownDir = dir.empty();
  if (ownDir) {
    char pattern[] = "/tmp/maintenance-bench-XXXXXX";
    if (::mkdtemp(pattern) == nullptr) die("mkdtemp failed");
    dir = pattern;
  }
  dir = std::filesystem::absolute(dir).string();
  std::filesystem::create_directories(dir);

  // Nobody answers: the installed default prints every message on standard
  // error and answers No.
  prompts::UserPrompts& questions = prompts::installed();
  launcher::loadVersionBlock();
  if (::chdir(dir.c_str()) != 0) die("cannot enter " + dir);
  prc_init1(".\\MOR_VAT", 96);
  launcher::TableRegister tables;
  tables.registerTables(dir);

  // The data are made in a child, so that their memory is not counted.
  const auto madeStart = Clock::now();
  const pid_t child = ::fork();
  if (child == 0) {
    TimingFactory silent;
    launcher::FileMaintenance(dir, tables, silent, questions).run(launcher::MaintenanceOption::Upgrade);
    makeOrders(dir, lines, upgrade);
    std::_Exit(0);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) die("making the data failed");
  std::printf("data: %ld lines, %ld orders, made in %.2f s%s\n", lines, lines / 10, seconds(Clock::now() - madeStart),
              upgrade ? " (older layout of SAH_MAST and SAL_MAST)" : "");

  TimingFactory timing;
  launcher::FileMaintenance maintenance(dir, tables, timing, questions);
  maintenance.setPauseMs(0);
  const auto start = Clock::now();
  const launcher::MaintenanceOutcome outcome = maintenance.run(launcher::MaintenanceOption::UpgradeAndReindex);
  const double total = seconds(Clock::now() - start);
  const long peak = peakKilobytes();
  if (!outcome.ran || !outcome.failedTables.empty()) {
    die("maintenance failed (its messages above)");
  }

  std::printf("option 2 (更版及重建索引), per table:\n");
  for (std::size_t i = 0; i < tables.size() && i < timing.perTable.size(); ++i)
    std::printf("  %-8s %8.3f s\n", tables.entries()[i].name.c_str(), timing.perTable[i]);
  std::printf("  total    %8.3f s (with the exclusive-use test and the settings update)\n", total);
  std::printf("peak resident memory of the maintenance: %.1f MiB\n", static_cast<double>(peak) / 1024.0);
  std::printf("engine reindex for comparison: sal_mast %.3f s, sah_mast %.3f s\n",
              engineReindex(dir + "/SAL_MAST.dbf"), engineReindex(dir + "/SAH_MAST.dbf"));
  if (ownDir) std::filesystem::remove_all(dir);
  return 0;
}
