// fault_injection_test.cpp: the Nth write, sync or lock fails (engine/io
// FaultPlan) during (1) an append with an open index (record written, count
// updated, keys inserted) and (2) a change of a record's key, in shared and
// exclusive use, for every N the operation reaches. After each failure the
// table must reopen and be consistent (every tag agrees with the records, the
// header's count with the file), or be made so by the repairs maintenance
// runs: the count repair (set the count to the records the file holds, set
// the bytes after them aside: engine/data_file.h) and a reindex. No record
// that was acknowledged may be lost.
// Pattern: prep (a fresh copy of a small table), body (the operation under
// the plan), acceptable outcomes (consistent, or repairable and intact).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "cdx/compound_index.h"
#include "engine/data_file.h"
#include "engine/engine.h"
#include "engine/table.h"
#include "io/file.h"
#include "table_fixture.h"

namespace {

namespace fs = std::filesystem;
using engine::io::FaultOp;
using engine::io::FaultPlan;

constexpr int kRecords = 60;  // a few leaf pages per tag

std::string code(int i) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "A%04d", i);
  return buf;
}

// The records by V_NO, for checking that none was lost.
std::map<std::string, std::string> contents(engine::Table* t) {
  std::map<std::string, std::string> out;
  for (std::uint32_t r = 1; r <= t->recordCount(); ++r) {
    if (!t->go(r).ok()) break;
    out[tabletest::trimmed(t->field("V_NO")->str())] = tabletest::trimmed(t->field("V_NAME")->str());
  }
  return out;
}

// dbfcheck's comparison: the header's count against the file, and every tag
// of the production index against the records. Empty when consistent.
std::vector<std::string> problems(const std::string& path) {
  std::vector<std::string> out;
  auto extent = engine::measureDataFile(path + ".dbf");
  if (!extent.ok()) return {extent.status().message()};
  if (!extent->sound())
    out.push_back("count " + std::to_string(extent->headerCount) + ", records " + std::to_string(extent->records) +
                  ", trailing bytes " + std::to_string(extent->trailingBytes));
  engine::Engine e;
  e.settings().readOnly = true;
  e.settings().errOpen = false;
  auto opened = e.openTable(path);
  if (!opened.ok()) return {opened.status().message()};
  engine::Table* t = *opened;
  using Entry = std::pair<std::string, std::uint32_t>;
  std::vector<std::vector<Entry>> want(t->tags().size());
  for (std::uint32_t r = 1; r <= t->recordCount(); ++r) {
    if (!t->go(r).ok()) return {"record " + std::to_string(r) + " unreadable"};
    for (std::size_t i = 0; i < t->tags().size(); ++i)
      if (t->tags()[i]->currentPassesFilter()) want[i].emplace_back(t->tags()[i]->currentKey(), r);
  }
  if (t->indexes().size() != 1) return {"no production index"};
  auto file = engine::cdx::CompoundIndex::open(t->indexes()[0]->path(), engine::cdx::OpenOptions{false, true, 1u << 20});
  if (!file.ok()) return {file.status().message()};
  for (std::size_t i = 0; i < t->tags().size(); ++i) {
    std::vector<Entry> have;
    engine::cdx::TagCheckReport report;
    if (!(*file)->beginRead().ok()) return {"index unreadable"};
    engine::Status st = (*file)->check(static_cast<int>(i), [&](const std::uint8_t* key, std::uint32_t r) {
      have.emplace_back(std::string(reinterpret_cast<const char*>(key), static_cast<std::size_t>(t->tags()[i]->keyLength())), r);
    }, &report);
    (*file)->endRead();
    if (!st.ok()) out.push_back(st.message());
    for (const auto& p : report.problems) out.push_back(p);
    std::sort(want[i].begin(), want[i].end());
    std::sort(have.begin(), have.end());
    if (want[i] != have)
      out.push_back("tag " + t->tags()[i]->name() + ": " + std::to_string(have.size()) + " entries, records give " +
                    std::to_string(want[i].size()));
  }
  return out;
}

// What maintenance does with a table it finds inconsistent: the count repair
// (count := the records the file holds, bytes after them set aside, end mark
// written), then a reindex (a new index when the old one cannot be opened).
void repair(const std::string& path) {
  auto extent = engine::measureDataFile(path + ".dbf");
  ASSERT_TRUE(extent.ok()) << extent.status().message();
  if (!extent->sound()) {
    auto f = engine::io::File::open(path + ".dbf", engine::io::OpenMode::ReadWrite);
    ASSERT_TRUE(f.ok());
    const auto n = static_cast<std::uint32_t>(extent->records);
    const std::uint8_t count[4] = {static_cast<std::uint8_t>(n), static_cast<std::uint8_t>(n >> 8),
                                   static_cast<std::uint8_t>(n >> 16), static_cast<std::uint8_t>(n >> 24)};
    ASSERT_TRUE(f->writeAt(4, count, 4).ok());
    ASSERT_TRUE(f->truncate(extent->recordsEnd()).ok());
    const std::uint8_t mark = 0x1A;
    ASSERT_TRUE(f->writeAt(extent->recordsEnd(), &mark, 1).ok());
  }
  engine::Engine e;
  e.settings().accessMode = 1;
  e.settings().errOpen = false;
  engine::Table* t = e.open(path);
  if (t != nullptr) {
    ASSERT_TRUE(t->reindex().ok()) << e.lastErrorMessage();
  } else {
    e.settings().autoOpen = false;
    t = e.open(path);
    ASSERT_NE(t, nullptr) << e.lastErrorMessage();
    fs::remove(path + ".cdx");
    ASSERT_TRUE(t->createIndex(tabletest::customerTags()).ok()) << e.lastErrorMessage();
  }
  ASSERT_EQ(e.closeAll(), 0) << e.lastErrorMessage();
}

enum class Work { Append, ChangeKey };

struct Variant {
  const char* name;
  FaultOp op;
  bool sticky;
  bool torn;
};

class FaultInjection : public ::testing::TestWithParam<std::tuple<Work, int>> {
 protected:
  void SetUp() override {
    fs::create_directories(dir.file("orig"));
    engine::Engine e;
    engine::Table* t = e.create(dir.file("orig/CUST"), tabletest::customerFields(), tabletest::customerTags());
    ASSERT_NE(t, nullptr) << e.lastErrorMessage();
    // Keys inserted in a scattered order, so the pages are not all alike.
    for (int i = 0; i < kRecords; ++i) {
      const int k = (i * 37) % kRecords;
      tabletest::addCustomer(t, code(k), "name " + std::to_string(k), std::to_string(900000 + (k * 7) % kRecords), k);
    }
    original = contents(t);
    ASSERT_EQ(e.closeAll(), 0);
  }

  // A fresh copy of the table as trial `n`; returns its path without extension.
  std::string prepare(int n) {
    const std::string d = dir.file("t" + std::to_string(n));
    fs::create_directories(d);
    for (const char* ext : {".dbf", ".cdx"}) fs::copy_file(dir.file("orig/CUST") + ext, d + "/CUST" + ext);
    return d + "/CUST";
  }

  // Runs the work on `path` under `plan`; true when the work was acknowledged
  // (every call of it succeeded, and in exclusive use also the close that
  // writes it).
  bool run(const std::string& path, Work work, bool exclusive, FaultPlan& plan) {
    engine::Engine e;
    e.settings().accessMode = exclusive ? 1 : 0;
    e.settings().lockAttempts = 1;
    e.settings().errOpen = false;
    engine::Table* t = e.open(path);
    EXPECT_NE(t, nullptr) << e.lastErrorMessage();
    if (t == nullptr) return false;
    if (work == Work::ChangeKey) {
      EXPECT_TRUE(t->go(5).ok());
    }
    bool ok = true;
    {
      engine::io::ScopedFaultPlan scoped(plan);
      if (work == Work::Append) {
        ok = t->appendStart().ok();
        t->blank();
        ok = ok && t->field("V_NO")->assign("NEW01").ok() && t->field("V_NAME")->assign("new one").ok() &&
             t->field("V_OTEL")->assign("555").ok() && t->append().ok();
      } else {
        ok = t->field("V_NO")->assign("Z0005").ok() && t->write().ok();
      }
      const bool closed = e.closeAll() == 0;
      if (exclusive) ok = ok && closed;
    }
    return ok;
  }

  testsupport::TempDir dir;
  std::map<std::string, std::string> original;
};

TEST_P(FaultInjection, EveryFailedWriteSyncOrLockLeavesARepairableTableAndLosesNoAcknowledgedRecord) {
  const Work work = std::get<0>(GetParam());
  const bool exclusive = std::get<1>(GetParam()) == 1;
  const Variant variants[] = {
      {"write", FaultOp::Write, false, false},       {"write, device gone", FaultOp::Write, true, false},
      {"torn write, device gone", FaultOp::Write, true, true}, {"sync", FaultOp::Sync, false, false},
      {"lock", FaultOp::Lock, false, false},          {"lock, every later one too", FaultOp::Lock, true, false},
  };
  int trial = 0;
  std::map<std::string, int> outcomes;
  for (const auto& v : variants) {
    // How many operations of this kind the work reaches.
    FaultPlan counting;
    counting.pathPart = dir.path();
    const std::string dry = prepare(++trial);
    ASSERT_TRUE(run(dry, work, exclusive, counting));
    const std::vector<std::string> dryProblems = problems(dry);
    ASSERT_TRUE(dryProblems.empty()) << dryProblems.front();
    const std::uint64_t reached = counting.count(v.op);
    if (v.op == FaultOp::Write) {
      EXPECT_GT(reached, 0u);
    }
    for (std::uint64_t n = 1; n <= reached; ++n) {
      SCOPED_TRACE(std::string(v.name) + " number " + std::to_string(n) + " of " + std::to_string(reached));
      FaultPlan plan;
      plan.pathPart = dir.path();
      plan.op = v.op;
      plan.failAt = n;
      plan.sticky = v.sticky;
      plan.tornWrite = v.torn;
      const std::string path = prepare(++trial);
      const bool acknowledged = run(path, work, exclusive, plan);
      EXPECT_GT(plan.failures.load(), 0u);
      std::vector<std::string> found = problems(path);
      if (found.empty()) {
        ++outcomes["consistent"];
      } else {
        repair(path);
        if (::testing::Test::HasFatalFailure()) return;
        found = problems(path);
        EXPECT_TRUE(found.empty()) << "after repair: " << found.front();
        ++outcomes["repaired"];
      }
      // Nothing acknowledged is lost; nothing that was there goes missing.
      engine::Engine e;
      engine::Table* t = e.open(path);
      ASSERT_NE(t, nullptr) << e.lastErrorMessage();
      std::map<std::string, std::string> now = contents(t);
      std::map<std::string, std::string> expected = original;
      if (work == Work::Append) {
        if (acknowledged) {
          EXPECT_EQ(now["NEW01"], "new one");
        }
        now.erase("NEW01");
      } else {
        const bool changed = now.count("Z0005") == 1;
        if (acknowledged) {
          EXPECT_TRUE(changed);
        }
        if (changed) {
          // Record 5 holds the key written: the original's fifth record.
          ASSERT_TRUE(t->go(5).ok());
          EXPECT_EQ(tabletest::trimmed(t->field("V_NO")->str()), "Z0005");
          EXPECT_EQ(now["Z0005"], expected[code((4 * 37) % kRecords)]);
          now.erase("Z0005");
          expected.erase(code((4 * 37) % kRecords));
        }
      }
      EXPECT_EQ(now, expected);
    }
  }
  std::printf("[ outcomes ] %s, %s: %d trials; %d consistent at once, %d repaired\n",
              work == Work::Append ? "append" : "key change", exclusive ? "exclusive" : "shared", trial,
              outcomes["consistent"], outcomes["repaired"]);
}

INSTANTIATE_TEST_SUITE_P(, FaultInjection,
                         ::testing::Combine(::testing::Values(Work::Append, Work::ChangeKey), ::testing::Values(0, 1)),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param) == Work::Append ? "Append" : "ChangeKey") +
                                  (std::get<1>(info.param) == 1 ? "Exclusive" : "Shared");
                         });

}  // namespace
