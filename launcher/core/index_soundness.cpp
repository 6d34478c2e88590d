// index_soundness.cpp: see index_soundness.h.
#include "launcher/core/index_soundness.h"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "cdx/compound_index.h"
#include "engine/engine.h"
#include "engine/table.h"

namespace launcher {

namespace {

using Entry = std::pair<std::string, std::uint32_t>;

// Bounds the page cache of the second open of the index.
constexpr std::size_t kIndexCacheBytes = 4u << 20;

// Two independent hashes of one entry; the sums over a tag are compared.
std::pair<std::uint64_t, std::uint64_t> entryHashes(const std::uint8_t* key, std::size_t length, std::uint32_t recno) {
  // The first hash is FNV-1a over the key bytes, followed by the record number's four bytes, low
  // byte first. The second runs that value through the splitmix64 finalizer. The sums wrap on
  // overflow, so adding them up does not depend on the order entries are visited.
  std::uint64_t h = 1469598103934665603ull;
  const auto mix = [&h](std::uint8_t b) {
    h ^= b;
    h *= 1099511628211ull;
  };
  for (std::size_t i = 0; i < length; ++i) mix(key[i]);
  for (int i = 0; i < 4; ++i) mix(static_cast<std::uint8_t>(recno >> (8 * i)));
  std::uint64_t z = h + 0x9E3779B97F4A7C15ull;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return {h, z ^ (z >> 31)};
}

// What the records give one tag.
struct Expected {
  std::uint64_t count = 0;
  std::uint64_t sum1 = 0;
  std::uint64_t sum2 = 0;
  // A unique tag may name any one of several records sharing a key, which a sum could not match,
  // so its pairs are kept for a sorted comparison.
  std::vector<Entry> entries;  // unique tags only
};

}  // namespace

// Walks every record through the engine's tags to build the expected count and hash sums per tag.
// It then reopens the index file directly and walks each tag's pages, collecting the same figures.
// Failures to open, move to a record or walk pages come back as a Status. Mismatches come back as
// text naming the tag.
engine::Result<std::string> indexProblem(const std::string& dataPath, const std::string& indexPath) {
  engine::Engine probe;
  probe.settings().readOnly = true;
  // The index is attached explicitly below, so the file checked is indexPath.
  probe.settings().autoOpen = false;
  probe.settings().errOpen = false;
  // Exclusive reads go through the engine's window of records (read-only
  // still takes only the shared open lock).
  probe.settings().accessMode = 1;
  auto opened = probe.openTable(dataPath);
  if (!opened.ok()) return opened.status();
  engine::Table& table = **opened;
  auto attached = table.openIndex(indexPath);
  if (!attached.ok()) return attached.status();
  const std::vector<engine::Tag*>& tags = table.tags();

  std::vector<Expected> expected(tags.size());
  const std::uint32_t count = table.recordCount();
  // Record numbers start at 1. An empty table leaves every expected count and sum at zero, so an
  // index with any entry then fails the count test.
  for (std::uint32_t r = 1; r <= count; ++r) {
    ENGINE_RETURN_IF_ERROR(table.go(r));
    for (std::size_t i = 0; i < tags.size(); ++i) {
      // A record that a tag's filter excludes adds nothing to that tag's figures.
      if (!tags[i]->currentPassesFilter()) continue;
      const std::string key = tags[i]->currentKey();
      Expected& e = expected[i];
      ++e.count;
      if (tags[i]->unique()) {
        e.entries.emplace_back(key, r);
        continue;
      }
      const auto [h1, h2] = entryHashes(reinterpret_cast<const std::uint8_t*>(key.data()), key.size(), r);
      e.sum1 += h1;
      e.sum2 += h2;
    }
  }

  auto file =
      engine::cdx::CompoundIndex::open((*attached)->path(), engine::cdx::OpenOptions{false, true, kIndexCacheBytes});
  if (!file.ok()) return file.status();
  engine::cdx::CompoundIndex& index = **file;
  for (std::size_t i = 0; i < tags.size(); ++i) {
    const engine::Tag& tag = *tags[i];
    const std::string where = "tag " + tag.name() + ": ";
    const int ti = index.findTag(tag.name());
    if (ti < 0) return where + "not in the index file";
    // The file does not say whether keys are text or numbers; the key
    // expression does (as when the table opened it).
    ENGINE_RETURN_IF_ERROR(index.setCharacterKey(ti, tag.characterKey()));
    Expected found;
    engine::cdx::TagCheckReport report;
    // Each tag's walk is bracketed by beginRead and endRead. endRead runs before the walk's status
    // is inspected, so it runs on the failure path too.
    ENGINE_RETURN_IF_ERROR(index.beginRead());
    const engine::Status walked = index.check(
        ti,
        [&](const std::uint8_t* key, std::uint32_t recno) {
          ++found.count;
          if (tag.unique()) {
            // A stored key is read at the tag's key length, as bytes in a string, so it compares
            // directly with the (key, record) pairs built from the records.
            found.entries.emplace_back(std::string(reinterpret_cast<const char*>(key), tag.keyLength()), recno);
            return;
          }
          const auto [h1, h2] = entryHashes(key, static_cast<std::size_t>(tag.keyLength()), recno);
          found.sum1 += h1;
          found.sum2 += h2;
        },
        &report);
    index.endRead();
    if (!walked.ok()) return where + walked.message();
    if (!report.problems.empty()) return where + report.problems.front();

    Expected& want = expected[i];
    if (tag.unique()) {
      // One entry per distinct key; it may name any record holding that key.
      std::sort(want.entries.begin(), want.entries.end());
      std::uint64_t distinct = 0;
      for (std::size_t k = 0; k < want.entries.size(); ++k)
        if (k == 0 || want.entries[k].first != want.entries[k - 1].first) ++distinct;
      if (distinct != found.entries.size())
        return where + std::to_string(found.entries.size()) + " keys for " + std::to_string(distinct) +
               " distinct keys in the records";
      for (const Entry& e : found.entries)
        if (!std::binary_search(want.entries.begin(), want.entries.end(), e))
          return where + "record " + std::to_string(e.second) + " is held under a key the records do not give";
      continue;
    }
    // The count is compared before the sums, so a missing or extra entry gets a message with both
    // numbers, e.g. "98 keys for 100 records".
    if (found.count != want.count)
      return where + std::to_string(found.count) + " keys for " + std::to_string(want.count) + " records";
    if (found.sum1 != want.sum1 || found.sum2 != want.sum2)
      return where + "its keys differ from those the records give";
  }
  (void)probe.closeAll();
  // An empty string means that every tag passed.
  return std::string();
}

}  // namespace launcher
