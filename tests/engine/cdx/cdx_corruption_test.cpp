// cdx_corruption_test.cpp: damaged index files give Corruption (kErrIndex)
// naming the file, never a crash, an out-of-bounds access or an endless walk.
// A small three-level file is built, one defect is written into it per case
// (a table of cases), and then everything a reader or writer can do to it is
// tried; a second test flips random bytes of the tree pages.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "cdx/cdx_layout.h"
#include "cdx/compound_index.h"
#include "engine/status.h"
#include "io/file.h"
#include "support/temp_dir.h"

namespace engine::cdx {
namespace {

// Long keys make a deep tree from few entries (interior pages hold 4).
constexpr std::uint16_t kKeyLength = 100;
// With 300 long keys and only 4 per interior page, the tree grows to three levels.
constexpr int kEntries = 300;

// i * 7 % kEntries binds before the addition, and since 7 and 300 share no factor, i from 0 to 299
// gives 300 distinct prefixes in scrambled order; i = 43 gives 301 % 300 = 1, so "100001". Forty
// letters follow, then spaces up to 100 bytes.
std::string keyFor(int i) {
  std::string key = std::to_string(100000 + i * 7 % kEntries);
  for (int j = 0; j < 40; ++j) key += static_cast<char>('a' + (i * 31 + j * 7) % 26);
  key.resize(kKeyLength, ' ');
  return key;
}

// File offsets of the pages the damage cases aim at, found by reading the built file raw.
struct Layout {
  std::uint32_t headerOffset;
  std::uint32_t root;
  std::uint32_t firstLeaf;
  std::uint32_t lastInterior;  // the root's last child
  std::uint64_t size;
};

// Uses EXPECT rather than ASSERT because gtest's fatal assertions only compile in functions
// returning void. Record numbers are i + 1, so keyFor(150) belongs to record 151.
Layout buildFile(const std::string& path) {
  OpenOptions options;
  options.exclusive = true;
  auto created = CompoundIndex::create(path, {{"T", "K", "", kKeyLength, false, false, true}}, options, true);
  EXPECT_TRUE(created.ok());
  CompoundIndex& index = **created;
  for (int i = 0; i < kEntries; ++i) {
    std::string key = keyFor(i);
    EXPECT_TRUE(index.insert(0, reinterpret_cast<const std::uint8_t*>(key.data()), i + 1).ok());
  }
  EXPECT_TRUE(index.flush(false).ok());
  Layout layout{index.tags()[0].headerOffset, index.tags()[0].rootOffset, 0, 0, 0};
  Result<io::File> file = io::File::open(path, io::OpenMode::ReadOnly);
  layout.size = *file->size();
  // Raw reads start at the root offset the open index reports after the flush.
  std::uint32_t page = layout.root;
  std::uint8_t raw[kPageSize];
  EXPECT_TRUE(file->readExact(page, raw, kPageSize).ok());
  const std::uint16_t rootCount = loadLe16(raw + kNodeKeyCount);
  // Each interior entry is the key followed by 8 bytes, and the child pointer is the last 4,
  // big-endian. With rootCount 3 the last pointer lies at kInteriorHeaderBytes + 2 * 108 + 104.
  layout.lastInterior = loadBe32(raw + kInteriorHeaderBytes + (rootCount - 1) * (kKeyLength + 8) + kKeyLength + 4);
  // Follows each page's first child until the leaf bit shows in the page's first two bytes. A root
  // that is already a leaf ends the loop at once with firstLeaf equal to root.
  for (;;) {
    EXPECT_TRUE(file->readExact(page, raw, kPageSize).ok());
    if (loadLe16(raw) & kAttributeLeaf) break;
    page = loadBe32(raw + kInteriorHeaderBytes + kKeyLength + 4);
  }
  layout.firstLeaf = page;
  return layout;
}

// Overwrites bytes in place, so the file keeps its size; only truncateTo shortens it.
void patch(const std::string& path, std::uint64_t offset, const std::vector<std::uint8_t>& bytes) {
  Result<io::File> file = io::File::open(path, io::OpenMode::ReadWrite);
  ASSERT_TRUE(file.ok());
  ASSERT_TRUE(file->writeAt(offset, bytes.data(), bytes.size()).ok());
}

// Least significant byte first, as the sibling pointers and header fields are written; be32 gives
// interior child pointers their big-endian order.
std::vector<std::uint8_t> le32(std::uint32_t v) { return {std::uint8_t(v), std::uint8_t(v >> 8), std::uint8_t(v >> 16), std::uint8_t(v >> 24)}; }
std::vector<std::uint8_t> be32(std::uint32_t v) { return {std::uint8_t(v >> 24), std::uint8_t(v >> 16), std::uint8_t(v >> 8), std::uint8_t(v)}; }
std::vector<std::uint8_t> le16(std::uint16_t v) { return {std::uint8_t(v), std::uint8_t(v >> 8)}; }

void truncateTo(const std::string& path, std::uint64_t size) {
  Result<io::File> file = io::File::open(path, io::OpenMode::ReadWrite);
  ASSERT_TRUE(file.ok());
  ASSERT_TRUE(file->truncate(size).ok());
}

// Everything one can do with an index; returns the errors met.
std::vector<Status> exercise(const std::string& path) {
  // Collects failures across every step instead of stopping at the first, so one defect may show
  // up several times.
  std::vector<Status> errors;
  // NotFound is not counted, since seeks and removes of absent keys can give it legitimately. The
  // bool lets callers skip steps that depend on a failed one.
  auto note = [&](const Status& st) {
    if (!st.ok() && st.code() != StatusCode::NotFound) errors.push_back(st);
    return st.ok();
  };
  OpenOptions options;
  options.exclusive = true;
  // 16u << 10 is 16384 bytes of cache.
  options.cacheBytes = 16u << 10;
  auto opened = CompoundIndex::open(path, options);
  if (!note(opened.status())) return errors;
  CompoundIndex& index = **opened;
  for (std::size_t tag = 0; tag < index.tags().size(); ++tag) {
    TagCheckReport report;
    // A check that runs but lists problems becomes a Corruption status carrying the first problem,
    // so defects only check() sees still count.
    if (note(index.check(static_cast<int>(tag), nullptr, &report)) && !report.problems.empty()) {
      errors.push_back(Status::corruption(kErrIndex, "check: " + report.problems.front()));
    }
    auto cursor = index.cursor(static_cast<int>(tag));
    for (bool forward : {true, false}) {
      bool on = false;
      int steps = 0;
      // A failed first or last skips that direction's walk.
      if (!note(forward ? cursor->first(&on) : cursor->last(&on))) continue;
      // The cap of 20 * kEntries = 6000 steps turns a cycle, such as a sibling pointing at itself,
      // into a failed expectation instead of a hang. A clean walk of 300 entries stops near 301.
      while (on && steps++ < 20 * kEntries) {
        if (!note(forward ? cursor->next(&on) : cursor->prev(&on))) break;
      }
      // When the cap is hit, the failed comparison still increments steps to 6001, so this fails
      // exactly then.
      EXPECT_LT(steps, 20 * kEntries) << "walk did not end";
    }
    SeekOutcome outcome;
    note(cursor->seek(reinterpret_cast<const std::uint8_t*>(keyFor(150).data()), kKeyLength, &outcome));
    double fraction = 0;
    // Record 151 pairs with keyFor(150), so on an undamaged file this names a real entry.
    note(cursor->fractionOf(reinterpret_cast<const std::uint8_t*>(keyFor(150).data()), 151, &fraction));
    // Whatever the call returns, the fraction must stay within 0 to 1.
    EXPECT_TRUE(fraction >= 0 && fraction <= 1) << fraction;
    for (double f : {0.0, 0.3, 0.7, 1.0}) {
      bool on = false;
      note(cursor->seekFraction(f, &on));
    }
    // Inserts keys keyFor(0), keyFor(7) and so on under new records 5000 + i, and removes each key
    // with its original record i * 7 + 1, so writes reach leaves all over the tree.
    for (int i = 0; i < 40; ++i) {
      std::string key = keyFor(i * 7);
      note(index.insert(static_cast<int>(tag), reinterpret_cast<const std::uint8_t*>(key.data()), 5000 + i));
      note(index.remove(static_cast<int>(tag), reinterpret_cast<const std::uint8_t*>(key.data()), i * 7 + 1));
    }
  }
  // Writes the changes out, so write errors are collected too.
  note(index.flush(false));
  return errors;
}

// Each case rebuilds an undamaged file, writes one defect into it and runs every operation. At
// least one error must appear, every error must be Corruption with kErrIndex, and the first must
// mention an offset.
TEST(CdxCorruptionTest, DefectsGiveIndexErrors) {
  const struct {
    const char* defect;
    std::function<void(const std::string&, const Layout&)> damage;
  } kCases[] = {
      {"child pointer past the end",
       [](const std::string& p, const Layout& l) {
         // Replaces the root's first child pointer, big-endian like all child pointers, with one
         // 8192 bytes past the end.
         patch(p, l.root + kInteriorHeaderBytes + kKeyLength + 4, be32(static_cast<std::uint32_t>(l.size + 8192)));
       }},
      {"child pointer not a multiple of 512",
       [](const std::string& p, const Layout& l) {
         // 100 bytes into a page breaks the 512-byte alignment.
         patch(p, l.root + kInteriorHeaderBytes + kKeyLength + 4, be32(l.firstLeaf + 100));
       }},
      {"child pointer into the file header",
       [](const std::string& p, const Layout& l) { patch(p, l.root + kInteriorHeaderBytes + kKeyLength + 4, be32(512)); }},
      {"interior page pointing at itself",
       [](const std::string& p, const Layout& l) { patch(p, l.root + kInteriorHeaderBytes + kKeyLength + 4, be32(l.root)); }},
      {"leaf key count too large", [](const std::string& p, const Layout& l) { patch(p, l.firstLeaf + 2, le16(1000)); }},
      {"interior key count too large", [](const std::string& p, const Layout& l) { patch(p, l.root + 2, le16(60)); }},
      {"leaf entry width 9", [](const std::string& p, const Layout& l) { patch(p, l.firstLeaf + kLeafEntryBytes, {9}); }},
      {"leaf counts wider than the entry",
       [](const std::string& p, const Layout& l) { patch(p, l.firstLeaf + kLeafDupBits, {12, 12}); }},
      {"rightmost interior page with a leaf for its left sibling",
       [](const std::string& p, const Layout& l) { patch(p, l.lastInterior + kNodeLeftSibling, le32(l.firstLeaf)); }},
      {"leaf sibling pointing at itself",
       [](const std::string& p, const Layout& l) { patch(p, l.firstLeaf + kNodeRightSibling, le32(l.firstLeaf)); }},
      {"root pointer outside the file",
       [](const std::string& p, const Layout& l) { patch(p, l.headerOffset, le32(0x7FFFFE00)); }},
      {"tree pages cut off", [](const std::string& p, const Layout& l) { truncateTo(p, l.size - 3 * kPageSize); }},
      {"file shorter than its header", [](const std::string& p, const Layout&) { truncateTo(p, 700); }},
      {"tag key length 0", [](const std::string& p, const Layout& l) { patch(p, l.headerOffset + kHeaderKeyLength, le16(0)); }},
      {"tag key length 241",
       [](const std::string& p, const Layout& l) { patch(p, l.headerOffset + kHeaderKeyLength, le16(241)); }},
      {"expression pool overrun",
       [](const std::string& p, const Layout& l) { patch(p, l.headerOffset + kHeaderKeyExprLength, le16(600)); }},
      {"directory root outside the file", [](const std::string& p, const Layout&) { patch(p, 0, le32(0x10000000)); }},
      {"directory names a header past the end",
       [](const std::string& p, const Layout&) { patch(p, 1024 + kLeafHeaderBytes, {0x00, 0xFE}); }},
  };
  testsupport::TempDir dir;
  const std::string path = dir.file("C.CDX");
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.defect);
    // A fresh file per case keeps one case's damage out of the next.
    Layout layout = buildFile(path);
    // Only an interior root has child pointers to patch; root above firstLeaf proves buildFile
    // descended at least once.
    ASSERT_GT(layout.root, layout.firstLeaf) << "the test needs an interior root";
    c.damage(path, layout);
    std::vector<Status> errors = exercise(path);
    // At least one operation must have caught the defect.
    ASSERT_FALSE(errors.empty()) << "the defect went unnoticed";
    for (const Status& st : errors) {
      EXPECT_EQ(st.code(), StatusCode::Corruption) << st.message();
      EXPECT_EQ(st.engineError(), kErrIndex) << st.message();
    }
    // The first error must give the offset where the damage was met.
    EXPECT_NE(errors.front().message().find("offset"), std::string::npos) << errors.front().message();
  }
}

// Random damage anywhere in the tree pages: whatever happens, it ends and
// stays within bounds (run under the sanitizers to see the latter).
TEST(CdxCorruptionTest, RandomByteDamageIsContained) {
  testsupport::TempDir dir;
  const std::string path = dir.file("R.CDX");
  // A fixed seed makes every round the same on each run.
  std::mt19937 rng(2024);
  for (int round = 0; round < 150; ++round) {
    Layout layout = buildFile(path);
    // Damage is limited to the bytes from the end of the tag header to the end of the file.
    const std::uint64_t treeStart = layout.headerOffset + kHeaderBytes;
    // 1 + round % 4 gives 1 to 4 flipped bytes per round.
    for (int flips = 0; flips < 1 + round % 4; ++flips) {
      // The remainder keeps every offset inside the file.
      std::uint64_t at = treeStart + rng() % (layout.size - treeStart);
      patch(path, at, {static_cast<std::uint8_t>(rng())});
    }
    std::vector<Status> errors = exercise(path);
    // Flipped bytes may go unnoticed, so errors may be empty; any error met must still carry an
    // engine error code.
    for (const Status& st : errors) EXPECT_NE(st.engineError(), 0) << st.message();
  }
}

}  // namespace
}  // namespace engine::cdx
