// key_sorter_test.cpp: the rebuild's sorter gives every record back in order
// whatever the input order, when runs are spilled to disk and merged, and
// when too many records are out of place to sort in one piece (the piece
// limit is made small here to reach that path with few records).
#include "cdx/key_sorter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace engine::cdx {
namespace {

struct Record {
  std::string key;
  std::uint32_t recordNumber;
  bool operator<(const Record& o) const { return key != o.key ? key < o.key : recordNumber < o.recordNumber; }
  bool operator==(const Record& o) const { return key == o.key && recordNumber == o.recordNumber; }
};

TEST(KeySorterTest, EveryInputOrderComesOutSorted) {
  constexpr std::uint16_t kKeyLength = 6;
  const struct {
    const char* order;
    std::size_t spillEvery;  // 0: never spill before drain
  } kCases[] = {{"ascending", 0},         {"ascending", 700},      {"mostly ascending", 0},
                {"mostly ascending", 900}, {"spike first", 0},     {"descending", 0},
                {"random", 0},            {"random", 1000},       {"few distinct keys", 0},
                {"few distinct keys", 450}};
  testsupport::TempDir dir;
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::string(c.order) + ", spill every " + std::to_string(c.spillEvery));
    std::mt19937 rng(11);
    std::vector<Record> input;
    const std::string order = c.order;
    for (std::uint32_t i = 0; i < 5000; ++i) {
      std::uint32_t v = i;
      if (order == "mostly ascending" && rng() % 20 == 0) v = rng() % 5000;
      if (order == "spike first" && i == 0) v = 999999;
      if (order == "descending") v = 5000 - i;
      if (order == "random") v = rng();
      if (order == "few distinct keys") v = rng() % 7;
      std::string key = std::to_string(v % 1000000);
      key = std::string(kKeyLength - key.size(), '0') + key;
      const std::uint32_t recordNumber = order == "few distinct keys" ? static_cast<std::uint32_t>(rng() % 100000) : i + 1;
      input.push_back(Record{key, recordNumber});
    }
    // A piece limit of 64 records: anything far from sorted goes to pieces.
    KeySorter sorter(dir.file("I.CDX"), kKeyLength, 64);
    for (std::size_t i = 0; i < input.size(); ++i) {
      sorter.add(reinterpret_cast<const std::uint8_t*>(input[i].key.data()), input[i].recordNumber);
      if (c.spillEvery != 0 && (i + 1) % c.spillEvery == 0) {
        ASSERT_TRUE(sorter.spill().ok());
      }
    }
    std::vector<Record> output;
    ASSERT_TRUE(sorter
                    .drain([&](const std::uint8_t* key, std::uint32_t recordNumber) {
                      output.push_back(Record{std::string(reinterpret_cast<const char*>(key), kKeyLength), recordNumber});
                      return Status::success();
                    })
                    .ok());
    std::sort(input.begin(), input.end());
    ASSERT_EQ(output.size(), input.size());
    EXPECT_TRUE(output == input);
  }
}

}  // namespace
}  // namespace engine::cdx
