// tools_test.cpp: the demo data generator and the table inspector run as
// programs: demo orders agree with their lines, summaries, stock and
// counters (they were saved through the order rules), --keys lists keys in
// index order, and a damaged index is reported with a non-zero exit, and so
// is every damaged descriptor, tag name and end of file; a table other stations are writing is
// checked under the table lock (or reported as in use).
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "engine/engine.h"
#include "engine/table.h"
#include "backoffice/station/order_book.h"
#include "support/temp_dir.h"

namespace {

// The result of one tool run: the exit code, and stdout and stderr mixed in the order the tool
// wrote them.
struct ToolRun {
  int exitCode;
  std::string output;
};

// Runs `command` through the shell with stderr redirected into stdout, and reads the pipe in
// 4096-byte chunks until fread returns 0. The exit code stays -1 if popen fails, and is -1 when
// the child did not exit normally, for example when a signal killed it.
ToolRun runTool(const std::string& command) {
  ToolRun r{-1, {}};
  if (FILE* p = ::popen((command + " 2>&1").c_str(), "r")) {
    char buf[4096];
    while (std::size_t n = std::fread(buf, 1, sizeof buf, p)) r.output.append(buf, n);
    int status = ::pclose(p);
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  return r;
}

// Path of a built tool binary under the test binary directory.
std::string tool(const char* name) { return testsupport::binDir() + "/" + name; }

TEST(Tools, DemoDataOrdersAgreeWithTheirLinesSummariesStockAndCounters) {
  testsupport::TempDir dir;
  // 5 days of 20 orders each is 100 orders; the checks below depend on these two numbers.
  ToolRun gen = runTool(tool("demo-data") + " " + dir.path() + " --days 5 --orders-per-day 20");
  ASSERT_EQ(gen.exitCode, 0) << gen.output;
  // Every generated table must pass dbfcheck with exit 0 and an "OK:" line.
  for (const char* table : {"ADD_MAST", "AUT_MAST", "DRV_MAST", "GLO_MAST", "PRD_MAST", "SAH_MAST", "SAL_MAST",
                            "SYS_MAST", "VND_MAST"}) {
    ToolRun check = runTool(tool("dbfcheck") + " " + dir.file(std::string(table) + ".dbf"));
    EXPECT_EQ(check.exitCode, 0) << check.output;
    EXPECT_NE(check.output.find("OK:"), std::string::npos) << check.output;
  }
  // The orders went through the order rules: one summary per order matching
  // its lines, the header's copies on every line, counters past every number.
  const stationtest::OrderBook book = stationtest::readOrderBook(dir.path());
  // 5 days x 20 orders per day = 100 headers.
  EXPECT_EQ(book.headers.size(), 100u);
  std::map<std::string, int> ordersOfDay;
  for (const auto& h : book.headers) ++ordersOfDay[h.date];
  // Exactly 5 distinct dates, and each must hold exactly 20 orders.
  EXPECT_EQ(ordersOfDay.size(), 5u);
  for (const auto& [day, count] : ordersOfDay) EXPECT_EQ(count, 20) << day;
  // 100 orders x at least 6 lines each = 600 lines or more.
  EXPECT_GE(book.lines.size(), 600u) << "six lines or more an order";
  const std::vector<std::string> problems = stationtest::orderProblems(book);
  EXPECT_TRUE(problems.empty()) << stationtest::firstOf(problems);
  const std::vector<std::string> carried = stationtest::carriedBalanceProblems(book);
  EXPECT_TRUE(carried.empty()) << stationtest::firstOf(carried);
  // Carried balances need at least one header with one, so that carriedBalanceProblems did not
  // pass only because there was nothing to check.
  EXPECT_TRUE(std::any_of(book.headers.begin(), book.headers.end(), [](const auto& h) { return h.carried > 0; }))
      << "no balance was carried forward";
  // At least one line of kind "2" must have a non-zero sum of cuts 0, 1 and 3; cut 2 is not
  // counted.
  EXPECT_TRUE(std::any_of(book.lines.begin(), book.lines.end(),
                          [](const auto& l) { return l.kind == "2" && l.cuts[0] + l.cuts[1] + l.cuts[3] > 0; }))
      << "no toast was split";

  // Stock: a kept product starts with what its orders take plus a reserve of
  // 100 + 10 x its record number, so its start less everything sold is that
  // reserve; cups (E004) and straws (E005) are not kept and never move.
  const std::map<std::string, long long> sold = stationtest::quantitiesSold(book);
  // Products are checked by position: r is zero-based, so the record number is r + 1. The first
  // product's reserve is 100 + 10 x 1 = 110, and the 29th's is 100 + 290 = 390.
  ASSERT_EQ(book.productCodes.size(), 29u);
  for (std::size_t r = 0; r < book.productCodes.size(); ++r) {
    const std::string& code = book.productCodes[r];
    const long long stock = book.stock.at(code);
    // Every product must appear in at least one order; a code absent from `sold` counts as 0 and
    // fails.
    EXPECT_GT(sold.count(code) ? sold.at(code) : 0, 0) << code << " was never sold";
    // These two codes are expected to end at fixed negative stock: -100 for E004 and -150 for
    // E005.
    if (code == "E004" || code == "E005")
      EXPECT_EQ(stock, code == "E004" ? -100 : -150) << code;
    else
      EXPECT_EQ(stock, 100 + 10 * static_cast<long long>(r + 1)) << code;
  }

  // The same seed gives the same orders.
  testsupport::TempDir again;
  // Same arguments into a fresh directory. The lines are compared field by field with std::tie,
  // and the ASSERT stops at the first differing line index.
  ASSERT_EQ(runTool(tool("demo-data") + " " + again.path() + " --days 5 --orders-per-day 20").exitCode, 0);
  const stationtest::OrderBook second = stationtest::readOrderBook(again.path());
  ASSERT_EQ(second.lines.size(), book.lines.size());
  for (std::size_t i = 0; i < book.lines.size(); ++i) {
    const auto& a = book.lines[i];
    const auto& b = second.lines[i];
    ASSERT_EQ(std::tie(a.number, a.customer, a.product, a.quantity, a.cuts),
              std::tie(b.number, b.customer, b.product, b.quantity, b.cuts)) << i;
  }

  // Wrong command lines and tables already there are refused with a message.
  for (const std::string& args : {dir.path() + " --days 0", again.path() + "/new --days abc",
                                  again.path() + "/new --orders-per-day 1000", dir.path()}) {
    // The four argument sets are zero days, a non-numeric day count, 1000 orders a day, and a
    // directory that already holds tables. Each must exit non-zero and print a message prefixed
    // "demo-data: ".
    ToolRun bad = runTool(tool("demo-data") + " " + args);
    EXPECT_NE(bad.exitCode, 0) << args;
    EXPECT_NE(bad.output.find("demo-data: "), std::string::npos) << args << ": " << bad.output;
  }
}

TEST(Tools, DbfcheckListsKeysAndReportsADamagedIndex) {
  testsupport::TempDir dir;
  {
    engine::Engine e;
    // Tag K keys the 4-wide character field and drops deleted records through its filter. NUM has
    // its last flag set, and the inspector's output below is expected to say "descending".
    engine::Table* t = e.create(dir.file("T"), {{"K", 'C', 4, 0}, {"N", 'N', 5, 0}},
                                {{"K", "K", ".NOT. DELETED()", false, false}, {"NUM", "N", "", false, true}});
    ASSERT_NE(t, nullptr);
    // Appends record 1 "bb" (N 1), record 2 "aa" (N 0) and record 3 "cc" (N 2), so the index order
    // differs from the record order.
    for (const char* k : {"bb", "aa", "cc"}) {
      ASSERT_TRUE(t->appendStart().ok());
      t->blank();
      ASSERT_TRUE(t->field("K")->assign(k).ok());
      ASSERT_TRUE(t->field("N")->assign(std::to_string(k[0] - 'a')).ok());
      ASSERT_TRUE(t->append().ok());
    }
    // Deleting record 3 removes "cc" from tag K through its filter, while the record itself
    // remains in the count of 3.
    ASSERT_TRUE(t->go(3).ok());
    t->markDeleted();
    ASSERT_EQ(e.closeAll(), 0);
  }
  ToolRun keys = runTool(tool("dbfcheck") + " --keys K " + dir.file("T.dbf"));
  ASSERT_EQ(keys.exitCode, 0) << keys.output;
  // Keys are padded to the field width of 4 and listed in index order with their record numbers;
  // record 3 is absent.
  EXPECT_EQ(keys.output, "aa  \t2\nbb  \t1\n");
  ToolRun inspect = runTool(tool("dbfcheck") + " " + dir.file("T.dbf"));
  EXPECT_EQ(inspect.exitCode, 0) << inspect.output;
  for (const char* expected : {"version        0x30", "K          C        4", "Tag K", "filter \".NOT. DELETED()\"",
                               "descending", "OK: 2 tags consistent with 3 records"})
    EXPECT_NE(inspect.output.find(expected), std::string::npos) << expected << "\n" << inspect.output;

  // Change a key in the data file behind the index's back.
  {
    std::fstream f(dir.file("T.dbf"), std::ios::in | std::ios::out | std::ios::binary);
    // The offset is the 32-byte header, plus 2 field descriptors x 32, plus the 1-byte descriptor
    // terminator, plus the 263-byte area that follows it, plus 1 to skip record 1's deletion flag.
    // That gives 361, the start of K in record 1.
    f.seekp(32 + 2 * 32 + 1 + 263 + 1);  // record 1, field K
    f.write("zz", 2);
  }
  ToolRun damaged = runTool(tool("dbfcheck") + " " + dir.file("T.dbf"));
  // Record 1 now yields key "zz  ", which the tag lacks, so dbfcheck exits 1 and lists it as
  // missing.
  EXPECT_EQ(damaged.exitCode, 1) << damaged.output;
  EXPECT_NE(damaged.output.find("record 1 (key \"zz  \") is missing from the tag"), std::string::npos) << damaged.output;
  EXPECT_NE(damaged.output.find("FAILED"), std::string::npos);

  // A table that does not exist, and a call with no arguments, both exit 2.
  ToolRun missing = runTool(tool("dbfcheck") + " " + dir.file("none.dbf"));
  EXPECT_EQ(missing.exitCode, 2);
  ToolRun usage = runTool(tool("dbfcheck"));
  EXPECT_EQ(usage.exitCode, 2);
}

using Bytes = std::vector<unsigned char>;

// Reads the whole file as bytes; the result is empty if it cannot be opened.
Bytes readBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Replaces the file with exactly these bytes.
void writeBytes(const std::string& path, const Bytes& b) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

// A small table with every fixed-width type and an index of two tags.
void makeTable(const std::string& name) {
  // Five records CODE "K1".."K5" with QTY 1..5; the other six fields stay blank. Field order
  // matters to the descriptor cases: 1 CODE, 2 QTY, 3 DAY, 4 OK, 5 CNT, 6 AMT, 7 STAMP, 8 RATE.
  engine::Engine e;
  engine::Table* t = e.create(name,
                              {{"CODE", 'C', 6, 0}, {"QTY", 'N', 6, 0}, {"DAY", 'D', 8, 0}, {"OK", 'L', 1, 0},
                               {"CNT", 'I', 4, 0}, {"AMT", 'Y', 8, 0}, {"STAMP", 'T', 8, 0}, {"RATE", 'B', 8, 2}},
                              {{"KEYTAG", "CODE", "", false, false}, {"QTYTAG", "QTY", "", false, false}});
  ASSERT_NE(t, nullptr) << e.lastErrorMessage();
  for (int i = 1; i <= 5; ++i) {
    ASSERT_TRUE(t->appendStart().ok());
    t->blank();
    ASSERT_TRUE(t->field("CODE")->assign("K" + std::to_string(i)).ok());
    ASSERT_TRUE(t->field("QTY")->assignLong(i).ok());
    ASSERT_TRUE(t->append().ok());
  }
  ASSERT_EQ(e.closeAll(), 0);
}

TEST(Tools, DbfcheckFailsOnEveryDamagedDescriptorTagNameAndEndOfFile) {
  testsupport::TempDir dir;
  makeTable(dir.file("BASE"));
  const Bytes dbf = readBytes(dir.file("BASE.dbf"));
  const Bytes cdx = readBytes(dir.file("BASE.cdx"));
  // Start of field n's 32-byte descriptor, for example descriptor(1) = 32 and descriptor(3) = 96.
  // Within a descriptor the cases write the name at bytes 0-10, the type letter at byte 11, the
  // width at 16 and the decimals at 17.
  auto descriptor = [](int n) { return static_cast<std::size_t>(32 + 32 * (n - 1)); };
  // The tag directory holds each tag's name once, as a key of its leaf page.
  auto tagName = [&](const Bytes& b, const std::string& name) {
    auto at = std::search(b.begin(), b.end(), name.begin(), name.end());
    EXPECT_NE(at, b.end());
    return static_cast<std::size_t>(at - b.begin());
  };
  // One damage per case, and the exit code and message text dbfcheck must give for it. Descriptor
  // damage is expected to be refused with exit 2; tag names and file-end damage are findings with
  // exit 1. Some cases change single header bytes: d[8] is the low byte of the header length, and
  // d[4] = 4 lowers the record count from 5 to 4, so one record lies past the count.
  struct Case {
    const char* name;
    std::function<void(Bytes& dbf, Bytes& cdx)> damage;
    int exitCode;
    const char* expected;
  } cases[] = {
      {"type letter X", [&](Bytes& d, Bytes&) { d[descriptor(2) + 11] = 'X'; }, 2, "unknown type letter 'X'"},
      {"type letter Z", [&](Bytes& d, Bytes&) { d[descriptor(1) + 11] = 'Z'; }, 2, "unknown type letter 'Z'"},
      {"type letter @", [&](Bytes& d, Bytes&) { d[descriptor(3) + 11] = '@'; }, 2, "unknown type letter '@'"},
      {"lower-case n", [&](Bytes& d, Bytes&) { d[descriptor(2) + 11] = 'n'; }, 2, "unknown type letter 'n'"},
      {"type byte 0xFF", [&](Bytes& d, Bytes&) { d[descriptor(4) + 11] = 0xFF; }, 2, "unknown type byte 255"},
      {"I width 3", [&](Bytes& d, Bytes&) { d[descriptor(5) + 16] = 3; }, 2, "type I with width 3"},
      {"Y width 1", [&](Bytes& d, Bytes&) { d[descriptor(6) + 16] = 1; }, 2, "type Y with width 1"},
      {"T width 11", [&](Bytes& d, Bytes&) { d[descriptor(7) + 16] = 11; }, 2, "type T with width 11"},
      {"B width 2", [&](Bytes& d, Bytes&) { d[descriptor(8) + 16] = 2; }, 2, "type B with width 2"},
      {"L width 8", [&](Bytes& d, Bytes&) { d[descriptor(4) + 16] = 8; }, 2, "type L with width 8"},
      {"D width 9", [&](Bytes& d, Bytes&) { d[descriptor(3) + 16] = 9; }, 2, "type D with width 9"},
      {"179 decimals in N(6)", [&](Bytes& d, Bytes&) { d[descriptor(2) + 17] = 179; }, 2, "type N(6) with 179 decimals"},
      {"C width 0", [&](Bytes& d, Bytes&) { d[descriptor(1) + 16] = 0; }, 2, "type C with width 0"},
      {"control byte in a name", [&](Bytes& d, Bytes&) { d[descriptor(2) + 1] = 0x07; }, 2,
       "field 2 (Q\\x07Y) has a character that no field name holds"},
      {"escape byte first", [&](Bytes& d, Bytes&) { d[descriptor(1)] = 0x1B; }, 2, "does not start with a letter"},
      {"empty name", [&](Bytes& d, Bytes&) { std::fill_n(d.begin() + descriptor(3), 11, 0); }, 2, "field 3 () has no name"},
      {"one name twice", [&](Bytes& d, Bytes&) { std::copy_n("QTY\0\0", 5, d.begin() + descriptor(1)); }, 2,
       "field 2 (QTY) has the name of field 1"},
      {"header length", [&](Bytes& d, Bytes&) { d[8] += 1; }, 2, "does not fit its 8 fields"},
      {"empty tag name", [&](Bytes&, Bytes& c) { std::fill_n(c.begin() + tagName(c, "KEYTAG"), 6, 0); }, 1,
       "tag 1 (\"\") in the tag directory has no name"},
      {"control byte in a tag name", [&](Bytes&, Bytes& c) { c[tagName(c, "QTYTAG") + 2] = 0x01; }, 1,
       "(\"QT\\x01TAG\") in the tag directory has a name with control bytes"},
      {"junk after the end mark", [&](Bytes& d, Bytes&) { d.insert(d.end(), {'j', 'u', 'n', 'k'}); }, 1,
       "4 bytes after the last record and its end mark"},
      {"a partial record", [&](Bytes& d, Bytes&) { d.back() = ' '; d.insert(d.end(), 9, '7'); }, 1,
       "10 bytes after the last record, at offset"},
      {"a record the count missed", [&](Bytes& d, Bytes&) { d[4] = 4; }, 1,
       "the file holds 1 records after the 4 the header counts"},
  };
  // Numbers the cases so that each one writes its own CASEn.dbf and CASEn.cdx pair.
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case damages fresh copies of the untouched bytes, so no damage carries over into later
    // cases.
    Bytes d = dbf, x = cdx;
    c.damage(d, x);
    const std::string name = dir.file("CASE" + std::to_string(++n));
    writeBytes(name + ".dbf", d);
    writeBytes(name + ".cdx", x);
    ToolRun check = runTool(tool("dbfcheck") + " " + name + ".dbf");
    EXPECT_EQ(check.exitCode, c.exitCode) << check.output;
    EXPECT_NE(check.output.find(c.expected), std::string::npos) << check.output;
  }
}

// A station appending and changing records (keys included) for `seconds`, as
// the back office does: each change under its record lock, each append under
// the append lock, keys in the index before the lock is released.
void writeFor(const std::string& table, double seconds) {
  // Runs in the forked child. Each failing step ends the child with its own exit code, 3 to 8,
  // which the parent sees through waitpid; _exit leaves without running the test framework's
  // teardown in the child.
  engine::Engine e;
  engine::Table* t = e.open(table);
  if (t == nullptr) ::_exit(3);
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  for (int i = 0; std::chrono::steady_clock::now() < end; ++i) {
    // Even i appends a record and odd i rewrites an existing one. For example, i = 7 with 9
    // records goes to record 1 + 7 % 9 = 8, so the target always lies within 1..recordCount.
    if (i % 2 == 0) {
      if (!t->appendStart().ok()) ::_exit(4);
      t->blank();
      (void)t->field("CODE")->assign("W" + std::to_string(i));
      (void)t->field("QTY")->assignLong(i % 97);
      if (!t->append().ok()) ::_exit(5);
    } else {
      if (!t->go(1 + static_cast<std::uint32_t>(i) % t->recordCount()).ok()) ::_exit(6);
      (void)t->field("CODE")->assign("C" + std::to_string(i));
      (void)t->field("QTY")->assignLong(i % 89);
      if (!t->write().ok()) ::_exit(7);
    }
    // The 1 ms pause leaves gaps between changes in which dbfcheck can take the table lock shared.
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ::_exit(e.closeAll() == 0 ? 0 : 8);
}

TEST(Tools, DbfcheckComparesUnderTheTableLockWhileAnotherStationWrites) {
  testsupport::TempDir dir;
  makeTable(dir.file("BUSY"));
  // The child never returns into the test, because writeFor always ends in _exit.
  const pid_t writer = ::fork();
  ASSERT_GE(writer, 0);
  if (writer == 0) writeFor(dir.file("BUSY"), 4.0);
  int consistent = 0, inUse = 0, runs = 0;
  std::string failures;
  // The checks stop after 3.5 s, before the writer's 4 s end, so every run overlaps the writing.
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(3500);
  while (std::chrono::steady_clock::now() < end) {
    ToolRun check = runTool(tool("dbfcheck") + " --wait 1000 " + dir.file("BUSY.dbf"));
    ++runs;
    // Exit 0 means a consistent check and exit 3 means no lock in time. Any other exit is a real
    // finding, and its output is collected for the failure message.
    if (check.exitCode == 0) ++consistent;
    else if (check.exitCode == 3) ++inUse;
    else failures += check.output;
  }
  int status = 0;
  ASSERT_EQ(::waitpid(writer, &status, 0), writer);
  // The writer must end with exit 0, which means every append, write and closeAll succeeded.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  std::printf("[ dbfcheck ] %d runs beside a writer: %d consistent, %d in use\n", runs, consistent, inUse);
  EXPECT_TRUE(failures.empty()) << failures;
  // At least one run must have got the shared lock between the writer's changes and found the
  // table consistent.
  EXPECT_GT(consistent, 0);
  // Idle again: consistent, and the writer's records are all there.
  ToolRun idle = runTool(tool("dbfcheck") + " " + dir.file("BUSY.dbf"));
  EXPECT_EQ(idle.exitCode, 0) << idle.output;

  // A table another station holds locked past the wait: in use, not a finding.
  engine::Engine e;
  engine::Table* t = e.open(dir.file("BUSY"));
  ASSERT_NE(t, nullptr);
  // A record lock lies inside the whole-table lock range, so dbfcheck's shared lock cannot be
  // taken during its 100 ms wait and it reports the table in use.
  ASSERT_TRUE(t->lockRecord(2).ok());
  ToolRun locked = runTool(tool("dbfcheck") + " --wait 100 " + dir.file("BUSY.dbf"));
  EXPECT_EQ(locked.exitCode, 3) << locked.output;
  EXPECT_NE(locked.output.find("IN USE"), std::string::npos) << locked.output;
  t->unlock();
  // The table is closed and reopened under accessMode 1. dbfcheck's own open is then expected to
  // fail as locked, which it reports as in use with exit 3.
  e.settings().accessMode = 1;
  ASSERT_EQ(e.closeAll(), 0);
  engine::Table* only = e.open(dir.file("BUSY"));
  ASSERT_NE(only, nullptr);
  ToolRun exclusive = runTool(tool("dbfcheck") + " " + dir.file("BUSY.dbf"));
  EXPECT_EQ(exclusive.exitCode, 3) << exclusive.output;
}

}  // namespace
