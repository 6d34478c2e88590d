// leaf_search.h: the first entry of a leaf node that satisfies a bound,
// found in the node's stored (prefix-compressed) form without decoding it.
// Each entry's key is compared with the key sought only from the first byte
// where it may differ from it: an entry that shares more leading bytes with
// the entry before than that entry shared with the key sought compares as
// that entry did, and costs a look at its counts only. The entry found is the
// only key put together.
// Invariants: on a well-formed node (entries ascending) the entry found is
// the one a binary search of the decoded node finds; every entry read (those
// up to the one found) is checked as the decoder checks it (LeafEntries), so
// no read leaves the node and damage there gives the decoder's Corruption;
// entries after the one found are not read: damage there is met when the
// leaf is decoded (the cursor steps on, a check walks the tag).
// Byte layout: docs/formats/cdx.md ("Leaf entries").
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/status.h"

namespace engine::cdx {

// What a search looks for: the first stored entry that is >= (key, record
// number), whose first `length` key bytes are >= key, or are > key.
enum class KeyBound { EntryAtLeast, PrefixAtLeast, PrefixAbove };

struct LeafHit {
  std::uint32_t count = 0;         // entries of the node
  std::uint32_t index = 0;         // the entry found; count when none satisfies the bound
  std::uint32_t recordNumber = 0;  // of the entry found
};

// Searches the leaf `raw` (512 bytes, read at `offset` of index `path`) of a
// tag with `keyLength`-byte keys padded with `padByte`. `key` holds `length`
// bytes (keyLength for EntryAtLeast). When an entry satisfies the bound its
// whole key is written to `foundKey` (keyLength bytes).
Status searchLeaf(const std::uint8_t* raw, std::uint32_t offset, std::uint16_t keyLength, std::uint8_t padByte,
                  const std::string& path, KeyBound bound, const std::uint8_t* key, std::size_t length,
                  std::uint32_t recordNumber, std::uint8_t* foundKey, LeafHit* hit);

}  // namespace engine::cdx
