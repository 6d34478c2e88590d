// shared_write_bench.cpp: what writes cost in shared use, where every
// append, change and deletion takes its locks and publishes its own index
// change (engine_bench measures exclusive use). Run by hand:
//   build/bin/shared_write_bench [N]     (default 100,000 records)
// prints one "phase seconds count" line per phase.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "engine/engine.h"
#include "engine/table.h"

namespace {

// Returns quietly on success; otherwise it prints the step and the engine's message, then exits
// with status 1.
void check(const engine::Status& st, const char* what) {
  if (st.ok()) return;
  std::fprintf(stderr, "shared_write_bench: %s: %s\n", what, st.message().c_str());
  std::exit(1);
}

}  // namespace

int main(int argc, char** argv) {
  const std::uint32_t n = argc > 1 ? static_cast<std::uint32_t>(std::atol(argv[1])) : 100000;
  char pattern[] = "/tmp/shared-write-bench-XXXXXX";
  const char* dir = ::mkdtemp(pattern);
  if (dir == nullptr) return 1;
  const std::string path = std::string(dir) + "/TIMING.dbf";
  {
    engine::Engine e;
    // The ID tag's filter drops deleted records from it, and the NAME tag keys on NAME+ID; the
    // table is closed right after it is created so that every timed phase runs on a table opened
    // in shared use.
    engine::Table* t = e.create(path, {{"ID", 'C', 10, 0}, {"NAME", 'C', 20, 0}, {"QTY", 'N', 6, 0}},
                                {{"ID", "ID", ".NOT. DELETED()", false, false}, {"NAME", "NAME+ID", "", false, false}});
    if (t == nullptr) {
      std::fprintf(stderr, "shared_write_bench: %s\n", e.lastErrorMessage().c_str());
      return 1;
    }
    (void)e.closeAll();
  }
  engine::Engine e;  // shared use: accessMode 0
  engine::Table* t = e.open(path);
  if (t == nullptr) return 1;
  using Clock = std::chrono::steady_clock;
  auto since = [](Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); };
  auto phase = [](const char* name, double seconds, unsigned long count) {
    std::printf("%-8s %8.3f %lu\n", name, seconds, count);
  };
  std::printf("# shared_write_bench N=%u\n# phase  seconds count\n", n);
  // Keys are "K" plus eight zero-padded digits: 7 gives "K00000007".
  auto idOf = [](std::uint32_t i) {
    char id[16];
    std::snprintf(id, sizeof id, "K%08u", i);
    return std::string(id);
  };

  auto start = Clock::now();
  // Record i gets the even key 2i, so record 5 holds "K00000010".
  for (std::uint32_t i = 1; i <= n; ++i) {
    check(t->appendStart(), "append");
    t->blank();
    (void)t->field("ID")->assign(idOf(i * 2));
    (void)t->field("NAME")->assign("item " + std::to_string(i % 1000));
    (void)t->field("QTY")->assignLong(i % 100);
    check(t->append(), "append");
  }
  phase("append", since(start), n);

  std::mt19937 rng(3);
  const std::uint32_t changes = n / 4;
  start = Clock::now();
  for (std::uint32_t k = 0; k < changes; ++k) {
    // Picks records at random from 1 to n, possibly the same one twice; the new odd key 2r+1 makes
    // an even-key seek for that record miss.
    const std::uint32_t r = 1 + rng() % n;
    check(t->go(r), "go");
    (void)t->field("ID")->assign(idOf(r * 2 + 1));  // a new key beside the old one
    (void)t->field("NAME")->assign("changed " + std::to_string(k % 1000));
    check(t->write(), "write");
  }
  phase("change", since(start), changes);

  unsigned long deleted = 0;
  start = Clock::now();
  // Marks every tenth record deleted, n/10 in all (10,000 for the default 100,000).
  for (std::uint32_t r = 10; r <= n; r += 10) {
    check(t->go(r), "go");
    t->markDeleted();
    check(t->write(), "write");
    ++deleted;
  }
  phase("delete", since(start), deleted);

  t->select(t->tag("ID"));
  unsigned long found = 0;
  const std::uint32_t seeks = n / 2;
  start = Clock::now();
  for (std::uint32_t k = 0; k < seeks; ++k) {
    // Seeks even keys from 2 to 2n through the ID tag; a seek misses when its record was changed
    // to an odd key or deleted (the tag's filter drops it), so `found` counts only the hits.
    auto outcome = t->seek(idOf(2 * (1 + rng() % n)));
    check(outcome.status(), "seek");
    if (*outcome == engine::SeekOutcome::Found) ++found;
  }
  phase("seek", since(start), found);
  (void)e.closeAll();
  // Removes the table and index files by name, then the directory, which rmdir removes only if it
  // is empty.
  std::remove(path.c_str());
  std::remove((std::string(dir) + "/TIMING.cdx").c_str());
  ::rmdir(dir);
  return 0;
}
