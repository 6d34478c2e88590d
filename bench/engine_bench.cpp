// engine_bench: the engine on a table of order lines, phase by phase, through
// the engine's public operations. Prints one "phase seconds count" line per
// phase and the peak resident memory of the whole run.
// Workload: a SAL_MAST table (its 14 fields, tag SAL_MAST = SAL_NO+SEQ_NO
// with the filter ".NOT. DELETED()") of N lines made like real order lines:
// day after day from 2020-01-01, 200 to 499 orders a day numbered 001
// upward, 1 to 5 lines per order; one order in 100 is late (dated 1 to 7 days
// back, numbered 500 upward). Choices come from a fixed-seed generator.
// Usage: engine_bench [N] [--dir DIR]
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "engine/date.h"
#include "engine/engine.h"
#include "engine/table.h"
#include "schema/table_schema.h"

namespace {

using Clock = std::chrono::steady_clock;

double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// Prints the failing step and the engine's message, then ends the whole run with exit code 1, so a
// failure in any phase stops all later phases.
void die(const engine::Status& st, const char* what) {
  std::fprintf(stderr, "engine_bench: %s: %s\n", what, st.message().c_str());
  std::exit(1);
}

// Each text member is one byte wider than its field so snprintf can write the terminating null:
// salNo holds an 8-digit date plus a 3-digit order number, and date holds yyyyMMdd. The split
// quantities s1 to s4 are only filled for sort '2'; other lines keep the zeros from the
// value-initialised Line.
struct Line {
  char salNo[12];
  char date[9];
  char vno[6];
  char dno[4];
  char seq[3];
  char pno[5];
  int price, amount, sum;
  char sort;
  int s1, s2, s3, s4;
};

// Makes order lines day after day.
class LineGenerator {
 public:
  // The generator starts on 2020-01-01, and startDay must run here so that the first order has a
  // day's order count to draw from.
  explicit LineGenerator(unsigned seed) : m_rng(seed) { m_day = engine::date::dayNumber("20200101"); startDay(); }

  // An order is started only when the previous one has no lines left, so the lines of an order are
  // always consecutive and share its number, date and customer.
  Line next() {
    if (m_linesLeft == 0) startOrder();
    Line l {};
    std::memcpy(l.salNo, m_salNo, 12);
    std::memcpy(l.date, m_orderDate.c_str(), 9);
    std::snprintf(l.vno, sizeof l.vno, "%05d", m_customer);
    // The driver number follows from the customer, so a customer always has the same driver;
    // customer 25 gives "002".
    std::snprintf(l.dno, sizeof l.dno, "%03d", m_customer % 12 + 1);
    ++m_lineNumber;
    // The modulo keeps the sequence to two digits; with at most 5 lines per order it runs "01" to
    // "05".
    std::snprintf(l.seq, sizeof l.seq, "%02u", static_cast<unsigned>(m_lineNumber) % 100u);
    int product = pick(1, 60);
    // For product 17 this gives "C017", sort '3' and price 15 + 51 = 66.
    std::snprintf(l.pno, sizeof l.pno, "%c%03d", 'A' + product % 5, product);
    l.sort = static_cast<char>('1' + product % 5);
    l.price = 15 + product * 3;
    l.amount = pick(1, 30);
    l.sum = l.price * l.amount;
    // Sort '2' means products 1, 6, 11 and so on. Their amount is split into parts that add up to
    // it: for amount 9, s1 might be 2, then s2 is drawn from 0 to 3, say 3, and s3 takes the
    // remaining 4.
    if (l.sort == '2') {
      l.s1 = pick(0, l.amount / 3);
      l.s2 = pick(0, (l.amount - l.s1) / 2);
      l.s4 = 0;
      l.s3 = l.amount - l.s1 - l.s2;
    }
    --m_linesLeft;
    return l;
  }

 private:
  // Both bounds are inclusive.
  int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(m_rng); }
  void startDay() {
    m_today = engine::date::fromDayNumber(m_day);
    m_ordersLeft = pick(200, 499);
    m_orderNumber = 0;
  }
  // When the day's 200 to 499 orders are used up, the generator moves on to the next calendar day
  // before starting the order.
  void startOrder() {
    if (m_ordersLeft == 0) {
      ++m_day;
      startDay();
    }
    --m_ordersLeft;
    if (pick(1, 100) == 1) {
      // A late order, entered today for a day already past.
      m_orderDate = engine::date::fromDayNumber(m_day - pick(1, 7));
      // Late numbers are counted per order date and start at 500, above the highest on-time
      // number, 499. The min keeps the printed number to three digits, so salNo stays 11
      // characters.
      int& late = m_lateNumbers[m_orderDate];
      if (late == 0) late = 500;
      std::snprintf(m_salNo, sizeof m_salNo, "%s%03d", m_orderDate.c_str(), std::min(late++, 999));
    } else {
      m_orderDate = m_today;
      std::snprintf(m_salNo, sizeof m_salNo, "%s%03d", m_today.c_str(), ++m_orderNumber);
    }
    m_customer = pick(1, 3000);
    m_linesLeft = pick(1, 5);
    m_lineNumber = 0;
  }

  std::mt19937 m_rng;
  std::int32_t m_day = 0;
  std::string m_today, m_orderDate;
  int m_ordersLeft = 0, m_orderNumber = 0, m_linesLeft = 0, m_lineNumber = 0, m_customer = 0;
  char m_salNo[12] = {};
  std::map<std::string, int> m_lateNumbers;
};

// The flush makes each phase line appear as soon as it is finished, even when a later phase ends
// the run.
void phase(const char* name, double secs, unsigned long long count) {
  std::printf("%-8s %8.3f %llu\n", name, secs, count);
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  // Any argument other than "--dir DIR" is read as N, and a non-numeric one gives 0.
  unsigned long n = 1000000;
  std::string dir;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--dir") == 0 && i + 1 < argc) dir = argv[++i];
    else n = std::strtoul(argv[i], nullptr, 10);
  }
  // Only a directory made here is removed at the end; a directory given with --dir is kept.
  bool ownDir = dir.empty();
  if (ownDir) {
    char pattern[] = "/tmp/engine-bench-XXXXXX";
    if (::mkdtemp(pattern) == nullptr) return 1;
    dir = pattern;
  }
  const schema::TableDefinition& orderLines = *schema::findTable(schema::kOrderLinesTable);
  const std::string path = dir + "/" + std::string(orderLines.name) + ".dbf";
  std::printf("# engine_bench N=%lu dir=%s\n# phase  seconds count\n", n, dir.c_str());

  engine::Engine e;
  e.settings().accessMode = 1;
  e.settings().safety = false;
  auto created = e.createTable(path, orderLines.fields, orderLines.tags);
  if (!created.ok()) die(created.status(), "create");
  engine::Table* t = *created;
  // Fields are numbered from 1, and f[0] to f[13] follow the 14 members of Line in order.
  engine::Field* f[14];
  for (int i = 0; i < 14; ++i) f[i] = t->field(i + 1);

  // Keys to seek later: a uniform sample kept while generating.
  const std::size_t sampleSize = std::min<unsigned long>(200000, n);
  std::vector<std::string> sample;
  sample.reserve(sampleSize);
  std::mt19937 sampler(7);

  LineGenerator gen(20200101);
  const std::size_t batch = 4096;
  std::vector<Line> lines(batch);
  Clock::duration appendTime {};
  for (unsigned long done = 0; done < n;) {
    std::size_t k = std::min<unsigned long>(batch, n - done);
    for (std::size_t i = 0; i < k; ++i) {
      lines[i] = gen.next();
      // The key is the 11-character order number followed by the 2-character sequence, matching
      // the tag SAL_NO+SEQ_NO.
      std::string key = std::string(lines[i].salNo, 11) + std::string(lines[i].seq, 2);
      unsigned long seen = done + i;
      // Reservoir sampling: the first sampleSize keys are kept, and later key number seen replaces
      // a random slot with probability sampleSize/(seen+1). With 200,000 slots, key 399,999 has an
      // even chance.
      if (sample.size() < sampleSize) {
        sample.push_back(key);
      } else {
        unsigned long j = std::uniform_int_distribution<unsigned long>(0, seen)(sampler);
        if (j < sampleSize) sample[j] = key;
      }
    }
    // Only the appends are timed, not the generating and sampling of lines.
    auto start = Clock::now();
    for (std::size_t i = 0; i < k; ++i) {
      const Line& l = lines[i];
      if (auto st = t->appendStart(); !st.ok()) die(st, "appendStart");
      t->blank();
      (void)f[0]->assign(std::string_view(l.salNo, 11));
      (void)f[1]->assign(std::string_view(l.date, 8));
      (void)f[2]->assign(std::string_view(l.vno, 5));
      (void)f[3]->assign(std::string_view(l.dno, 3));
      (void)f[4]->assign(std::string_view(l.seq, 2));
      (void)f[5]->assign(std::string_view(l.pno, 4));
      (void)f[6]->assignLong(l.price);
      (void)f[7]->assignLong(l.amount);
      (void)f[8]->assignLong(l.sum);
      (void)f[9]->assign(std::string_view(&l.sort, 1));
      (void)f[10]->assignLong(l.s1);
      (void)f[11]->assignLong(l.s2);
      (void)f[12]->assignLong(l.s3);
      (void)f[13]->assignLong(l.s4);
      if (auto st = t->append(); !st.ok()) die(st, "append");
    }
    appendTime += Clock::now() - start;
    done += k;
  }
  phase("append", seconds(appendTime), n);

  auto start = Clock::now();
  // closeAll reports failure as a non-zero code, which is turned into a Status so die can print
  // it.
  if (e.closeAll() != 0) die(engine::Status::ioError(e.errorCode(), e.lastErrorMessage()), "close");
  phase("close", seconds(Clock::now() - start), n);

  start = Clock::now();
  auto opened = e.openTable(path);
  if (!opened.ok()) die(opened.status(), "open");
  t = *opened;
  // The reindex time also includes opening the table.
  if (auto st = t->reindex(); !st.ok()) die(st, "reindex");
  phase("reindex", seconds(Clock::now() - start), t->recordCount());

  // The first tag, SAL_MAST, orders both the seeks and the tag walk that follows.
  t->select(t->tag(orderLines.tags.front().name));
  // Shuffling means the seeks do not follow the order in which the lines were appended.
  std::shuffle(sample.begin(), sample.end(), sampler);
  unsigned long found = 0;
  start = Clock::now();
  for (const auto& key : sample) {
    auto r = t->seek(key);
    if (!r.ok()) die(r.status(), "seek");
    if (*r == engine::SeekOutcome::Found) ++found;
  }
  phase("seek", seconds(Clock::now() - start), found);

  unsigned long visited = 0;
  start = Clock::now();
  if (auto st = t->top(); !st.ok()) die(st, "top");
  while (!t->eof()) {
    ++visited;
    auto r = t->skip(1);
    if (!r.ok()) die(r.status(), "skip");
  }
  phase("walktag", seconds(Clock::now() - start), visited);

  // A scroll bar over the tag: jumps to fractions of it, and the estimated
  // place of each record jumped to, timed apart.
  const int jumps = 10000;
  std::uniform_real_distribution<double> anywhere(0.0, 1.0);
  Clock::duration jumpTime {};
  Clock::duration placeTime {};
  // Each jump and the position read after it are timed separately, so the two costs are summed
  // apart.
  for (int i = 0; i < jumps; ++i) {
    const double fraction = anywhere(sampler);
    const auto before = Clock::now();
    if (auto st = t->positionAt(fraction); !st.ok()) die(st, "positionAt");
    const auto jumped = Clock::now();
    auto place = t->position();
    if (!place.ok()) die(place.status(), "position");
    placeTime += Clock::now() - jumped;
    jumpTime += jumped - before;
  }
  phase("posat", seconds(jumpTime), jumps);
  phase("position", seconds(placeTime), jumps);

  // With no tag selected, the walk follows record order.
  t->select(nullptr);
  visited = 0;
  start = Clock::now();
  if (auto st = t->top(); !st.ok()) die(st, "top");
  while (!t->eof()) {
    ++visited;
    auto r = t->skip(1);
    if (!r.ok()) die(r.status(), "skip");
  }
  phase("walkrec", seconds(Clock::now() - start), visited);

  unsigned long deleted = 0;
  start = Clock::now();
  const std::uint32_t count = t->recordCount();
  // Every tenth record is marked deleted: 100,000 of 1,000,000.
  for (std::uint32_t r = 10; r <= count; r += 10) {
    if (auto st = t->go(r); !st.ok()) die(st, "go");
    t->markDeleted();
    ++deleted;
  }
  // The flush counts toward the delete time.
  if (auto st = t->flush(); !st.ok()) die(st, "flush");
  phase("delete", seconds(Clock::now() - start), deleted);

  start = Clock::now();
  if (auto st = t->pack(); !st.ok()) die(st, "pack");
  // The count printed is taken after packing, so it shows the records that remain, e.g. 900,000.
  phase("pack", seconds(Clock::now() - start), t->recordCount());

  (void)e.closeAll();
  struct rusage usage {};
  ::getrusage(RUSAGE_SELF, &usage);
  // ru_maxrss is in kilobytes on Linux, so dividing by 1024 gives megabytes.
  std::printf("peak_memory_mb %.1f\n", usage.ru_maxrss / 1024.0);
  if (ownDir) std::filesystem::remove_all(dir);
  return 0;
}
