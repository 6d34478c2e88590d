// tag_tree_test.cpp: interior entries hold exactly their child's last entry
// (tag_tree.h, invariant 2) after the changes that move a leaf's last entry:
// the shape seen in an office, where another program appended in shared mode,
// a station removed a run of keys ending at a leaf's last key and changed the
// key now last, and the other program appended again; then the last entry of
// every leaf removed in turn, in a two-level and a deeper tree. An entry left
// stale in the file (as another writer may leave it) is named by check() and
// set right by the next change below it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "cdx/cdx_layout.h"
#include "cdx/compound_index.h"
#include "cdx/page_codec.h"
#include "engine/status.h"
#include "io/file.h"
#include "support/temp_dir.h"

namespace engine::cdx {
namespace {

#define ASSERT_OK(expr)                                    \
  do {                                                     \
    ::engine::Status _s = (expr);                          \
    ASSERT_TRUE(_s.ok()) << #expr << ": " << _s.message(); \
  } while (0)

const std::uint8_t* bytes(const std::string& s) { return reinterpret_cast<const std::uint8_t*>(s.data()); }

struct Entry {
  std::string key;
  std::uint32_t recordNumber;
  bool operator==(const Entry& o) const { return key == o.key && recordNumber == o.recordNumber; }
};

struct Page {
  std::uint32_t offset;
  CdxPage content;
};

// The tag's pages as the file holds them, depth first (a page before its
// children), read apart from any index handle.
std::vector<Page> readTree(const std::string& path, std::uint16_t keyLength) {
  std::vector<Page> pages;
  auto index = CompoundIndex::open(path, OpenOptions{false, true, 1u << 20});
  EXPECT_TRUE(index.ok()) << index.status().message();
  if (!index.ok()) return pages;
  Result<io::File> file = io::File::open(path, io::OpenMode::ReadOnly);
  std::vector<std::uint32_t> pending = {(*index)->tags()[0].rootOffset};
  while (!pending.empty() && pages.size() < 10000) {
    const std::uint32_t offset = pending.back();
    pending.pop_back();
    std::uint8_t raw[kPageSize];
    EXPECT_TRUE(file->readExact(offset, raw, kPageSize).ok());
    Page page{offset, {}};
    EXPECT_TRUE(decodePage(raw, offset, keyLength, kCharacterPad, path, &page.content).ok());
    if (!page.content.leaf) {
      for (std::uint32_t i = page.content.count; i-- > 0;) pending.push_back(page.content.children[i]);
    }
    pages.push_back(std::move(page));
  }
  return pages;
}

// The last entry of every leaf but the rightmost, in key order.
std::vector<Entry> leafEnds(const std::string& path, std::uint16_t keyLength) {
  std::vector<Entry> ends;
  for (const Page& page : readTree(path, keyLength)) {
    if (!page.content.leaf || page.content.count == 0) continue;
    ends.push_back(Entry{std::string(reinterpret_cast<const char*>(page.content.lastKey()), keyLength),
                         page.content.lastRecordNumber()});
  }
  if (!ends.empty()) ends.pop_back();
  return ends;
}

void expectSoundShape(CompoundIndex& index, const std::string& when) {
  ASSERT_OK(index.beginRead());
  TagCheckReport report;
  Status st = index.check(0, nullptr, &report);
  index.endRead();
  ASSERT_OK(st);
  EXPECT_TRUE(report.problems.empty()) << when << ": " << report.problems.front();
}

struct Shape {
  const char* name;
  std::uint16_t keyLength;
  int levels;  // depth the appends must reach
  int run;     // keys removed up to a leaf's last one (fewer than a leaf holds)
};

std::string keyOf(const Shape& shape, int n) {
  char code[16];
  std::snprintf(code, sizeof code, "T%03d", n);
  std::string key = code;
  // Long keys of the same order make a deeper tree from as few entries.
  if (shape.keyLength > 4) key += std::string(60, static_cast<char>('a' + n % 26));
  key.resize(shape.keyLength, ' ');
  return key;
}

std::shared_ptr<CompoundIndex> openShared(const std::string& path) {
  auto opened = CompoundIndex::open(path, OpenOptions{});
  EXPECT_TRUE(opened.ok()) << opened.status().message();
  return opened.ok() ? std::shared_ptr<CompoundIndex>(opened.take()) : nullptr;
}

TEST(TagTreeParentEntries, FollowTheLastEntryOfTheirChild) {
  for (const Shape& shape : {Shape{"product codes", 4, 2, 13}, Shape{"long keys", 100, 3, 3}}) {
    SCOPED_TRACE(shape.name);
    testsupport::TempDir dir;
    const std::string path = dir.file("PRODUCTS.CDX");
    ASSERT_TRUE(CompoundIndex::create(path, {{"P_NO", "P_NO", "", shape.keyLength, false, false, true}}, OpenOptions{},
                                      false)
                    .ok());
    std::shared_ptr<CompoundIndex> other = openShared(path);
    std::shared_ptr<CompoundIndex> suite = openShared(path);
    ASSERT_TRUE(other && suite);
    int appended = 0;
    auto appendVia = [&](CompoundIndex& index, int n) {
      for (int i = 0; i < n; ++i) {
        ++appended;
        ASSERT_OK(index.beginWrite());
        ASSERT_OK(index.insert(0, bytes(keyOf(shape, appended)), static_cast<std::uint32_t>(appended)));
        ASSERT_OK(index.endWrite());
      }
    };
    appendVia(*other, 350);
    ASSERT_GE(readTree(path, shape.keyLength).size(), 3u);

    // A run of keys up to the last key of a leaf in the middle goes.
    std::vector<Entry> ends = leafEnds(path, shape.keyLength);
    ASSERT_GE(ends.size(), 2u);
    const Entry end = ends[ends.size() / 2];
    const int last = std::stoi(end.key.substr(1, 3));
    ASSERT_OK(suite->beginWrite());
    for (int n = last - shape.run + 1; n <= last; ++n) {
      ASSERT_OK(suite->remove(0, bytes(keyOf(shape, n)), static_cast<std::uint32_t>(n)));
    }
    ASSERT_OK(suite->endWrite());
    expectSoundShape(*suite, "after removing a run that ended a leaf");
    ends = leafEnds(path, shape.keyLength);
    const Entry before{keyOf(shape, last - shape.run), static_cast<std::uint32_t>(last - shape.run)};
    EXPECT_NE(std::find(ends.begin(), ends.end(), before), ends.end()) << "the leaf's new last entry";

    // The record now last in that leaf gets a key beyond every other.
    ASSERT_OK(suite->beginWrite());
    ASSERT_OK(suite->remove(0, bytes(before.key), before.recordNumber));
    ASSERT_OK(suite->insert(0, bytes(keyOf(shape, 999)), before.recordNumber));
    ASSERT_OK(suite->endWrite());
    expectSoundShape(*suite, "after changing the leaf's last key");

    appendVia(*other, 250);
    expectSoundShape(*other, "after the other station appended again");

    // Every leaf loses its last entry in turn: each time the parent, and
    // where that was its last entry the grandparent, follows.
    int removals = 0;
    for (const Entry& e : leafEnds(path, shape.keyLength)) {
      SCOPED_TRACE(e.key.substr(0, 4));
      ASSERT_OK(suite->beginWrite());
      ASSERT_OK(suite->remove(0, bytes(e.key), e.recordNumber));
      ASSERT_OK(suite->endWrite());
      expectSoundShape(*suite, "after removing the last entry of a leaf");
      ++removals;
    }
    EXPECT_GE(removals, 2);
    // Depth first, the first leaf met is as deep as the tree.
    const std::vector<Page> pages = readTree(path, shape.keyLength);
    const auto firstLeaf = std::find_if(pages.begin(), pages.end(), [](const Page& p) { return p.content.leaf; });
    EXPECT_GE(firstLeaf - pages.begin() + 1, shape.levels) << "the tree was not as deep as the case needs";
  }
}

// An interior entry above its child's last entry, as another writer may
// leave one (the office saw "T331" over a leaf ending at "T318"): check()
// names both, and the next change in that leaf sets the entry right.
TEST(TagTreeParentEntries, AStaleEntryIsReportedAndSetRightByTheNextChangeBelowIt) {
  const Shape shape{"product codes", 4, 2, 0};
  for (const char* change : {"insert", "remove"}) {
    SCOPED_TRACE(change);
    testsupport::TempDir dir;
    const std::string path = dir.file("STALE.CDX");
    {
      OpenOptions exclusive;
      exclusive.exclusive = true;
      auto created = CompoundIndex::create(path, {{"P_NO", "P_NO", "", 4, false, false, true}}, exclusive, false);
      ASSERT_TRUE(created.ok());
      // Odd codes only, so that an even code lies between two stored ones.
      for (int n = 1; n <= 699; n += 2) {
        ASSERT_OK((*created)->insert(0, bytes(keyOf(shape, n)), static_cast<std::uint32_t>(n)));
      }
    }
    // Depth first: the root, then its first child, a leaf.
    const std::vector<Page> pages = readTree(path, 4);
    ASSERT_TRUE(!pages.front().content.leaf && pages[1].content.leaf);
    const std::string childLast = leafEnds(path, 4).front().key;
    const int stale = std::stoi(childLast.substr(1, 3)) + 1;
    {
      Result<io::File> file = io::File::open(path, io::OpenMode::ReadWrite);
      ASSERT_TRUE(file.ok());
      const std::string staleKey = keyOf(shape, stale);
      ASSERT_OK(file->writeAt(pages.front().offset + kInteriorHeaderBytes, staleKey.data(), 4));
      std::uint8_t record[4];
      storeBe32(record, static_cast<std::uint32_t>(stale));
      ASSERT_OK(file->writeAt(pages.front().offset + kInteriorHeaderBytes + 4, record, 4));
    }

    std::shared_ptr<CompoundIndex> index = openShared(path);
    ASSERT_TRUE(index);
    ASSERT_OK(index->beginRead());
    TagCheckReport report;
    ASSERT_OK(index->check(0, nullptr, &report));
    index->endRead();
    ASSERT_EQ(report.problems.size(), 1u);
    EXPECT_NE(report.problems[0].find("\"" + keyOf(shape, stale) + "\" record " + std::to_string(stale)),
              std::string::npos)
        << report.problems[0];
    EXPECT_NE(report.problems[0].find("\"" + childLast + "\""), std::string::npos) << report.problems[0];

    ASSERT_OK(index->beginWrite());
    if (std::string(change) == "insert") {
      ASSERT_OK(index->insert(0, bytes(keyOf(shape, 4)), 1000));
    } else {
      ASSERT_OK(index->remove(0, bytes(keyOf(shape, 3)), 3));
    }
    ASSERT_OK(index->endWrite());
    expectSoundShape(*index, "after a change in the stale entry's leaf");
  }
}

}  // namespace
}  // namespace engine::cdx
