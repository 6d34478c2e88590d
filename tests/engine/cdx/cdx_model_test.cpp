// cdx_model_test.cpp: the index against a std::set model: long random runs of
// inserts and removes per configuration (key lengths 4, 13, 100; duplicates;
// descending; unique; binary keys; a cache small enough to evict), the tree's
// shape checked every few operations (interior entries equal to their child's
// last entry, order, links) and its content by walks both ways, seeks,
// check(), reopening in both modes and rebuilding;
// cursors that stay on course while entries change under them; two shared
// handles on one file; and a timing run of a million keys when
// CDX_BENCH_N is set (off by default).
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "cdx/compound_index.h"
#include "engine/status.h"
#include "io/file.h"
#include "io/lock_offsets.h"
#include "support/temp_dir.h"

namespace engine::cdx {
namespace {

struct Entry {
  std::string key;
  std::uint32_t recordNumber;
  bool operator<(const Entry& o) const {
    int c = key.compare(o.key);  // std::string compares as unsigned char
    return c != 0 ? c < 0 : recordNumber < o.recordNumber;
  }
  bool operator==(const Entry& o) const { return key == o.key && recordNumber == o.recordNumber; }
};

std::ostream& operator<<(std::ostream& os, const Entry& e) {
  os << "(";
  for (unsigned char c : e.key) {
    if (c >= 32 && c < 127) {
      os << c;
    } else {
      os << "\\x" << std::hex << int(c) << std::dec;
    }
  }
  return os << ", " << e.recordNumber << ")";
}

const std::uint8_t* bytes(const std::string& s) { return reinterpret_cast<const std::uint8_t*>(s.data()); }

#define ASSERT_OK(expr)                                   \
  do {                                                    \
    ::engine::Status _s = (expr);                         \
    ASSERT_TRUE(_s.ok()) << #expr << ": " << _s.message(); \
  } while (0)

struct Config {
  const char* name;
  std::uint16_t keyLength;
  bool unique;
  bool descending;
  bool characterKey;
  std::uint32_t distinctKeys;
  int operations;
  std::size_t cacheBytes;
  int minLevels = 0;  // depth the run must reach to mean something
  int checkEvery = 16;  // operations between two checks of the tree's shape
};

// Keys ascend with v (for v below the digit range): decimal digits, then for
// long keys a filler that depends on v, then pad bytes.
std::string makeKey(const Config& c, std::uint32_t v) {
  if (!c.characterKey) {
    std::string key(c.keyLength, '\0');
    for (int i = 0; i < 4 && i < c.keyLength; ++i) key[i] = static_cast<char>(v >> (24 - 8 * i));
    return key;
  }
  const std::size_t width = std::min<std::size_t>(c.keyLength, 6);
  std::string digits = std::to_string(v);
  digits = std::string(width > digits.size() ? width - digits.size() : 0, '0') + digits;
  std::string key = digits.substr(digits.size() - width);
  if (c.keyLength > 6) key += std::string(v % 4, static_cast<char>('a' + v % 26));
  if (c.keyLength >= 50) {
    std::uint32_t h = v * 2654435761u;
    for (std::uint32_t i = 0; i < 30 + v % 20; ++i, h = h * 1103515245u + 12345u) key += static_cast<char>('A' + (h >> 16) % 26);
  }
  key.resize(c.keyLength, ' ');
  return key;
}

class ModelIndex {
 public:
  ModelIndex(const Config& c) : m_config(c) {}
  // What the index should store after inserting (key, record).
  void insert(const Entry& e) {
    if (m_config.unique) {
      auto it = m_entries.lower_bound(Entry{e.key, 0});
      if (it != m_entries.end() && it->key == e.key) return;
    }
    m_entries.insert(e);
  }
  std::set<Entry>& entries() { return m_entries; }
  std::vector<Entry> tagOrder() const {
    std::vector<Entry> v(m_entries.begin(), m_entries.end());
    if (m_config.descending) std::reverse(v.begin(), v.end());
    return v;
  }

 private:
  const Config& m_config;
  std::set<Entry> m_entries;
};

Entry cursorEntry(const TagCursor& cursor, std::size_t keyLength) {
  return Entry{std::string(reinterpret_cast<const char*>(cursor.key()), keyLength), cursor.recordNumber()};
}

// Everything a reader can observe of one tag, against the model.
void verifyTag(CompoundIndex& index, int tag, const Config& c, ModelIndex& model, std::mt19937& rng) {
  const std::size_t kl = c.keyLength;
  const std::vector<Entry> expected = model.tagOrder();
  auto cursor = index.cursor(tag);
  std::vector<Entry> seen;
  bool on = false;
  ASSERT_OK(cursor->first(&on));
  while (on) {
    seen.push_back(cursorEntry(*cursor, kl));
    ASSERT_OK(cursor->next(&on));
  }
  ASSERT_EQ(seen.size(), expected.size());
  ASSERT_TRUE(seen == expected);
  if (!expected.empty()) {
    EXPECT_EQ(cursorEntry(*cursor, kl), expected.back()) << "next() at the end left the last entry";
  }
  seen.clear();
  ASSERT_OK(cursor->last(&on));
  while (on) {
    seen.push_back(cursorEntry(*cursor, kl));
    ASSERT_OK(cursor->prev(&on));
  }
  std::reverse(seen.begin(), seen.end());
  ASSERT_TRUE(seen == expected) << "backward walk differs";

  TagCheckReport report;
  std::vector<Entry> visited;
  ASSERT_OK(index.check(tag, [&](const std::uint8_t* k, std::uint32_t r) {
    visited.push_back(Entry{std::string(reinterpret_cast<const char*>(k), kl), r});
  }, &report));
  EXPECT_TRUE(report.problems.empty()) << report.problems.front();
  EXPECT_EQ(report.keys, expected.size());
  ASSERT_TRUE(std::equal(visited.begin(), visited.end(), model.entries().begin(), model.entries().end()));

  // Seeks: existing and random keys, full and partial.
  const std::vector<Entry> stored(model.entries().begin(), model.entries().end());
  for (int i = 0; i < 150; ++i) {
    std::string key = (!stored.empty() && i % 2 == 0) ? stored[rng() % stored.size()].key
                                                      : makeKey(c, static_cast<std::uint32_t>(rng() % (c.distinctKeys + 10)));
    const std::size_t length = i % 3 == 0 ? 1 + rng() % kl : kl;
    const std::string prefix = key.substr(0, length);
    auto prefixLess = [&](const Entry& e, const std::string& p) { return e.key.compare(0, length, p) < 0; };
    auto prefixGreater = [&](const std::string& p, const Entry& e) { return e.key.compare(0, length, p) > 0; };
    const Entry* want = nullptr;
    if (!c.descending) {
      auto it = std::lower_bound(stored.begin(), stored.end(), prefix, prefixLess);
      if (it != stored.end()) want = &*it;
    } else {
      auto it = std::upper_bound(stored.begin(), stored.end(), prefix, prefixGreater);
      if (it != stored.begin()) want = &*(it - 1);
    }
    SeekOutcome outcome;
    ASSERT_OK(cursor->seek(bytes(key), length, &outcome));
    if (want == nullptr) {
      EXPECT_EQ(outcome, SeekOutcome::EndOfFile);
      EXPECT_FALSE(cursor->positioned());
      continue;
    }
    EXPECT_EQ(outcome, want->key.compare(0, length, prefix) == 0 ? SeekOutcome::Found : SeekOutcome::After);
    EXPECT_EQ(cursorEntry(*cursor, kl), *want) << "seek of " << length << " bytes";
    // A step from the entry found reaches its neighbour in tag order (a leaf
    // a seek searched in its stored form is decoded for it).
    if (i % 3 == 1) {
      const auto at = static_cast<std::size_t>(want - stored.data());
      const bool next = i % 2 == 0;
      const bool upInStore = next != c.descending;
      const bool exists = upInStore ? at + 1 < stored.size() : at > 0;
      bool moved = false;
      ASSERT_OK(next ? cursor->next(&moved) : cursor->prev(&moved));
      EXPECT_EQ(moved, exists);
      EXPECT_EQ(cursorEntry(*cursor, kl), exists ? stored[upInStore ? at + 1 : at - 1] : *want);
    }
  }
  // seekEntry: present entries are exact; absent ones land on their follower in tag order.
  for (int i = 0; i < 50 && !stored.empty(); ++i) {
    Entry probe = stored[rng() % stored.size()];
    if (i % 2) probe.recordNumber += 1 + rng() % 3;
    auto it = std::lower_bound(stored.begin(), stored.end(), probe);
    bool present = it != stored.end() && *it == probe;
    const Entry* want = nullptr;
    if (present || !c.descending) {
      if (it != stored.end()) want = &*it;
    } else if (it != stored.begin()) {
      want = &*(it - 1);
    }
    bool exact = false;
    SeekOutcome outcome;
    ASSERT_OK(cursor->seekEntry(bytes(probe.key), probe.recordNumber, &exact, &outcome));
    EXPECT_EQ(exact, present);
    if (want == nullptr) {
      EXPECT_EQ(outcome, SeekOutcome::EndOfFile);
    } else {
      EXPECT_EQ(outcome, present ? SeekOutcome::Found : SeekOutcome::After);
      EXPECT_EQ(cursorEntry(*cursor, kl), *want);
    }
  }
}

std::unique_ptr<CompoundIndex> openIndex(const std::string& path, const Config& c, bool exclusive) {
  OpenOptions options;
  options.exclusive = exclusive;
  options.cacheBytes = c.cacheBytes;
  auto opened = CompoundIndex::open(path, options);
  EXPECT_TRUE(opened.ok()) << opened.status().message();
  if (!opened.ok()) return nullptr;
  EXPECT_TRUE((*opened)->setCharacterKey(0, c.characterKey).ok());
  return opened.take();
}

class CdxModelTest : public ::testing::TestWithParam<Config> {};

TEST_P(CdxModelTest, RandomChangesMatchTheModel) {
  const Config& c = GetParam();
  testsupport::TempDir dir;
  const std::string path = dir.file("MODEL.CDX");
  std::mt19937 rng(c.keyLength * 131 + c.distinctKeys);
  TagDefinition tag{"T", "KEYEXPR", "", c.keyLength, c.unique, c.descending, c.characterKey};
  OpenOptions options;
  options.exclusive = true;
  options.cacheBytes = c.cacheBytes;
  auto created = CompoundIndex::create(path, {tag}, options, false);
  ASSERT_TRUE(created.ok()) << created.status().message();
  std::unique_ptr<CompoundIndex> index = created.take();
  ModelIndex model(c);
  std::uint32_t nextRecord = 1;
  const int batch = c.operations / 4;
  for (int op = 0; op < c.operations; ++op) {
    const int dice = static_cast<int>(rng() % 100);
    if (op % batch < batch / 5) {
      // A run of appends: keys and record numbers ascending, as new records give them.
      std::uint32_t v = static_cast<std::uint32_t>((op % batch) * (std::uint64_t)c.distinctKeys / (batch / 5));
      Entry e{makeKey(c, v), nextRecord++};
      ASSERT_OK(index->insert(0, bytes(e.key), e.recordNumber));
      model.insert(e);
    } else if (dice < 60 || model.entries().empty()) {
      // Mostly fresh record numbers; some wide ones that force wider entries.
      std::uint32_t record = dice < 5 ? static_cast<std::uint32_t>(rng() | 0x80000000u) : nextRecord++;
      Entry e{makeKey(c, static_cast<std::uint32_t>(rng() % c.distinctKeys)), record};
      if (model.entries().count(e)) continue;
      ASSERT_OK(index->insert(0, bytes(e.key), e.recordNumber));
      model.insert(e);
    } else if (dice < 95) {
      auto it = model.entries().lower_bound(Entry{makeKey(c, static_cast<std::uint32_t>(rng() % c.distinctKeys)), 0});
      if (it == model.entries().end()) it = model.entries().begin();
      ASSERT_OK(index->remove(0, bytes(it->key), it->recordNumber));
      model.entries().erase(it);
    } else {
      Entry absent{makeKey(c, static_cast<std::uint32_t>(rng() % c.distinctKeys)), 0xFFFFFFFFu};
      if (model.entries().count(absent)) continue;
      Status st = index->remove(0, bytes(absent.key), absent.recordNumber);
      EXPECT_EQ(st.code(), StatusCode::NotFound);
    }
    if ((op + 1) % c.checkEvery == 0) {
      // The tree's shape between the full comparisons: interior entries equal
      // their child's last entry, order, links. A stale entry would be gone
      // again after a few more changes below it.
      TagCheckReport shape;
      ASSERT_OK(index->check(0, nullptr, &shape));
      ASSERT_TRUE(shape.problems.empty()) << "after operation " << op + 1 << ": " << shape.problems.front();
    }
    if ((op + 1) % batch == 0) {
      SCOPED_TRACE("after operation " + std::to_string(op + 1));
      verifyTag(*index, 0, c, model, rng);
      if (HasFatalFailure()) return;
    }
  }
  TagCheckReport report;
  ASSERT_OK(index->check(0, nullptr, &report));
  EXPECT_GE(report.levels, c.minLevels);
  ASSERT_OK(index->flush(true));
  index.reset();

  for (bool exclusive : {true, false}) {
    SCOPED_TRACE(exclusive ? "reopened exclusive" : "reopened shared");
    index = openIndex(path, c, exclusive);
    ASSERT_TRUE(index);
    ASSERT_OK(index->beginRead());
    verifyTag(*index, 0, c, model, rng);
    index->endRead();
    index.reset();
  }

  SCOPED_TRACE("rebuilt");
  index = openIndex(path, c, true);
  ASSERT_TRUE(index);
  std::vector<Entry> feed(model.entries().begin(), model.entries().end());
  if (c.unique) {
    // Later records with a key already present do not enter a unique tag.
    for (std::size_t i = 0; i < feed.size(); i += 3) {
      if (feed[i].recordNumber < 0xFFFFFF00u) feed.push_back(Entry{feed[i].key, feed[i].recordNumber + 7});
    }
  }
  std::shuffle(feed.begin(), feed.end(), rng);
  ASSERT_OK(index->rebuild([&](KeySink& sink) {
    for (const Entry& e : feed) ENGINE_RETURN_IF_ERROR(sink.add(0, bytes(e.key), e.recordNumber));
    return Status::success();
  }));
  verifyTag(*index, 0, c, model, rng);
  // Only the index is left beside it: no scratch files of the sort or the build.
  std::size_t files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    ++files;
    EXPECT_EQ(entry.path().filename().string(), "MODEL.CDX");
  }
  EXPECT_EQ(files, 1u);
  // The rebuilt tree takes further changes like any other.
  for (int i = 0; i < 500; ++i) {
    Entry e{makeKey(c, static_cast<std::uint32_t>(rng() % c.distinctKeys)), nextRecord++};
    ASSERT_OK(index->insert(0, bytes(e.key), e.recordNumber));
    model.insert(e);
  }
  verifyTag(*index, 0, c, model, rng);
}

INSTANTIATE_TEST_SUITE_P(
    Configurations, CdxModelTest,
    ::testing::Values(Config{"key4", 4, false, false, true, 5000, 16000, 8u << 20, 3},
                      Config{"key13_evicting", 13, false, false, true, 100000, 24000, 48u << 10, 3},
                      Config{"key100_deep", 100, false, false, true, 100000, 28000, 256u << 10, 5, 64},
                      Config{"duplicates", 13, false, false, true, 12, 16000, 8u << 20, 2},
                      Config{"descending", 13, false, true, true, 3000, 16000, 96u << 10, 3},
                      Config{"unique", 13, true, false, true, 4000, 16000, 8u << 20, 2},
                      Config{"unique_descending_binary", 8, true, true, false, 6000, 16000, 8u << 20, 2}),
    [](const ::testing::TestParamInfo<Config>& info) { return std::string(info.param.name); });

// A cursor keeps its place while the table adds and deletes keys between its
// calls, also when its own entry is the one deleted.
TEST(CdxCursorTest, CursorsFollowChangesBetweenCalls) {
  for (bool descending : {false, true}) {
    SCOPED_TRACE(descending ? "descending" : "ascending");
    Config c{"cursor", 13, false, descending, true, 2000, 0, 32u << 10};
    testsupport::TempDir dir;
    OpenOptions options;
    options.exclusive = true;
    options.cacheBytes = c.cacheBytes;
    auto created = CompoundIndex::create(dir.file("C.CDX"), {{"T", "K", "", 13, false, descending, true}}, options, false);
    ASSERT_TRUE(created.ok());
    std::unique_ptr<CompoundIndex> owner = created.take();
    CompoundIndex& index = *owner;
    ModelIndex model(c);
    std::mt19937 rng(99);
    std::uint32_t nextRecord = 1;
    for (int i = 0; i < 6000; ++i) {
      Entry e{makeKey(c, rng() % c.distinctKeys), nextRecord++};
      ASSERT_OK(index.insert(0, bytes(e.key), e.recordNumber));
      model.insert(e);
    }
    for (int round = 0; round < 60; ++round) {
      const std::vector<Entry> before = model.tagOrder();
      const Entry at = before[rng() % before.size()];
      auto forward = index.cursor(0);
      auto backward = index.cursor(0);
      bool exact = false;
      SeekOutcome outcome;
      ASSERT_OK(forward->seekEntry(bytes(at.key), at.recordNumber, &exact, &outcome));
      ASSERT_OK(backward->seekEntry(bytes(at.key), at.recordNumber, &exact, &outcome));
      ASSERT_TRUE(exact);
      // Changes around the position, and sometimes of the entry itself.
      if (round % 3 == 0) {
        ASSERT_OK(index.remove(0, bytes(at.key), at.recordNumber));
        model.entries().erase(at);
      }
      for (int i = 0; i < 40; ++i) {
        if (rng() % 2) {
          Entry e{makeKey(c, rng() % c.distinctKeys), nextRecord++};
          ASSERT_OK(index.insert(0, bytes(e.key), e.recordNumber));
          model.insert(e);
        } else {
          auto it = model.entries().lower_bound(Entry{at.key, 0});
          if (it == model.entries().end()) continue;
          if (it->key == at.key && it->recordNumber == at.recordNumber) continue;
          ASSERT_OK(index.remove(0, bytes(it->key), it->recordNumber));
          model.entries().erase(it);
        }
      }
      const std::vector<Entry> after = model.tagOrder();
      // In tag order: the first entry after `at`, and the last one before it.
      auto tagLess = [&](const Entry& a, const Entry& b) { return descending ? b < a : a < b; };
      auto follower = std::upper_bound(after.begin(), after.end(), at, tagLess);
      auto predecessor = std::lower_bound(after.begin(), after.end(), at, tagLess);
      bool moved = false;
      ASSERT_OK(forward->next(&moved));
      EXPECT_EQ(moved, follower != after.end());
      if (moved) {
        EXPECT_EQ(cursorEntry(*forward, 13), *follower);
      }
      ASSERT_OK(backward->prev(&moved));
      EXPECT_EQ(moved, predecessor != after.begin());
      if (moved) {
        EXPECT_EQ(cursorEntry(*backward, 13), *(predecessor - 1));
      }
    }
    // A cursor may be destroyed after its index (its page outlives both).
    auto survivor = index.cursor(0);
    bool on = false;
    ASSERT_OK(survivor->first(&on));
    owner.reset();
    survivor.reset();
  }
}

// Tag V_NO+SAL_NO descending: seeking a vendor finds its highest sale.
TEST(CdxCursorTest, DescendingSeekFindsGreatestEntryOfThePrefix) {
  testsupport::TempDir dir;
  OpenOptions options;
  options.exclusive = true;
  auto created = CompoundIndex::create(dir.file("S.CDX"), {{"VSAL", "V_NO+SAL_NO", "", 10, false, true, true}},
                                       options, false);
  ASSERT_TRUE(created.ok());
  CompoundIndex& index = **created;
  const char* keys[] = {"0001100007", "0001200003", "0001200019", "0001200011", "0001500001"};
  for (std::uint32_t r = 0; r < 5; ++r) ASSERT_OK(index.insert(0, bytes(keys[r]), r + 1));
  auto cursor = index.cursor(0);
  const struct {
    const char* key;
    SeekOutcome outcome;
    const char* at;
  } kCases[] = {{"00012", SeekOutcome::Found, "0001200019"},
                {"00013", SeekOutcome::After, "0001200019"},
                {"00016", SeekOutcome::After, "0001500001"},
                {"00011", SeekOutcome::Found, "0001100007"},
                {"00010", SeekOutcome::EndOfFile, nullptr},
                {"0001200011", SeekOutcome::Found, "0001200011"}};
  for (const auto& k : kCases) {
    SCOPED_TRACE(k.key);
    SeekOutcome outcome;
    ASSERT_OK(cursor->seek(bytes(k.key), std::strlen(k.key), &outcome));
    EXPECT_EQ(outcome, k.outcome);
    if (k.at != nullptr) {
      EXPECT_EQ(std::string(reinterpret_cast<const char*>(cursor->key()), 10), k.at);
    }
  }
  // Walking on from the vendor's highest sale goes down through its sales.
  SeekOutcome outcome;
  ASSERT_OK(cursor->seek(bytes("00012"), 5, &outcome));
  bool moved = false;
  ASSERT_OK(cursor->next(&moved));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(cursor->key()), 10), "0001200011");
}

// Two handles on one file in shared mode behave like two processes: locks
// exclude each other and each sees the other's changes at its next section.
TEST(CdxSharedTest, TwoHandlesSeeEachOthersChanges) {
  testsupport::TempDir dir;
  const std::string path = dir.file("SHARED.CDX");
  Config c{"shared", 13, false, false, true, 50000, 0, 64u << 10};
  ASSERT_TRUE(CompoundIndex::create(path, {{"T", "K", "", 13, false, false, true}}, OpenOptions{}, false).ok());
  std::unique_ptr<CompoundIndex> a = openIndex(path, c, false);
  std::unique_ptr<CompoundIndex> b = openIndex(path, c, false);
  ASSERT_TRUE(a && b);
  ModelIndex model(c);
  std::mt19937 rng(5);
  std::uint32_t nextRecord = 1;
  auto insertVia = [&](CompoundIndex& index, int n) {
    ASSERT_OK(index.beginWrite());
    for (int i = 0; i < n; ++i) {
      Entry e{makeKey(c, rng() % c.distinctKeys), nextRecord++};
      ASSERT_OK(index.insert(0, bytes(e.key), e.recordNumber));
      model.insert(e);
    }
    ASSERT_OK(index.endWrite());
  };

  ASSERT_OK(b->beginRead());
  auto cursorB = b->cursor(0);
  bool on = true;
  ASSERT_OK(cursorB->first(&on));
  EXPECT_FALSE(on);
  b->endRead();

  insertVia(*a, 3000);
  ASSERT_OK(b->beginRead());
  verifyTag(*b, 0, c, model, rng);
  // B stands on an entry while A deletes it and adds others.
  const std::vector<Entry> order = model.tagOrder();
  const Entry at = order[order.size() / 2];
  bool exact = false;
  SeekOutcome outcome;
  ASSERT_OK(cursorB->seekEntry(bytes(at.key), at.recordNumber, &exact, &outcome));
  ASSERT_TRUE(exact);
  const std::uint64_t epochBefore = b->epoch();
  b->endRead();

  ASSERT_OK(a->beginWrite());
  ASSERT_OK(a->remove(0, bytes(at.key), at.recordNumber));
  model.entries().erase(at);
  // While A writes, nobody else may even read.
  {
    Result<io::File> probe = io::File::open(path, io::OpenMode::ReadOnly);
    ASSERT_TRUE(probe.ok());
    EXPECT_TRUE(probe->lock(io::kIndexLockOffset, 1, io::LockKind::Shared, false).isLocked());
  }
  ASSERT_OK(a->endWrite());
  insertVia(*a, 500);

  ASSERT_OK(b->beginRead());
  EXPECT_NE(b->epoch(), epochBefore);
  bool moved = false;
  ASSERT_OK(cursorB->next(&moved));
  ASSERT_TRUE(moved);
  auto follower = model.entries().upper_bound(at);
  ASSERT_NE(follower, model.entries().end());
  EXPECT_EQ(cursorEntry(*cursorB, 13), *follower);
  b->endRead();

  // B writes too (its new pages go after A's), then A reads everything.
  insertVia(*b, 3000);
  ASSERT_OK(a->beginRead());
  verifyTag(*a, 0, c, model, rng);
  a->endRead();
  // Rebuilding replaces the file under every other user: exclusive use only.
  EXPECT_EQ(a->rebuild([](KeySink&) { return Status::success(); }).engineError(), kErrIndex);
  // Sections nest: a write inside a read upgrades and returns to reading.
  ASSERT_OK(a->beginRead());
  insertVia(*a, 10);
  verifyTag(*a, 0, c, model, rng);
  a->endRead();
}

// Timing of the benchmark workload, by hand: CDX_BENCH_N=1000000.
TEST(CdxBenchmark, MillionKeys) {
  const char* env = std::getenv("CDX_BENCH_N");
  if (env == nullptr) GTEST_SKIP() << "set CDX_BENCH_N to run";
  const std::uint32_t n = static_cast<std::uint32_t>(std::atol(env));
  testsupport::TempDir dir;
  OpenOptions options;
  options.exclusive = true;
  if (const char* cache = std::getenv("CDX_BENCH_CACHE_MB")) options.cacheBytes = std::atol(cache) << 20;
  auto created = CompoundIndex::create(dir.file("B.CDX"), {{"SAL", "SAL_NO+SEQ_NO", "", 13, false, false, true}},
                                       options, false);
  ASSERT_TRUE(created.ok());
  std::unique_ptr<CompoundIndex> index = created.take();
  std::mt19937 rng(1);
  // SAL_NO (8 digits) + SEQ_NO (5 digits), mostly ascending: now and then a
  // line is added to an older sale. Only the sale numbers are kept, so that
  // the peak memory printed is mostly the index's own.
  std::vector<std::uint32_t> sales(n);
  for (std::uint32_t i = 0; i < n; ++i) {
    sales[i] = i / 4;
    if (rng() % 20 == 0 && sales[i] > 100) sales[i] -= rng() % 100;
  }
  std::uint8_t keyBuffer[13];
  auto keyOf = [&](std::uint32_t i) {
    std::uint32_t sale = sales[i];
    std::uint32_t line = i % 4 + (sale != i / 4 ? 10 : 0);
    for (int d = 7; d >= 0; --d, sale /= 10) keyBuffer[d] = static_cast<std::uint8_t>('0' + sale % 10);
    for (int d = 12; d >= 8; --d, line /= 10) keyBuffer[d] = static_cast<std::uint8_t>('0' + line % 10);
    return static_cast<const std::uint8_t*>(keyBuffer);
  };
  using Clock = std::chrono::steady_clock;
  auto seconds = [](Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); };
  auto t = Clock::now();
  for (std::uint32_t i = 0; i < n; ++i) ASSERT_OK(index->insert(0, keyOf(i), i + 1));
  ASSERT_OK(index->flush(false));
  const double insertTime = seconds(t);

  auto cursor = index->cursor(0);
  std::vector<std::array<char, 13>> probes(200000);
  for (auto& probe : probes) std::memcpy(probe.data(), keyOf(rng() % n), 13);
  t = Clock::now();
  for (const auto& probe : probes) {
    SeekOutcome outcome;
    ASSERT_OK(cursor->seek(reinterpret_cast<const std::uint8_t*>(probe.data()), 13, &outcome));
  }
  const double seekTime = seconds(t);

  t = Clock::now();
  bool on = false;
  std::uint64_t walked = 0;
  ASSERT_OK(cursor->first(&on));
  while (on) {
    ++walked;
    ASSERT_OK(cursor->next(&on));
  }
  const double walkTime = seconds(t);
  EXPECT_EQ(walked, n);

  t = Clock::now();
  ASSERT_OK(index->rebuild([&](KeySink& sink) {
    for (std::uint32_t i = 0; i < n; ++i) ENGINE_RETURN_IF_ERROR(sink.add(0, keyOf(i), i + 1));
    return Status::success();
  }));
  const double rebuildTime = seconds(t);

  // Every 10th record in record order (keys mostly ascending), then others at random.
  t = Clock::now();
  for (std::uint32_t r = 0; r < n && r < 1000000; r += 10) {
    ASSERT_OK(index->remove(0, keyOf(r), r + 1));
  }
  ASSERT_OK(index->flush(false));
  const double removeOrderedTime = seconds(t);
  std::vector<std::uint32_t> victims;
  for (std::uint32_t i = 0; i < 100000 && i < n; ++i) {
    std::uint32_t r = (i * 7919u) % n;
    if (r % 10 != 0) victims.push_back(r);
  }
  t = Clock::now();
  for (std::uint32_t r : victims) {
    Status st = index->remove(0, keyOf(r), r + 1);
    ASSERT_TRUE(st.ok() || st.code() == StatusCode::NotFound) << st.message();
  }
  ASSERT_OK(index->flush(false));
  const double removeRandomTime = seconds(t);

  walked = 0;
  t = Clock::now();
  ASSERT_OK(cursor->first(&on));
  while (on) {
    ++walked;
    ASSERT_OK(cursor->next(&on));
  }
  const double walkAfterTime = seconds(t);
  TagCheckReport report;
  ASSERT_OK(index->check(0, nullptr, &report));
  std::printf("  tree: %u levels, %llu leaves, %llu interior pages\n", report.levels,
              static_cast<unsigned long long>(report.leafPages), static_cast<unsigned long long>(report.interiorPages));
  struct rusage usage {};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("cdx benchmark, %u keys of 13 bytes:\n", n);
  std::printf("  insert   %.3f s (%.0f ns/key)\n", insertTime, insertTime * 1e9 / n);
  std::printf("  seek     %.3f s for 200000 random seeks\n", seekTime);
  std::printf("  walk     %.3f s (next over all keys; %.3f s after removals)\n", walkTime, walkAfterTime);
  std::printf("  rebuild  %.3f s\n", rebuildTime);
  std::printf("  remove   %.3f s for %u entries in record order, %.3f s for %zu at random\n", removeOrderedTime,
              (std::min(n, 1000000u) + 9) / 10, removeRandomTime, victims.size());
  std::printf("  peak RSS %.1f MB (the benchmark's own data: %.1f MB)\n", usage.ru_maxrss / 1024.0,
              (n * sizeof(std::uint32_t) + probes.size() * 13) / 1048576.0);
}

}  // namespace
}  // namespace engine::cdx
