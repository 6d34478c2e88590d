// leaf_entries.h: the packed entries of a stored leaf node, read in place one
// after the other, with every check that keeps the reading inside the node.
// The leaf decoder (page_codec.cpp) and the leaf search (leaf_search.cpp)
// both read through it, so a damaged node gives the same Corruption (same
// check, same message) whichever of them meets it.
// Invariants: after open() succeeded, read(i) for i = 0, 1, 2 ... in this
// order either fills the entry, whose stored key bytes lie inside the node
// below every byte of an earlier entry and above the packed entries, or
// gives the fault that failure() turns into the Corruption to report. Every
// load stays inside the node's 512 bytes.
// Kept small and inline on purpose: a caller's loop holds it in registers.
// Byte layout: docs/formats/cdx.md ("Leaf entries").
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

#include "cdx/cdx_layout.h"

namespace engine::cdx {

class LeafEntries {
 public:
  enum class Fault { None, CountsTooLarge, FirstRefersBack, KeyBytesOverrun };

  // One entry: key bytes [0, dup) are the previous key's, [dup, keyLength -
  // trail) are stored at node + at, the rest are the pad byte.
  struct Entry {
    std::uint32_t recordNumber = 0;
    std::uint32_t dup = 0;
    std::uint32_t trail = 0;
    std::uint32_t fresh = 0;  // keyLength - dup - trail
    std::uint32_t at = 0;
  };

  // Takes the leaf `node` (512 bytes) read at `offset` of index `path`, which
  // says it holds `count` entries of `keyLength`-byte keys: checks its entry
  // widths and count.
  Status open(const std::uint8_t* node, std::uint32_t offset, std::uint32_t count, std::uint32_t keyLength,
              const std::string& path) {
    const int entryBytes = node[kLeafEntryBytes];
    const int dupBits = node[kLeafDupBits];
    const int trailBits = node[kLeafTrailBits];
    if (entryBytes < 1 || entryBytes > 8) {
      return indexCorruption(path, offset, "leaf entry width " + std::to_string(entryBytes) + " outside 1..8");
    }
    const int entryBitCount = 8 * entryBytes;
    if (dupBits + trailBits > entryBitCount) {
      return indexCorruption(path, offset, "leaf count widths exceed the entry width");
    }
    if (static_cast<std::size_t>(count) * entryBytes > kLeafDataBytes) {
      return indexCorruption(path, offset, std::to_string(count) + " leaf entries overrun the page");
    }
    m_keyLength = keyLength;
    m_entryBytes = static_cast<std::uint32_t>(entryBytes);
    m_entryMask = maskOf(entryBitCount);
    m_recordMask = loadLe32(node + kLeafRecordMask);
    m_dupMask = dupBits == 0 ? 0 : node[kLeafDupMask];
    m_trailMask = trailBits == 0 ? 0 : node[kLeafTrailMask];
    // With zero bits the mask is zero, so any shift below 64 reads a zero count.
    m_trailShift = trailBits == 0 ? 0 : entryBitCount - trailBits;
    m_dupShift = dupBits == 0 ? 0 : entryBitCount - trailBits - dupBits;
    m_lowest = static_cast<std::uint32_t>(kLeafHeaderBytes + static_cast<std::size_t>(count) * entryBytes);
    m_cursor = kPageSize;
    return Status::success();
  }

  // Reads entry i of `node` (the node given to open(), or a copy of it), the
  // next in order.
  Fault read(const std::uint8_t* node, std::uint32_t i, Entry* entry) {
    const std::size_t at = kLeafHeaderBytes + static_cast<std::size_t>(i) * m_entryBytes;
    std::uint64_t v;
    if (at + 8 <= kPageSize) {
      std::memcpy(&v, node + at, 8);
      v &= m_entryMask;
    } else {
      v = loadLeN(node + at, static_cast<int>(m_entryBytes));
    }
    entry->recordNumber = static_cast<std::uint32_t>(v & m_recordMask);
    entry->trail = static_cast<std::uint32_t>((v >> m_trailShift) & m_trailMask);
    entry->dup = static_cast<std::uint32_t>((v >> m_dupShift) & m_dupMask);
    if (entry->dup + entry->trail > m_keyLength) return Fault::CountsTooLarge;
    if (i == 0 && entry->dup != 0) return Fault::FirstRefersBack;
    entry->fresh = m_keyLength - entry->dup - entry->trail;
    if (m_cursor < m_lowest + entry->fresh) return Fault::KeyBytesOverrun;
    m_cursor -= entry->fresh;
    entry->at = m_cursor;
    return Fault::None;
  }

  // Key bytes stored by the entries read so far.
  std::uint32_t storedKeyBytes() const { return kPageSize - m_cursor; }

  // The Corruption for `fault`, met at entry i of the leaf at `offset`.
  static Status failure(Fault fault, std::uint32_t i, std::uint32_t offset, const std::string& path) {
    switch (fault) {
      case Fault::CountsTooLarge:
        return indexCorruption(path, offset, "leaf entry " + std::to_string(i) + " counts exceed the key length");
      case Fault::FirstRefersBack:
        return indexCorruption(path, offset, "first leaf entry refers to a previous key");
      case Fault::KeyBytesOverrun:
      case Fault::None:
        break;
    }
    return indexCorruption(path, offset, "leaf key bytes of entry " + std::to_string(i) + " overrun the entries");
  }

 private:
  std::uint32_t m_keyLength = 0;
  std::uint32_t m_entryBytes = 1;
  std::uint64_t m_entryMask = 0;
  std::uint64_t m_recordMask = 0;
  std::uint64_t m_dupMask = 0;
  std::uint64_t m_trailMask = 0;
  int m_trailShift = 0;
  int m_dupShift = 0;
  std::uint32_t m_lowest = 0;
  std::uint32_t m_cursor = kPageSize;
};

}  // namespace engine::cdx
