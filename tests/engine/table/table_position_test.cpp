// table_position_test.cpp: Table::position() and Table::positionAt(), the
// estimated place of a record in its order, in record order and on
// ascending, descending and filtered tags deep enough for several interior
// levels; how near the rank the estimate stays for tags built by ascending
// appends, scattered inserts and reindex; the ends, empty orders and fractions
// out of range; and what one station sees of another's appends.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "cdx/compound_index.h"
#include "engine/engine.h"
#include "engine/table.h"
#include "support/temp_dir.h"

namespace {

// 40-byte keys: an interior page holds 10 entries and a leaf about 20, so a
// few thousand keys make a tree of 3 or more levels.
constexpr int kRecords = 3000;

const std::vector<engine::FieldSpec>& fields() {
  static const std::vector<engine::FieldSpec> f = {{"K", 'C', 40, 0}, {"KEEP", 'C', 1, 0}};
  return f;
}

const std::vector<engine::TagSpec>& tags() {
  static const std::vector<engine::TagSpec> t = {
      {"ASC", "K", "", false, false}, {"DESC", "K", "", false, true}, {"SOME", "K", "KEEP = \"Y\"", false, false}};
  return t;
}

// Distinct keys that share little, so leaves hold few of them.
std::string keyFor(int n) {
  char head[8];
  std::snprintf(head, sizeof head, "%05d", n);
  std::string key = head;
  for (int j = 0; j < 20; ++j) key += static_cast<char>('a' + (n * 7 + j * 13) % 26);
  return key;
}

void addRecord(engine::Table* t, int n) {
  ASSERT_TRUE(t->appendStart().ok());
  t->blank();
  ASSERT_TRUE(t->field("K")->assign(keyFor(n)).ok());
  ASSERT_TRUE(t->field("KEEP")->assign(n % 3 == 0 ? "N" : "Y").ok());
  ASSERT_TRUE(t->append().ok());
}

double positionOf(engine::Table* t) {
  auto p = t->position();
  EXPECT_TRUE(p.ok()) << p.status().message();
  return p.ok() ? *p : -1;
}

struct Walked {
  std::vector<std::uint32_t> records;
  std::vector<double> positions;
};

// Every record of the selected order with its position, by top() and skip().
Walked walkWithPositions(engine::Table* t) {
  Walked w;
  EXPECT_TRUE(t->top().ok());
  while (!t->eof()) {
    w.records.push_back(t->recordNumber());
    w.positions.push_back(positionOf(t));
    auto r = t->skip(1);
    EXPECT_TRUE(r.ok());
    if (!r.ok()) break;
  }
  return w;
}

class TablePositionTest : public ::testing::Test {
 protected:
  testsupport::TempDir dir;
  engine::Engine eng;
};

TEST_F(TablePositionTest, PositionsRunFromZeroToOneAndPositionAtFindsTheNearest) {
  eng.settings().accessMode = 1;  // exclusive: thousands of appends stay quick
  engine::Table* t = eng.create(dir.file("POS"), fields(), tags());
  ASSERT_NE(t, nullptr) << eng.lastErrorMessage();
  // Keys in scattered order, so that the tree grows by splits (uneven pages).
  for (int i = 0; i < kRecords; ++i) addRecord(t, i * 7919 % kRecords);
  ASSERT_TRUE(t->flush().ok());
  {
    auto index = engine::cdx::CompoundIndex::open(dir.file("POS.cdx"), {});
    ASSERT_TRUE(index.ok());
    engine::cdx::TagCheckReport report;
    ASSERT_TRUE((*index)->check(0, nullptr, &report).ok());
    ASSERT_GE(report.levels, 3) << "the tree must have interior levels below the root";
  }

  const struct {
    const char* tag;  // nullptr: record order
    std::size_t records;
  } kOrders[] = {{nullptr, kRecords}, {"ASC", kRecords}, {"DESC", kRecords}, {"SOME", kRecords - kRecords / 3}};
  std::vector<double> ascending(kRecords + 1);  // by record number
  for (const auto& order : kOrders) {
    SCOPED_TRACE(order.tag ? order.tag : "record order");
    t->select(order.tag ? t->tag(order.tag) : nullptr);
    const Walked w = walkWithPositions(t);
    ASSERT_EQ(w.records.size(), order.records);
    const std::size_t n = w.records.size();
    EXPECT_EQ(w.positions.front(), 0.0);
    EXPECT_EQ(w.positions.back(), 1.0);
    double largestGap = 0;
    double largestRankError = 0;
    for (std::size_t i = 1; i < n; ++i) {
      ASSERT_LT(w.positions[i - 1], w.positions[i]) << "at " << i;
      largestGap = std::max(largestGap, w.positions[i] - w.positions[i - 1]);
    }
    for (std::size_t i = 0; i < n; ++i) {
      largestRankError = std::max(largestRankError, std::fabs(w.positions[i] - static_cast<double>(i) / (n - 1)));
    }
    // Children of a page off the right edge are taken to be equally full;
    // keys inserted in a scattered order leave them half to fully filled, so
    // shares stray from the rank (about 0.05 here). A bound that catches a
    // misweighted path; accuracy is the next test's.
    EXPECT_LT(largestRankError, 0.1);
    if (order.tag != nullptr && std::string(order.tag) == "ASC") {
      for (std::size_t i = 0; i < n; ++i) ascending[w.records[i]] = w.positions[i];
    }
    if (order.tag != nullptr && std::string(order.tag) == "DESC") {
      // The same tree walked backwards: the mirror image.
      for (std::size_t i = 0; i < n; ++i) EXPECT_EQ(w.positions[i], 1 - ascending[w.records[i]]);
    }

    // positionAt() of a record's own position finds that record again.
    for (std::size_t i = 0; i < n; ++i) {
      ASSERT_TRUE(t->positionAt(w.positions[i]).ok());
      ASSERT_EQ(t->recordNumber(), w.records[i]) << "at " << i;
    }
    // Any fraction: the record whose position is nearest (the neighbours are
    // no nearer), so position() gives the fraction back within half the
    // largest gap between neighbouring positions (1e-12 allows for the
    // rounding of the fractions themselves). Out of range is clamped.
    for (int k = -2; k <= 99; ++k) {
      const double f = k == -2 ? -0.5 : k == -1 ? 1.5 : k / 97.0;
      SCOPED_TRACE(f);
      ASSERT_TRUE(t->positionAt(f).ok());
      ASSERT_FALSE(t->eof());
      const std::size_t i = std::find(w.records.begin(), w.records.end(), t->recordNumber()) - w.records.begin();
      ASSERT_LT(i, n);
      const double clamped = std::min(1.0, std::max(0.0, f));
      const double off = std::fabs(w.positions[i] - clamped);
      if (i > 0) {
        EXPECT_LE(off, std::fabs(w.positions[i - 1] - clamped) + 1e-12);
      }
      if (i + 1 < n) {
        EXPECT_LE(off, std::fabs(w.positions[i + 1] - clamped) + 1e-12);
      }
      EXPECT_LE(off, largestGap / 2 + 1e-12);
      EXPECT_EQ(positionOf(t), w.positions[i]);
    }
  }
}

// How far position() strays from the rank (i / (n - 1) for the i-th record
// of n) over whole tags of ten-digit numbers, like customer and order
// numbers, built three ways: appended in ascending order (full pages but for
// the right edge), inserted in a scattered order (pages half to fully
// filled), and the scattered table reindexed (full pages again). The trees
// have three levels at both sizes. Bounds leave a margin of three or more
// over what was measured: ascending 0.007 worst at 5000 keys and 0.001 at
// 30000, reindexed exact but for rounding, scattered 0.03 (mean 0.013).
// Equal shares for every child, which weigh a partly filled right edge like
// a full one, were off by 0.13 and 0.04 (ascending), 0.13 and 0.04
// (reindexed), 0.31 and 0.05 (scattered).
TEST_F(TablePositionTest, PositionsStayNearTheRankHoweverTheTagWasBuilt) {
  eng.settings().accessMode = 1;  // exclusive: tens of thousands of appends stay quick
  enum class Building { Ascending, Scattered, Reindexed };
  const struct {
    Building building;
    int records;
    double worst;  // bounds of the rank error
    double mean;
  } kCases[] = {
      {Building::Ascending, 5000, 0.02, 0.01},  {Building::Ascending, 30000, 0.02, 0.01},
      {Building::Scattered, 5000, 0.1, 0.04},   {Building::Scattered, 30000, 0.1, 0.04},
      {Building::Reindexed, 5000, 0.01, 0.005}, {Building::Reindexed, 30000, 0.01, 0.005},
  };
  const std::vector<engine::FieldSpec> numberFields = {{"NO", 'C', 10, 0}};
  const std::vector<engine::TagSpec> numberTags = {{"NO", "NO", "", false, false}};
  int file = 0;
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::to_string(c.records) + (c.building == Building::Ascending   ? " ascending"
                                              : c.building == Building::Scattered ? " scattered"
                                                                                  : " reindexed"));
    const std::string path = dir.file("RANK" + std::to_string(file++));
    engine::Table* t = eng.create(path, numberFields, numberTags);
    ASSERT_NE(t, nullptr) << eng.lastErrorMessage();
    std::vector<int> numbers(c.records);
    for (int i = 0; i < c.records; ++i) numbers[i] = i;
    if (c.building != Building::Ascending) {
      std::mt19937 random(20240611);  // the same order on every platform
      for (int i = c.records - 1; i > 0; --i) std::swap(numbers[i], numbers[random() % (i + 1)]);
    }
    for (int n : numbers) {
      char number[16];
      std::snprintf(number, sizeof number, "%010d", n);
      ASSERT_TRUE(t->appendStart().ok());
      ASSERT_TRUE(t->field("NO")->assign(number).ok());
      ASSERT_TRUE(t->append().ok());
    }
    if (c.building == Building::Reindexed) {
      ASSERT_TRUE(t->reindex().ok());
    }
    ASSERT_TRUE(t->flush().ok());
    {
      auto index = engine::cdx::CompoundIndex::open(path + ".cdx", {});
      ASSERT_TRUE(index.ok());
      engine::cdx::TagCheckReport report;
      ASSERT_TRUE((*index)->check(0, nullptr, &report).ok());
      ASSERT_GE(report.levels, 3) << "the tree must have interior levels below the root";
    }

    t->select(t->tag("NO"));
    const Walked w = walkWithPositions(t);
    ASSERT_EQ(w.positions.size(), static_cast<std::size_t>(c.records));
    double worst = 0;
    double sum = 0;
    for (int i = 0; i < c.records; ++i) {
      const double off = std::fabs(w.positions[i] - static_cast<double>(i) / (c.records - 1));
      worst = std::max(worst, off);
      sum += off;
    }
    const double mean = sum / c.records;
    EXPECT_LT(worst, c.worst) << "mean " << mean;
    EXPECT_LT(mean, c.mean) << "worst " << worst;
    ASSERT_TRUE(t->close().ok());
  }
}

TEST_F(TablePositionTest, EmptyOrdersEndsAndBadFractions) {
  engine::Table* t = eng.create(dir.file("FEW"), fields(), tags());
  ASSERT_NE(t, nullptr) << eng.lastErrorMessage();
  for (const char* order : {static_cast<const char*>(nullptr), "ASC", "DESC"}) {
    SCOPED_TRACE(order ? order : "record order");
    t->select(order ? t->tag(order) : nullptr);
    EXPECT_EQ(positionOf(t), 0.0);
    ASSERT_TRUE(t->positionAt(0.5).ok());
    EXPECT_TRUE(t->eof() && t->bof());
    EXPECT_EQ(positionOf(t), 0.0);
  }

  addRecord(t, 5);
  for (const char* order : {static_cast<const char*>(nullptr), "ASC", "DESC"}) {
    SCOPED_TRACE(order ? order : "record order");
    t->select(order ? t->tag(order) : nullptr);
    ASSERT_TRUE(t->positionAt(1).ok());
    EXPECT_EQ(t->recordNumber(), 1u);
    EXPECT_EQ(positionOf(t), 0.0);  // alone, it is the first record
    ASSERT_TRUE(t->goEof().ok());
    EXPECT_EQ(positionOf(t), 1.0);
  }

  addRecord(t, 9);
  addRecord(t, 1);
  t->select(t->tag("ASC"));  // one leaf: the estimate is the rank
  std::vector<double> positions;
  for (bool ok = t->top().ok(); ok && !t->eof(); ok = t->skip(1).ok()) positions.push_back(positionOf(t));
  EXPECT_EQ(positions, (std::vector<double>{0, 0.5, 1}));
  t->select(t->tag("DESC"));  // 9, 5, 1
  ASSERT_TRUE(t->positionAt(-3).ok());
  EXPECT_EQ(t->recordNumber(), 2u);
  ASSERT_TRUE(t->positionAt(1e300).ok());
  EXPECT_EQ(t->recordNumber(), 3u);
  auto bad = t->positionAt(std::numeric_limits<double>::quiet_NaN());
  EXPECT_EQ(bad.code(), engine::StatusCode::InvalidArgument);

  // A record marked deleted is landed on, as top() does; hiding it is the
  // caller's business.
  ASSERT_TRUE(t->go(2).ok());
  t->markDeleted();
  ASSERT_TRUE(t->write().ok());
  ASSERT_TRUE(t->positionAt(0).ok());
  EXPECT_EQ(t->recordNumber(), 2u);
  EXPECT_TRUE(t->deleted());

  // position() neither writes nor moves: a changed key is still pending.
  ASSERT_TRUE(t->field("K")->assign(keyFor(0)).ok());
  EXPECT_EQ(positionOf(t), 1.0);  // where the changed key would go
  EXPECT_TRUE(t->changed());
  EXPECT_EQ(t->recordNumber(), 2u);
  ASSERT_TRUE(t->refreshRecord().ok());
  EXPECT_EQ(positionOf(t), 0.0);
  // While appending: the place the new record would take (that of the
  // record that would follow it, 5 of 1, 5, 9).
  t->select(t->tag("ASC"));
  ASSERT_TRUE(t->appendStart().ok());
  t->blank();
  ASSERT_TRUE(t->field("K")->assign(keyFor(3)).ok());
  EXPECT_EQ(positionOf(t), 0.5);
}

// Shared use: the other station's appends are seen at the next call, through
// the index's change counter, without moving or reopening.
TEST_F(TablePositionTest, AnotherStationsAppendsAreSeen) {
  engine::Table* mine = eng.create(dir.file("SHARED"), fields(), tags());
  ASSERT_NE(mine, nullptr) << eng.lastErrorMessage();
  for (int n = 1000; n < 1100; ++n) addRecord(mine, n);
  mine->select(mine->tag("ASC"));
  ASSERT_TRUE(mine->bottom().ok());
  ASSERT_TRUE(mine->skip(-50).ok());
  const std::uint32_t standing = mine->recordNumber();
  const double before = positionOf(mine);

  engine::Engine otherStation;
  engine::Table* theirs = otherStation.open(dir.file("SHARED"));
  ASSERT_NE(theirs, nullptr) << otherStation.lastErrorMessage();
  for (int n = 0; n < 300; ++n) addRecord(theirs, n);  // all before mine in key order

  const double after = positionOf(mine);
  EXPECT_EQ(mine->recordNumber(), standing);
  EXPECT_GT(after, before + 0.3);  // from about 1/2 to about 7/8
  ASSERT_TRUE(mine->positionAt(0).ok());
  EXPECT_EQ(mine->field("K")->str().substr(0, 5), "00000");
  mine->select(nullptr);
  ASSERT_TRUE(mine->positionAt(1).ok());
  EXPECT_EQ(mine->recordNumber(), 400u);
  (void)otherStation.closeAll();
}

}  // namespace
