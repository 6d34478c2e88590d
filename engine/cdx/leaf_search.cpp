// leaf_search.cpp: see leaf_search.h. `matched` is the number of leading
// bytes the last entry compared shares with the key sought (at most the
// length compared); an entry whose duplicate count exceeds it differs from
// the key sought at byte `matched` exactly as that entry did.
#include "cdx/leaf_search.h"

#include <algorithm>
#include <cstring>

#include "cdx/cdx_layout.h"
#include "cdx/leaf_entries.h"

namespace engine::cdx {

Status searchLeaf(const std::uint8_t* raw, std::uint32_t offset, std::uint16_t keyLength, std::uint8_t padByte,
                  const std::string& path, KeyBound bound, const std::uint8_t* key, std::size_t length,
                  std::uint32_t recordNumber, std::uint8_t* foundKey, LeafHit* hit) {
  if (keyLength == 0 || keyLength > kMaxKeyLength) {
    return indexCorruption(path, offset, "key length " + std::to_string(keyLength) + " outside 1..240");
  }
  const std::uint32_t count = loadLe16(raw + kNodeKeyCount);
  LeafEntries entries;
  ENGINE_RETURN_IF_ERROR(entries.open(raw, offset, count, keyLength, path));
  const auto compared = static_cast<std::uint32_t>(bound == KeyBound::EntryAtLeast ? keyLength : length);
  hit->count = count;
  hit->index = count;
  std::uint32_t matched = 0;
  LeafEntries::Entry e;
  std::uint32_t i = 0;
  for (; i < count; ++i) {
    if (auto fault = entries.read(raw, i, &e); fault != LeafEntries::Fault::None) {
      return LeafEntries::failure(fault, i, offset, path);
    }
    if (e.dup > matched) continue;
    // Bytes [0, dup) equal the key sought; compare from there: stored bytes,
    // then pad bytes.
    std::uint32_t j = e.dup;
    int order = 0;
    const std::uint32_t storedEnd = std::min(compared, e.dup + e.fresh);
    const std::uint8_t* stored = raw + e.at;  // key byte j is stored[j - dup]
    while (j < storedEnd && stored[j - e.dup] == key[j]) ++j;
    if (j < storedEnd) {
      order = stored[j - e.dup] < key[j] ? -1 : 1;
    } else {
      while (j < compared && key[j] == padByte) ++j;
      if (j < compared) order = padByte < key[j] ? -1 : 1;
    }
    matched = j;
    bool satisfied = false;
    switch (bound) {
      case KeyBound::EntryAtLeast:
        satisfied = order > 0 || (order == 0 && e.recordNumber >= recordNumber);
        break;
      case KeyBound::PrefixAtLeast:
        satisfied = order >= 0;
        break;
      case KeyBound::PrefixAbove:
        satisfied = order > 0;
        break;
    }
    if (satisfied) break;
  }
  if (i == count) return Status::success();
  hit->index = i;
  hit->recordNumber = e.recordNumber;
  std::memcpy(foundKey, key, e.dup);
  std::memcpy(foundKey + e.dup, raw + e.at, e.fresh);
  std::memset(foundKey + e.dup + e.fresh, padByte, e.trail);
  return Status::success();
}

}  // namespace engine::cdx
