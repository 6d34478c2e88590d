// cdx_page.h: one 512-byte node of a CDX tree, decoded into memory: a
// contiguous array of fixed-length keys, their record numbers and, for an
// interior node, the child offsets.
// Invariants:
//  - keys.size() == count * keyLength, recordNumbers.size() == count and, for
//    interior nodes, children.size() == count;
//  - entries ascend by (key, record number) when the file is well formed;
//  - for a leaf whose sizes are known (sizesKnown), storedKeyBytes is the sum
//    of the key bytes the leaf encoder would store (keys minus duplicated
//    prefix and trailing pad bytes) and largestRecordNumber is the maximum
//    record number, so encodedLeafBytes() is exact without encoding; a leaf
//    decoded from another writer's page may start from a larger (never
//    smaller) storedKeyBytes, which only makes fits() cautious.
// Compression rule: docs/formats/cdx.md ("Leaf entries").
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "cdx/cdx_layout.h"

namespace engine::cdx {

// Key comparisons and the leaf decoder read keys 8 bytes at a time as
// little-endian words.
static_assert(std::endian::native == std::endian::little, "the CDX code assumes a little-endian host");

// Trailing pad bytes of a key; padWord is the pad byte repeated 8 times.
inline std::uint32_t trailingPadCount(const std::uint8_t* key, std::uint32_t length, std::uint8_t pad,
                                      std::uint64_t padWord) {
  std::uint32_t n = 0;
  while (n + 8 <= length) {
    std::uint64_t w;
    std::memcpy(&w, key + length - n - 8, 8);
    // Little-endian: the last key byte is the word's top byte.
    if (w != padWord) return n + static_cast<std::uint32_t>(std::countl_zero(w ^ padWord) / 8);
    n += 8;
  }
  while (n < length && key[length - 1 - n] == pad) ++n;
  return n;
}
inline std::uint32_t trailingPadCount(const std::uint8_t* key, std::uint32_t length, std::uint8_t pad) {
  return trailingPadCount(key, length, pad, 0x0101010101010101ull * pad);
}

// Length of the common prefix of a and b, at most `limit` bytes.
inline std::uint32_t commonPrefixLength(const std::uint8_t* a, const std::uint8_t* b, std::uint32_t limit) {
  std::uint32_t i = 0;
  while (i + 8 <= limit) {
    std::uint64_t x;
    std::uint64_t y;
    std::memcpy(&x, a + i, 8);
    std::memcpy(&y, b + i, 8);
    if (x != y) return i + static_cast<std::uint32_t>(std::countr_zero(x ^ y) / 8);
    i += 8;
  }
  while (i < limit && a[i] == b[i]) ++i;
  return i;
}

// Bytes the encoder stores for `key` following `previous` (nullptr for the
// first entry of a node): the key minus its trailing pad bytes minus the
// prefix shared with the previous key.
inline std::uint32_t storedKeyByteCount(const std::uint8_t* previous, const std::uint8_t* key, std::uint32_t length,
                                        std::uint8_t pad) {
  std::uint32_t significant = length - trailingPadCount(key, length, pad);
  if (previous == nullptr) return significant;
  return significant - commonPrefixLength(previous, key, significant);
}

// Reverses the byte order (the compiler turns this into one instruction).
inline std::uint64_t byteSwap64(std::uint64_t v) {
  v = ((v & 0x00FF00FF00FF00FFull) << 8) | ((v >> 8) & 0x00FF00FF00FF00FFull);
  v = ((v & 0x0000FFFF0000FFFFull) << 16) | ((v >> 16) & 0x0000FFFF0000FFFFull);
  return (v << 32) | (v >> 32);
}

// memcmp of short keys without a library call: 8 bytes at a time, compared
// as big-endian numbers.
inline int compareKeyBytes(const std::uint8_t* a, const std::uint8_t* b, std::size_t length) {
  while (length >= 8) {
    std::uint64_t x;
    std::uint64_t y;
    std::memcpy(&x, a, 8);
    std::memcpy(&y, b, 8);
    if (x != y) return byteSwap64(x) < byteSwap64(y) ? -1 : 1;
    a += 8;
    b += 8;
    length -= 8;
  }
  for (; length > 0; --length, ++a, ++b) {
    if (*a != *b) return *a < *b ? -1 : 1;
  }
  return 0;
}

// Compares (key a, record a) with (key b, record b).
inline int compareEntries(const std::uint8_t* keyA, std::uint32_t recordA, const std::uint8_t* keyB,
                          std::uint32_t recordB, std::size_t keyLength) {
  int c = compareKeyBytes(keyA, keyB, keyLength);
  if (c != 0) return c;
  return recordA < recordB ? -1 : (recordA > recordB ? 1 : 0);
}

class PagePool;

struct CdxPage {
  std::uint32_t offset = 0;
  std::uint16_t keyLength = 0;
  std::uint8_t padByte = kCharacterPad;
  bool leaf = true;
  bool root = false;
  bool dirty = false;
  std::uint32_t leftSibling = kNoPage;
  std::uint32_t rightSibling = kNoPage;
  std::uint32_t count = 0;
  std::vector<std::uint8_t> keys;
  std::vector<std::uint32_t> recordNumbers;
  std::vector<std::uint32_t> children;

  bool sizesKnown = false;
  std::uint32_t storedKeyBytes = 0;
  std::uint32_t largestRecordNumber = 0;

  // Page cache bookkeeping, used by PageCache and PageStore only.
  std::size_t chargedBytes = 0;
  bool cached = false;
  // Clock rounds the page survives without being used again (see PageCache).
  std::uint8_t heat = 0;
  // The cache counted the page among interior pages when last charged.
  bool chargedAsInterior = false;
  // True while the raw page cache holds this page's current encoding.
  bool rawCopyValid = false;
  // Owners (PageRef handles) and the pool the page returns to.
  int references = 0;
  PagePool* pool = nullptr;

  const std::uint8_t* keyAt(std::uint32_t i) const { return keys.data() + static_cast<std::size_t>(i) * keyLength; }
  std::uint8_t* keyAt(std::uint32_t i) { return keys.data() + static_cast<std::size_t>(i) * keyLength; }
  const std::uint8_t* lastKey() const { return keyAt(count - 1); }
  std::uint32_t lastRecordNumber() const { return recordNumbers[count - 1]; }

  // Memory held by this page, for the cache bound.
  std::size_t memoryBytes() const {
    return sizeof(CdxPage) + keys.capacity() + 4 * recordNumbers.capacity() + 4 * children.capacity();
  }

  // Leaf: recomputes storedKeyBytes and largestRecordNumber from the keys.
  void computeLeafSizes();
  // Leaf: size of the encoded page (header, entries, key bytes); needs sizes.
  std::size_t encodedLeafBytes() const;
  // True when the page can be written as one 512-byte node.
  bool fits();

  // Leaf edits keep the sizes up to date (computing them first if needed).
  void insertLeafEntry(std::uint32_t position, const std::uint8_t* key, std::uint32_t recordNumber);
  void removeLeafEntry(std::uint32_t position);
  // Leaf: adds an entry after the last one, whose stored bytes (following
  // the current last key) the caller computed.
  void appendLeafEntry(const std::uint8_t* key, std::uint32_t recordNumber, std::uint32_t storedBytes) {
    keys.insert(keys.end(), key, key + keyLength);
    recordNumbers.push_back(recordNumber);
    ++count;
    storedKeyBytes += storedBytes;
    if (recordNumber > largestRecordNumber) largestRecordNumber = recordNumber;
  }
  // Interior edits.
  void insertInteriorEntry(std::uint32_t position, const std::uint8_t* key, std::uint32_t recordNumber,
                           std::uint32_t child);
  void removeInteriorEntry(std::uint32_t position);
  void setInteriorKey(std::uint32_t position, const std::uint8_t* key, std::uint32_t recordNumber);
  // Moves entries [from, count) to the end of `destination` (same kind of node).
  void moveTailTo(std::uint32_t from, CdxPage& destination);
  // Moves entries [0, n) to the end of `left`, which precedes this page.
  void moveHeadTo(std::uint32_t n, CdxPage& left);
  // Moves entries [from, count) to the front of `right`, which follows it.
  void moveTailToFront(std::uint32_t from, CdxPage& right);
  // Turns the page into an empty leaf (a root interior that lost every child).
  void makeEmptyLeaf();
  // Clears everything but the buffers' capacity (and the pool).
  void resetForReuse();

  // First entry index at or after (key, recordNumber); count when none.
  std::uint32_t lowerBound(const std::uint8_t* key, std::uint32_t recordNumber) const;

 private:
  std::uint32_t storedAt(std::uint32_t i) const {
    return storedKeyByteCount(i == 0 ? nullptr : keyAt(i - 1), keyAt(i), keyLength, padByte);
  }
};

}  // namespace engine::cdx
