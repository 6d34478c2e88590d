// page_codec.cpp: see page_codec.h. A leaf entry is one little-endian unsigned
// of entryBytes bytes: record number in the low bits (under the record mask),
// the duplicate count above it and the trailing count in the top bits. Key
// bytes are stored from the end of the page downwards, first entry highest.
#include "cdx/page_codec.h"

#include <algorithm>

#include "cdx/leaf_entries.h"

namespace engine::cdx {

namespace {

// Keys up to this length are decoded and encoded as two 8-byte words (see
// decodeLeaf and encodeShortLeaf).
constexpr std::uint32_t kShortKey = 16;

std::uint64_t load64(const std::uint8_t* p) {
  std::uint64_t v;
  std::memcpy(&v, p, 8);
  return v;
}

void store64(std::uint8_t* p, std::uint64_t v) { std::memcpy(p, &v, 8); }

// Copies exactly n bytes (a key fragment) without a library call.
void copyExact(std::uint8_t* to, const std::uint8_t* from, std::size_t n) {
  if (n >= 8) {
    if (n > 16) {
      std::memcpy(to, from, n);
      return;
    }
    std::uint64_t a = load64(from);
    std::uint64_t b = load64(from + n - 8);
    store64(to, a);
    store64(to + n - 8, b);
  } else if (n >= 4) {
    std::uint32_t a;
    std::uint32_t b;
    std::memcpy(&a, from, 4);
    std::memcpy(&b, from + n - 4, 4);
    std::memcpy(to, &a, 4);
    std::memcpy(to + n - 4, &b, 4);
  } else {
    for (std::size_t i = 0; i < n; ++i) to[i] = from[i];
  }
}

// Masks of the low n bytes (n = 0..16) of a 16-byte little-endian value,
// as its low and high word.
struct ByteMasks {
  std::uint64_t word[17][2];
  constexpr ByteMasks() : word() {
    for (std::uint32_t n = 0; n <= 16; ++n) {
      word[n][0] = n >= 8 ? ~0ull : (1ull << (8 * n)) - 1;
      word[n][1] = n <= 8 ? 0 : (n >= 16 ? ~0ull : (1ull << (8 * (n - 8))) - 1);
    }
  }
};
constexpr ByteMasks kByteMasks;

Status decodeLeaf(const std::uint8_t* raw, std::uint32_t offset, const std::string& path, CdxPage* page) {
  const std::uint32_t kl = page->keyLength;
  const std::uint32_t count = page->count;
  LeafEntries entries;
  ENGINE_RETURN_IF_ERROR(entries.open(raw, offset, count, kl, path));
  // The page with 16 spare bytes, so that 16-byte key loads near its end
  // stay inside the buffer.
  std::uint8_t padded[kPageSize + 16];
  std::memcpy(padded, raw, kPageSize);
  std::memset(padded + kPageSize, 0, 16);
  // Keys are assembled here, with 16 spare bytes after the last one: a short
  // key is stored as one 16-byte value whose tail the next key overwrites.
  const bool shortKeys = kl <= kShortKey;
  std::uint8_t shortBuffer[kLeafDataBytes * kShortKey + kShortKey];
  std::vector<std::uint8_t> longBuffer;
  std::uint8_t* base = shortBuffer;
  if (!shortKeys) {
    longBuffer.resize(static_cast<std::size_t>(count) * kl + kShortKey);
    base = longBuffer.data();
  }
  const std::uint64_t padWord = 0x0101010101010101ull * page->padByte;

  page->recordNumbers.resize(count);
  std::uint32_t* records = page->recordNumbers.data();
  const std::uint8_t padByte = page->padByte;
  std::uint32_t largest = 0;
  std::uint8_t* key = base;
  // Short keys: the previous key stays in two registers (low and high 8
  // bytes); reading it back from memory right after storing it would stall.
  std::uint64_t previousLow = 0;
  std::uint64_t previousHigh = 0;
  LeafEntries::Entry e;
  for (std::uint32_t i = 0; i < count; ++i, key += kl) {
    if (auto fault = entries.read(padded, i, &e); fault != LeafEntries::Fault::None) {
      return LeafEntries::failure(fault, i, offset, path);
    }
    if (shortKeys) {
      // Bytes [0, dup) from the previous key, [dup, kl - trail) stored,
      // the rest pad. Loading at at - dup puts stored byte 0 at dup.
      const std::uint8_t* stored = padded + e.at - e.dup;
      const std::uint64_t* keep = kByteMasks.word[e.dup];
      const std::uint64_t* upToStored = kByteMasks.word[kl - e.trail];
      const std::uint64_t storedLow = upToStored[0] & ~keep[0];
      const std::uint64_t storedHigh = upToStored[1] & ~keep[1];
      const std::uint64_t low = (previousLow & keep[0]) | (load64(stored) & storedLow) | (padWord & ~upToStored[0]);
      const std::uint64_t high =
          (previousHigh & keep[1]) | (load64(stored + 8) & storedHigh) | (padWord & ~upToStored[1]);
      store64(key, low);
      store64(key + 8, high);
      previousLow = low;
      previousHigh = high;
    } else {
      if (e.dup != 0) std::memcpy(key, key - kl, e.dup);
      std::memcpy(key + e.dup, padded + e.at, e.fresh);
      std::memset(key + kl - e.trail, padByte, e.trail);
    }
    records[i] = e.recordNumber;
    largest = std::max(largest, e.recordNumber);
  }
  page->keys.assign(base, base + static_cast<std::size_t>(count) * kl);
  page->children.clear();
  page->largestRecordNumber = largest;
  // What this page stores is what our encoder would store for pages written
  // by us or VFP, and never less for other writers (ours stores the fewest
  // bytes possible), so the size kept for edits starts from it.
  page->storedKeyBytes = entries.storedKeyBytes();
  page->sizesKnown = true;
  return Status::success();
}

Status decodeInterior(const std::uint8_t* raw, std::uint32_t offset, const std::string& path, CdxPage* page) {
  const std::size_t kl = page->keyLength;
  const std::size_t entryBytes = kl + 8;
  if (kInteriorHeaderBytes + page->count * entryBytes > kPageSize) {
    return indexCorruption(path, offset, std::to_string(page->count) + " interior entries overrun the page");
  }
  page->keys.resize(page->count * kl);
  page->recordNumbers.resize(page->count);
  page->children.resize(page->count);
  const std::uint8_t* entry = raw + kInteriorHeaderBytes;
  for (std::uint32_t i = 0; i < page->count; ++i, entry += entryBytes) {
    std::memcpy(page->keyAt(i), entry, kl);
    page->recordNumbers[i] = loadBe32(entry + kl);
    page->children[i] = loadBe32(entry + kl + 4);
  }
  page->sizesKnown = false;
  return Status::success();
}

void encodeNodeHeader(const CdxPage& page, std::uint8_t* out) {
  std::uint16_t attributes = static_cast<std::uint16_t>((page.root ? kAttributeRoot : 0) | (page.leaf ? kAttributeLeaf : 0));
  storeLe16(out + kNodeAttributes, attributes);
  storeLe16(out + kNodeKeyCount, static_cast<std::uint16_t>(page.count));
  storeLe32(out + kNodeLeftSibling, page.leftSibling);
  storeLe32(out + kNodeRightSibling, page.rightSibling);
}

void encodeInterior(const CdxPage& page, std::uint8_t* out) {
  const std::size_t kl = page.keyLength;
  std::uint8_t* entry = out + kInteriorHeaderBytes;
  for (std::uint32_t i = 0; i < page.count; ++i, entry += kl + 8) {
    std::memcpy(entry, page.keyAt(i), kl);
    storeBe32(entry + kl, page.recordNumbers[i]);
    storeBe32(entry + kl + 4, page.children[i]);
  }
}

}  // namespace

Status decodePage(const std::uint8_t* raw, std::uint32_t offset, std::uint16_t keyLength, std::uint8_t padByte,
                  const std::string& path, CdxPage* page) {
  if (keyLength == 0 || keyLength > kMaxKeyLength) {
    return indexCorruption(path, offset, "key length " + std::to_string(keyLength) + " outside 1..240");
  }
  std::uint16_t attributes = loadLe16(raw + kNodeAttributes);
  page->offset = offset;
  page->keyLength = keyLength;
  page->padByte = padByte;
  page->leaf = (attributes & kAttributeLeaf) != 0;
  page->root = (attributes & kAttributeRoot) != 0;
  page->dirty = false;
  page->count = loadLe16(raw + kNodeKeyCount);
  page->leftSibling = loadLe32(raw + kNodeLeftSibling);
  page->rightSibling = loadLe32(raw + kNodeRightSibling);
  return page->leaf ? decodeLeaf(raw, offset, path, page) : decodeInterior(raw, offset, path, page);
}

namespace {

void encodeLeafFields(const CdxPage& page, const LeafLayout& layout, std::size_t freeBytes, std::uint8_t* out) {
  encodeNodeHeader(page, out);
  storeLe16(out + kLeafFreeBytes, static_cast<std::uint16_t>(freeBytes));
  storeLe32(out + kLeafRecordMask, static_cast<std::uint32_t>(maskOf(std::min(layout.recordBits, 32))));
  out[kLeafDupMask] = static_cast<std::uint8_t>(maskOf(layout.dupBits));
  out[kLeafTrailMask] = static_cast<std::uint8_t>(maskOf(layout.trailBits));
  out[kLeafRecordBits] = static_cast<std::uint8_t>(layout.recordBits);
  out[kLeafDupBits] = static_cast<std::uint8_t>(layout.dupBits);
  out[kLeafTrailBits] = static_cast<std::uint8_t>(layout.trailBits);
  out[kLeafEntryBytes] = static_cast<std::uint8_t>(layout.entryBytes);
}

// Keys of up to 16 bytes, each handled as two 8-byte words: trailing pads
// and the prefix shared with the previous key come from word compares, and
// the stored bytes are written with one 16-byte move ending where they end
// (the bytes it writes below them are overwritten by the next key, or
// cleared with the free space). Entries are packed after the key bytes.
bool encodeShortLeaf(const CdxPage& page, const LeafLayout& layout, std::uint8_t* out) {
  const std::uint32_t kl = page.keyLength;
  const std::uint32_t count = page.count;
  const int entryBytes = layout.entryBytes;
  const std::size_t entriesEnd = kLeafHeaderBytes + static_cast<std::size_t>(count) * entryBytes;
  if (entriesEnd > kPageSize) return false;
  // The keys with 16 spare bytes on either side for the 16-byte loads.
  std::uint8_t keys[kShortKey + kLeafDataBytes * kShortKey + kShortKey];
  std::memset(keys, 0, kShortKey);
  if (count > 0) std::memcpy(keys + kShortKey, page.keys.data(), static_cast<std::size_t>(count) * kl);
  std::memset(keys + kShortKey + static_cast<std::size_t>(count) * kl, 0, kShortKey);
  std::uint64_t values[kLeafDataBytes];
  const std::uint64_t padWord = 0x0101010101010101ull * page.padByte;
  const std::uint64_t* keyMask = kByteMasks.word[kl];
  const std::uint32_t* records = page.recordNumbers.data();
  const int dupShift = layout.recordBits;
  const int trailShift = layout.recordBits + layout.dupBits;
  std::uint64_t previousLow = 0;
  std::uint64_t previousHigh = 0;
  std::size_t cursor = kPageSize;
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::uint8_t* key = keys + kShortKey + static_cast<std::size_t>(i) * kl;
    const std::uint64_t low = load64(key);
    const std::uint64_t high = load64(key + 8);
    // Significant bytes: up to the last byte that is not a pad byte.
    const std::uint64_t notPadLow = (low ^ padWord) & keyMask[0];
    const std::uint64_t notPadHigh = (high ^ padWord) & keyMask[1];
    std::uint32_t significant = 0;
    if (notPadHigh != 0) {
      significant = 8 + (63 - std::countl_zero(notPadHigh)) / 8 + 1;
    } else if (notPadLow != 0) {
      significant = (63 - std::countl_zero(notPadLow)) / 8 + 1;
    }
    std::uint32_t dup = 0;
    if (i > 0) {
      const std::uint64_t differLow = (low ^ previousLow) & keyMask[0];
      const std::uint64_t differHigh = (high ^ previousHigh) & keyMask[1];
      std::uint32_t shared = kl;
      if (differLow != 0) {
        shared = std::countr_zero(differLow) / 8;
      } else if (differHigh != 0) {
        shared = 8 + std::countr_zero(differHigh) / 8;
      }
      dup = std::min(shared, significant);
    }
    const std::uint32_t fresh = significant - dup;
    if (cursor < entriesEnd + fresh) return false;
    cursor -= fresh;
    std::memcpy(out + cursor + fresh - kShortKey, key + significant - kShortKey, kShortKey);
    values[i] = records[i] | (static_cast<std::uint64_t>(dup) << dupShift) |
                (static_cast<std::uint64_t>(kl - significant) << trailShift);
    previousLow = low;
    previousHigh = high;
  }
  std::memset(out + kLeafHeaderBytes, 0, cursor - kLeafHeaderBytes);
  std::uint8_t* entry = out + kLeafHeaderBytes;
  for (std::uint32_t i = 0; i < count; ++i, entry += entryBytes) {
    // A whole word where it cannot reach the key bytes: its upper bytes are
    // zero and land on the next entry or on free space.
    if (entry + 8 <= out + cursor) {
      store64(entry, values[i]);
    } else {
      storeLeN(entry, values[i], entryBytes);
    }
  }
  encodeLeafFields(page, layout, cursor - entriesEnd, out);
  return true;
}

}  // namespace

bool encodeLeafWithLayout(const CdxPage& page, const LeafLayout& layout, std::uint8_t* out) {
  if (page.keyLength <= kShortKey) return encodeShortLeaf(page, layout, out);
  const std::uint32_t kl = page.keyLength;
  const int entryBytes = layout.entryBytes;
  const std::size_t entriesEnd = kLeafHeaderBytes + static_cast<std::size_t>(page.count) * entryBytes;
  if (entriesEnd > kPageSize) return false;
  std::memset(out, 0, kPageSize);
  const std::uint64_t padWord = 0x0101010101010101ull * page.padByte;
  std::size_t cursor = kPageSize;
  std::uint8_t* entry = out + kLeafHeaderBytes;
  for (std::uint32_t i = 0; i < page.count; ++i, entry += entryBytes) {
    const std::uint8_t* key = page.keyAt(i);
    std::uint32_t trail = trailingPadCount(key, kl, page.padByte, padWord);
    std::uint32_t significant = kl - trail;
    std::uint32_t dup = i == 0 ? 0 : commonPrefixLength(page.keyAt(i - 1), key, significant);
    std::uint32_t fresh = significant - dup;
    if (cursor < entriesEnd + fresh) return false;
    cursor -= fresh;
    copyExact(out + cursor, key + dup, fresh);
    std::uint64_t v = page.recordNumbers[i] | (static_cast<std::uint64_t>(dup) << layout.recordBits) |
                      (static_cast<std::uint64_t>(trail) << (layout.recordBits + layout.dupBits));
    storeLeN(entry, v, entryBytes);
  }
  encodeLeafFields(page, layout, cursor - entriesEnd, out);
  return true;
}

bool encodePage(const CdxPage& page, std::uint8_t* out) {
  if (page.leaf) {
    std::uint32_t largest = 0;
    for (std::uint32_t r : page.recordNumbers) largest = std::max(largest, r);
    return encodeLeafWithLayout(page, writerLeafLayout(page.keyLength, largest), out);
  }
  if (kInteriorHeaderBytes + static_cast<std::size_t>(page.count) * (page.keyLength + 8u) > kPageSize) return false;
  std::memset(out, 0, kPageSize);
  encodeNodeHeader(page, out);
  encodeInterior(page, out);
  return true;
}

}  // namespace engine::cdx
