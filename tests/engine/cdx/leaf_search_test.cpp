// leaf_search_test.cpp: searchLeaf (engine/cdx/leaf_search.cpp) finds, in a
// stored leaf, the entry that a plain scan of the decoded keys finds, for
// every bound, over random leaves in the writer's layout and a wider one, and
// fails on a damaged leaf with the decoder's own Corruption.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "cdx/cdx_layout.h"
#include "cdx/cdx_page.h"
#include "cdx/leaf_search.h"
#include "cdx/page_codec.h"

namespace engine::cdx {
namespace {

// Keys with shared prefixes, pad bytes inside and at the end, some repeated
// with other record numbers, ascending by (key, record number).
CdxPage randomLeaf(std::mt19937& rng, std::uint16_t keyLength, std::uint8_t pad) {
  // The page is built one entry at a time over at most 60 tries. Each try either adds a larger key
  // or repeats the current one, so the entries stay sorted by (key, record number) as a leaf must
  // be.
  CdxPage page;
  page.keyLength = keyLength;
  page.padByte = pad;
  std::vector<std::uint8_t> key(keyLength, pad);
  std::uint32_t recordNumber = 1;
  for (int n = 0; n < 60; ++n) {
    // The first entry always gets a new key. After that, one try in four keeps the previous key,
    // so the leaf holds duplicate keys that differ only in record number.
    if (page.count == 0 || rng() % 4 != 0) {
      std::vector<std::uint8_t> next = key;
      // The new key shares the old one's bytes before `at`. It raises the byte at `at` by 1 to 3,
      // and each later byte becomes either the pad or a random byte. This gives shared prefixes
      // and pad bytes both inside and at the end of keys.
      const std::size_t at = rng() % keyLength;
      next[at] = static_cast<std::uint8_t>(next[at] + 1 + rng() % 3);
      for (std::size_t i = at + 1; i < keyLength; ++i) next[i] = rng() % 3 == 0 ? pad : static_cast<std::uint8_t>(rng());
      // Raising a byte near 255 can wrap it to a smaller value, and then the new key is not
      // larger. Such a try is dropped, so keys never go down, and it still counts as one of the 60
      // tries.
      if (next <= key) continue;
      key = next;
    }
    // Record numbers always rise by 1 to 1000. Repeated keys therefore keep ascending record
    // numbers, and the largest record number is the last one added.
    recordNumber += 1 + rng() % 1000;
    page.insertLeafEntry(page.count, key.data(), recordNumber);
    // An entry that makes the page overflow is taken back, and filling stops. The page returned
    // therefore always encodes into one page.
    if (!page.fits()) {
      page.removeLeafEntry(page.count - 1);
      break;
    }
  }
  return page;
}

// The first entry of `page` satisfying the bound, by comparing decoded keys.
std::uint32_t scan(const CdxPage& page, KeyBound bound, const std::uint8_t* key, std::size_t length,
                   std::uint32_t recordNumber) {
  // This is the reference answer: a linear walk over the decoded keys that returns the index of
  // the first entry meeting the bound, or `count` when none does.
  for (std::uint32_t i = 0; i < page.count; ++i) {
    const int order = std::memcmp(page.keyAt(i), key, length);
    // EntryAtLeast compares the whole key and breaks ties with the record number. PrefixAtLeast
    // takes the first entry whose first `length` bytes are at least the probe. PrefixAbove takes
    // the first entry whose prefix is strictly greater.
    const bool satisfied = bound == KeyBound::EntryAtLeast
                               ? order > 0 || (order == 0 && page.recordNumbers[i] >= recordNumber)
                               : (bound == KeyBound::PrefixAtLeast ? order >= 0 : order > 0);
    if (satisfied) return i;
  }
  return page.count;
}

TEST(LeafSearch, FindsWhatAScanOfTheDecodedKeysFinds) {
  std::mt19937 rng(11);
  for (int round = 0; round < 200; ++round) {
    // Odd rounds use key lengths from 1 to 16 and even rounds from 1 to 60. Short keys give many
    // entries per leaf, and long keys give long shared prefixes.
    const std::uint16_t keyLength = static_cast<std::uint16_t>(1 + rng() % (round % 2 ? 16 : 60));
    // One round in three uses the binary pad and the rest use the character pad.
    const std::uint8_t pad = round % 3 ? kCharacterPad : kBinaryPad;
    const CdxPage page = randomLeaf(rng, keyLength, pad);
    // The second layout starts from the writer's layout for this page. It gives the duplicate and
    // trailing counts 8 bits each, makes entries 2 bytes longer (at most 8), and leaves the rest
    // for the record number. For example, 4-byte entries become 6 bytes with 48 - 16 = 32 record
    // bits.
    LeafLayout wide = writerLeafLayout(keyLength, page.largestRecordNumber);
    wide.dupBits = wide.trailBits = 8;
    wide.entryBytes = std::min(8, wide.entryBytes + 2);
    wide.recordBits = 8 * wide.entryBytes - 16;
    std::uint8_t writers[kPageSize];
    std::uint8_t wider[kPageSize];
    ASSERT_TRUE(encodePage(page, writers));
    // The wider layout is used only when its record bits can hold the largest record number and
    // the encoding fits in a page. Otherwise the second pass below searches the writer's bytes
    // again.
    const bool wideFits = wide.recordBits >= bitLength(page.largestRecordNumber) &&
                          encodeLeafWithLayout(page, wide, wider);
    for (int probe = 0; probe < 60; ++probe) {
      // Stored keys, their neighbours by one byte, and keys of no entry.
      std::vector<std::uint8_t> key(keyLength);
      // Probes come in three kinds, chosen by `probe % 3`. Case 0 copies a stored key exactly.
      // Case 1 copies one and moves a single byte by plus or minus 1. Case 2 is a random key that
      // is usually in no entry.
      if (page.count > 0 && probe % 3 != 2) {
        std::memcpy(key.data(), page.keyAt(rng() % page.count), keyLength);
        if (probe % 3 == 1) key[rng() % keyLength] += static_cast<std::uint8_t>(rng() % 2 ? 1 : -1);
      } else {
        for (auto& b : key) b = rng() % 4 == 0 ? pad : static_cast<std::uint8_t>(rng());
      }
      // The record number is drawn near a stored one, so EntryAtLeast is tested on both sides of a
      // tie on the key.
      const std::uint32_t recordNumber = page.count > 0 ? page.recordNumbers[rng() % page.count] + rng() % 3 - 1 : 1;
      for (KeyBound bound : {KeyBound::EntryAtLeast, KeyBound::PrefixAtLeast, KeyBound::PrefixAbove}) {
        // Only EntryAtLeast compares the whole key. The prefix bounds use a random length from 1
        // to the key length.
        const std::size_t length = bound == KeyBound::EntryAtLeast ? keyLength : 1 + rng() % keyLength;
        const std::uint32_t want = scan(page, bound, key.data(), length, recordNumber);
        for (const std::uint8_t* raw : {writers, wideFits ? wider : writers}) {
          SCOPED_TRACE("round " + std::to_string(round) + ", probe " + std::to_string(probe) + ", bound " +
                       std::to_string(static_cast<int>(bound)));
          std::vector<std::uint8_t> found(keyLength, 0);
          LeafHit hit;
          ASSERT_TRUE(searchLeaf(raw, 4096, keyLength, pad, "t.cdx", bound, key.data(), length, recordNumber,
                                 found.data(), &hit)
                          .ok());
          // `count` is reported even when no entry matches. The key and record number of the hit
          // are checked only when an entry meets the bound.
          EXPECT_EQ(hit.count, page.count);
          ASSERT_EQ(hit.index, want);
          if (want == page.count) continue;
          EXPECT_EQ(hit.recordNumber, page.recordNumbers[want]);
          EXPECT_EQ(0, std::memcmp(found.data(), page.keyAt(want), keyLength));
        }
      }
    }
  }
}

TEST(LeafSearch, ADamagedEntryBeforeTheOneSoughtFailsAsDecodingDoes) {
  CdxPage page;
  page.keyLength = 6;
  for (std::uint32_t i = 0; i < 10; ++i) {
    const std::string key = "K" + std::to_string(100 + i) + "  ";
    page.insertLeafEntry(i, reinterpret_cast<const std::uint8_t*>(key.data()), i + 1);
  }
  std::uint8_t raw[kPageSize];
  ASSERT_TRUE(encodePage(page, raw));
  // Entry 3 claims more duplicate bytes than its key holds.
  const LeafLayout layout = writerLeafLayout(6, 10);
  std::uint8_t* entry = raw + kLeafHeaderBytes + 3 * layout.entryBytes;
  // Setting every bit of the duplicate-count field, which sits just above the record bits in the
  // little-endian entry, makes entry 3 claim more shared bytes than a key can have.
  const std::uint64_t value = loadLeN(entry, layout.entryBytes) | (maskOf(layout.dupBits) << layout.recordBits);
  storeLeN(entry, value, layout.entryBytes);
  CdxPage decoded;
  const Status decoding = decodePage(raw, 4096, 6, kCharacterPad, "t.cdx", &decoded);
  ASSERT_FALSE(decoding.ok());
  std::uint8_t found[6];
  LeafHit hit;
  // Searching for the "K108" prefix has to pass entry 3 on the way. The search must then fail the
  // same way a full decode of the page does, with the same message.
  const Status searching = searchLeaf(raw, 4096, 6, kCharacterPad, "t.cdx", KeyBound::PrefixAtLeast,
                                      reinterpret_cast<const std::uint8_t*>("K108"), 4, 0, found, &hit);
  EXPECT_EQ(searching.code(), StatusCode::Corruption);
  EXPECT_EQ(searching.message(), decoding.message());
}

}  // namespace
}  // namespace engine::cdx
