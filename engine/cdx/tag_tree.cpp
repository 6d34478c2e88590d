// tag_tree.cpp: see tag_tree.h. Changes descend from the root recording the
// path, edit the leaf, then walk the path upwards (repair) splitting pages
// that no longer fit and setting each parent entry that differs from its
// child's last entry, until a parent needs no change.
#include "cdx/tag_tree.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace engine::cdx {

namespace {

// Encoded sizes of parts of one leaf: what entries [a, b) would take as a
// leaf of their own, for choosing where a leaf splits or what it hands to a
// neighbour.
struct LeafSizes {
  // Precomputes per-entry sizes so any range's encoded size costs O(1). Example: key length 4 with
  // space padding and keys "ab  ", "ac  ": full = 2, 2; the second entry shares "a" with the
  // first, so it stores 1 byte and storedSum = [0, 2, 3].
  explicit LeafSizes(const CdxPage& page)
      : keyLength(page.keyLength),
        full(page.count),
        storedSum(page.count + 1, 0),
        prefixMax(page.count + 1, 0),
        suffixMax(page.count + 1, 0) {
    const std::uint32_t n = page.count;
    for (std::uint32_t i = 0; i < n; ++i) {
      // Trailing pad bytes are not stored, so only the bytes before them count.
      full[i] = keyLength - trailingPadCount(page.keyAt(i), keyLength, page.padByte);
      // The first entry has no predecessor and stores its whole unpadded key. Each later entry
      // drops the prefix it shares with the entry before it, capped at its own unpadded length.
      std::uint32_t stored =
          i == 0 ? full[i] : full[i] - commonPrefixLength(page.keyAt(i - 1), page.keyAt(i), full[i]);
      storedSum[i + 1] = storedSum[i] + stored;
      prefixMax[i + 1] = std::max(prefixMax[i], page.recordNumbers[i]);
    }
    // Filled from the end so that suffixMax[i] covers [i, n). suffixMax[n] stays 0.
    for (std::uint32_t i = n; i-- > 0;) suffixMax[i] = std::max(suffixMax[i + 1], page.recordNumbers[i]);
  }
  // Stored bytes of entry i following entry i - 1.
  std::uint32_t stored(std::uint32_t i) const { return storedSum[i + 1] - storedSum[i]; }
  // The fixed per-entry cost depends on the key length and on the largest record number the leaf
  // would hold, so a range's cost changes with which entries it contains.
  std::size_t entryBytes(std::uint32_t largestRecordNumber) const {
    return static_cast<std::size_t>(writerLeafLayout(keyLength, largestRecordNumber).entryBytes);
  }
  // Entries [a, b) as one leaf (a < b).
  std::size_t segment(std::uint32_t a, std::uint32_t b, std::uint32_t largest) const {
    // Inside its own leaf, entry a has no predecessor, so it is charged its full unpadded bytes
    // (full[a]). Entries a+1..b-1 keep their prefix-compressed sizes. Example: with storedSum =
    // [0, 2, 3], segment(0, 2) adds 2 + 1 key bytes to the header and two entries.
    return kLeafHeaderBytes + (b - a) * entryBytes(largest) + full[a] + (storedSum[b] - storedSum[a + 1]);
  }
  // head(b) is entries [0, b) as one leaf; tail(a) is entries [a, n) as one leaf. Both use the
  // matching running maximum of record numbers.
  std::size_t head(std::uint32_t b) const { return segment(0, b, prefixMax[b]); }
  std::size_t tail(std::uint32_t a) const { return segment(a, static_cast<std::uint32_t>(full.size()), suffixMax[a]); }

  std::uint16_t keyLength;
  std::vector<std::uint32_t> full;       // key bytes without trailing pads
  std::vector<std::uint32_t> storedSum;  // storedSum[i]: stored bytes of entries [0, i)
  std::vector<std::uint32_t> prefixMax;  // largest record number of entries [0, i)
  std::vector<std::uint32_t> suffixMax;  // largest record number of entries [i, n)
};

// Absolute difference of two unsigned sizes, taken without wrapping below zero.
std::size_t difference(std::size_t a, std::size_t b) { return a > b ? a - b : b - a; }

}  // namespace

// m_root can later change in growRoot; m_path holds the descent that insert and remove record for
// repair.
TagTree::TagTree(PageStore& store, std::uint32_t rootOffset, std::uint16_t keyLength, std::uint8_t padByte,
                 bool unique)
    : m_store(store), m_root(rootOffset), m_keyLength(keyLength), m_padByte(padByte), m_unique(unique) {
  // Room for one step per level plus a root added by growRoot, so pushes during a descent do not
  // reallocate.
  m_path.reserve(kMaxTreeDepth + 2);
}

// Each page fetched through here gets its root flag set from the current m_root, because a page
// stops being the root after growRoot.
Status TagTree::load(std::uint32_t offset, bool sequential, CdxPage** page) {
  ENGINE_RETURN_IF_ERROR(m_store.load(offset, m_keyLength, m_padByte, sequential, page));
  (*page)->root = offset == m_root;
  return Status::success();
}

Status TagTree::loadRoot(CdxPage** page) { return load(m_root, false, page); }

// Binary search over the page's sorted entries for the first one meeting the bound; returns count
// when none does. EntryAtLeast compares key and record number. PrefixAtLeast compares the first
// `length` bytes. Any other bound wants strictly greater on those bytes. Example: keys a, b, b, c
// with prefix "b" give 1 for PrefixAtLeast and 3 for the strict bound.
std::uint32_t TagTree::firstSatisfying(const CdxPage& page, KeyBound bound, const std::uint8_t* key, std::size_t length,
                                       std::uint32_t recordNumber) const {
  std::uint32_t lo = 0;
  std::uint32_t hi = page.count;
  while (lo < hi) {
    std::uint32_t mid = (lo + hi) / 2;
    bool satisfied;
    switch (bound) {
      case KeyBound::EntryAtLeast:
        satisfied = compareEntries(page.keyAt(mid), page.recordNumbers[mid], key, recordNumber, m_keyLength) >= 0;
        break;
      case KeyBound::PrefixAtLeast:
        satisfied = compareKeyBytes(page.keyAt(mid), key, length) >= 0;
        break;
      default:
        satisfied = compareKeyBytes(page.keyAt(mid), key, length) > 0;
        break;
    }
    if (satisfied) {
      hi = mid;
    } else {
      lo = mid + 1;
    }
  }
  return lo;
}

// An interior entry carries its child's last entry, so the first interior entry meeting the bound
// names the child holding the first matching entry.
Status TagTree::find(KeyBound bound, const std::uint8_t* key, std::size_t length, std::uint32_t recordNumber,
                     Spot* spot) {
  *spot = Spot{};
  CdxPage* page = nullptr;
  ENGINE_RETURN_IF_ERROR(loadRoot(&page));
  for (int depth = 0;; ++depth) {
    // The depth cap stops a loop of child pointers from descending forever.
    if (depth >= kMaxTreeDepth) return indexCorruption(m_store.path(), page->offset, "tree deeper than 64 levels");
    std::uint32_t i = firstSatisfying(*page, bound, key, length, recordNumber);
    if (page->leaf) {
      if (i < page->count) {
        *spot = Spot{page, i};
        return Status::success();
      }
      // Only when parent keys disagree with their children: look further right.
      bool found = false;
      ENGINE_RETURN_IF_ERROR(skipEmptyForward(page, spot, &found));
      // A later leaf counts only when its first entry already meets the bound; otherwise no spot
      // is reported.
      if (found && firstSatisfying(*spot->page, bound, key, length, recordNumber) != 0) *spot = Spot{};
      if (!found) *spot = Spot{};
      return Status::success();
    }
    // Past every child: no entry in the tree meets the bound, and the spot stays empty.
    if (i == page->count) return Status::success();
    ENGINE_RETURN_IF_ERROR(load(page->children[i], false, &page));
  }
}

// Same descent as find(). When peekLeaf hands back a raw leaf image, the leaf is searched in place
// and the hit is returned as a StoredEntry instead of a Spot.
Status TagTree::findEntry(KeyBound bound, const std::uint8_t* key, std::size_t length, std::uint32_t recordNumber,
                          Spot* spot, StoredEntry* entry, std::uint8_t* foundKey) {
  *spot = Spot{};
  *entry = StoredEntry{};
  CdxPage* page = nullptr;
  ENGINE_RETURN_IF_ERROR(loadRoot(&page));
  for (int depth = 0; !page->leaf; ++depth) {
    if (depth >= kMaxTreeDepth) return indexCorruption(m_store.path(), page->offset, "tree deeper than 64 levels");
    const std::uint32_t i = firstSatisfying(*page, bound, key, length, recordNumber);
    if (i == page->count) return Status::success();
    const std::uint32_t child = page->children[i];
    const std::uint8_t* image = nullptr;
    // peekLeaf yields either a raw image, a page, or neither. The branches below take each case.
    ENGINE_RETURN_IF_ERROR(m_store.peekLeaf(child, m_keyLength, m_padByte, &page, &image));
    if (image != nullptr) {
      LeafHit hit;
      ENGINE_RETURN_IF_ERROR(searchLeaf(image, child, m_keyLength, m_padByte, m_store.path(), bound, key, length,
                                        recordNumber, foundKey, &hit));
      // Past the leaf's last entry only where parent keys disagree with their
      // children: find() looks further right.
      if (hit.index == hit.count) return find(bound, key, length, recordNumber, spot);
      *entry = StoredEntry{child, hit.index, hit.recordNumber};
      return Status::success();
    }
    // No image and no page: the child is loaded normally.
    if (page == nullptr) {
      ENGINE_RETURN_IF_ERROR(load(child, false, &page));
    } else {
      // A page from peekLeaf did not pass through load(), so its root flag is set here the same
      // way.
      page->root = child == m_root;
    }
  }
  // Reached when the root is a leaf, or when peekLeaf supplied a page.
  const std::uint32_t i = firstSatisfying(*page, bound, key, length, recordNumber);
  if (i == page->count) return find(bound, key, length, recordNumber, spot);
  *spot = Spot{page, i};
  return Status::success();
}

// A non-leaf at the offset gives success with a null page, so callers must check the pointer.
Status TagTree::loadLeaf(std::uint32_t offset, CdxPage** page) {
  ENGINE_RETURN_IF_ERROR(load(offset, false, page));
  if (!(*page)->leaf) *page = nullptr;
  return Status::success();
}

// Follows the leftmost children. An interior page with no entries can only be an empty root
// (others are corruption elsewhere), and yields no spot.
Status TagTree::first(Spot* spot) {
  *spot = Spot{};
  CdxPage* page = nullptr;
  ENGINE_RETURN_IF_ERROR(loadRoot(&page));
  for (int depth = 0; !page->leaf; ++depth) {
    if (depth >= kMaxTreeDepth) return indexCorruption(m_store.path(), page->offset, "tree deeper than 64 levels");
    // An empty interior page ends the descent with no spot.
    if (page->count == 0) return Status::success();
    ENGINE_RETURN_IF_ERROR(load(page->children[0], false, &page));
  }
  if (page->count > 0) {
    *spot = Spot{page, 0};
    return Status::success();
  }
  // An empty leftmost leaf: the first entry is in the first non-empty leaf to its right.
  bool found = false;
  return skipEmptyForward(page, spot, &found);
}

// Mirror of first(): follows the rightmost children and, from an empty leaf, looks to the left.
Status TagTree::last(Spot* spot) {
  *spot = Spot{};
  CdxPage* page = nullptr;
  ENGINE_RETURN_IF_ERROR(loadRoot(&page));
  for (int depth = 0; !page->leaf; ++depth) {
    if (depth >= kMaxTreeDepth) return indexCorruption(m_store.path(), page->offset, "tree deeper than 64 levels");
    if (page->count == 0) return Status::success();
    ENGINE_RETURN_IF_ERROR(load(page->children[page->count - 1], false, &page));
  }
  if (page->count > 0) {
    *spot = Spot{page, page->count - 1};
    return Status::success();
  }
  bool found = false;
  return skipEmptyBackward(page, spot, &found);
}

// The first entry of the first non-empty leaf right of `from`.
Status TagTree::skipEmptyForward(CdxPage* from, Spot* spot, bool* found) {
  *found = false;
  CdxPage* page = from;
  // Bounds the walk by maxSiblingSteps() so that a sibling chain forming a cycle is reported
  // instead of looping.
  std::uint64_t steps = 0;
  while (page->rightSibling != kNoPage) {
    if (++steps > maxSiblingSteps()) return indexCorruption(m_store.path(), page->offset, "sibling chain loops");
    std::uint32_t next = page->rightSibling;
    // Loaded with the sequential flag, since a scan walks consecutive siblings.
    ENGINE_RETURN_IF_ERROR(load(next, true, &page));
    if (!page->leaf) return indexCorruption(m_store.path(), next, "sibling of a leaf is not a leaf");
    if (page->count > 0) {
      *spot = Spot{page, 0};
      *found = true;
      return Status::success();
    }
  }
  return Status::success();
}

Status TagTree::skipEmptyBackward(CdxPage* from, Spot* spot, bool* found) {
  *found = false;
  CdxPage* page = from;
  std::uint64_t steps = 0;
  while (page->leftSibling != kNoPage) {
    if (++steps > maxSiblingSteps()) return indexCorruption(m_store.path(), page->offset, "sibling chain loops");
    std::uint32_t previous = page->leftSibling;
    ENGINE_RETURN_IF_ERROR(load(previous, true, &page));
    if (!page->leaf) return indexCorruption(m_store.path(), previous, "sibling of a leaf is not a leaf");
    if (page->count > 0) {
      *spot = Spot{page, page->count - 1};
      *found = true;
      return Status::success();
    }
  }
  return Status::success();
}

// Moves within the leaf when it can. Otherwise it moves to the first entry of the next non-empty
// leaf. At the end of the tree, moved stays false and the spot is unchanged.
Status TagTree::forward(Spot* spot, bool* moved) {
  *moved = false;
  CdxPage* page = spot->page;
  if (spot->index + 1 < page->count) {
    ++spot->index;
    *moved = true;
    return Status::success();
  }
  Spot next;
  bool found = false;
  ENGINE_RETURN_IF_ERROR(skipEmptyForward(page, &next, &found));
  if (!found) return Status::success();
  // Every step must advance; a chain that goes back would loop forever.
  if (compareEntries(next.page->keyAt(0), next.page->recordNumbers[0], page->keyAt(spot->index),
                     page->recordNumbers[spot->index], m_keyLength) <= 0) {
    return indexCorruption(m_store.path(), next.page->offset, "sibling chain out of key order");
  }
  *spot = next;
  *moved = true;
  return Status::success();
}

Status TagTree::backward(Spot* spot, bool* moved) {
  *moved = false;
  CdxPage* page = spot->page;
  // An index equal to count (a spot one past the leaf's end) steps back onto the last entry.
  if (spot->index > 0 && spot->index <= page->count) {
    --spot->index;
    *moved = true;
    return Status::success();
  }
  Spot previous;
  bool found = false;
  ENGINE_RETURN_IF_ERROR(skipEmptyBackward(page, &previous, &found));
  if (!found) return Status::success();
  std::uint32_t last = previous.index;
  // The order check needs an entry at the spot, so it is skipped when the starting page is empty.
  if (page->count > 0 && compareEntries(previous.page->keyAt(last), previous.page->recordNumbers[last],
                                        page->keyAt(spot->index), page->recordNumbers[spot->index],
                                        m_keyLength) >= 0) {
    return indexCorruption(m_store.path(), previous.page->offset, "sibling chain out of key order");
  }
  *spot = previous;
  *moved = true;
  return Status::success();
}

// Walks the rightmost path from root to leaf and models the tree as if every node were as full as
// a typical one. Typical means its left sibling, or itself without one. lastChildWeights[k] is the
// size of the rightmost child at depth k+1 relative to a typical child. lastShareStart is where
// the last entry's share starts, with the root's share being 1.
Status TagTree::readRightEdge(RightEdge* edge) {
  edge->depth = 0;
  edge->lastShareStart = 0;
  // Entries or children of the rightmost page and of a typical page at each
  // depth. An empty page (an empty root, or a leaf another writer left) counts
  // as holding one, so that no weight is 0; its share then holds no entry.
  std::uint32_t counts[kMaxTreeDepth];
  std::uint32_t typical[kMaxTreeDepth];
  CdxPage* page = nullptr;
  ENGINE_RETURN_IF_ERROR(loadRoot(&page));
  for (;;) {
    if (edge->depth >= kMaxTreeDepth) {
      return indexCorruption(m_store.path(), page->offset, "tree deeper than 64 levels");
    }
    // Only the root may be an empty interior page.
    if (page->count == 0 && !page->leaf && !page->root) {
      return indexCorruption(m_store.path(), page->offset, "empty interior node");
    }
    const int k = edge->depth++;
    const bool leaf = page->leaf;
    const std::uint32_t leftSibling = page->leftSibling;
    // The walk ends at a leaf, or at an empty root that has no last child.
    const std::uint32_t lastChild = leaf || page->count == 0 ? kNoPage : page->children[page->count - 1];
    edge->offsets[k] = page->offset;
    // Counted as at least 1, so a later division by a count never divides by zero.
    counts[k] = std::max<std::uint32_t>(page->count, 1);
    typical[k] = counts[k];
    if (leftSibling != kNoPage) {
      CdxPage* sibling = nullptr;
      ENGINE_RETURN_IF_ERROR(load(leftSibling, false, &sibling));
      if (sibling->leaf != leaf) {
        return indexCorruption(m_store.path(), leftSibling,
                               leaf ? "sibling of a leaf is not a leaf" : "sibling of an interior node is a leaf");
      }
      // An empty sibling gives no typical count, so the page's own count stays.
      if (sibling->count > 0) typical[k] = sibling->count;
    }
    if (lastChild == kNoPage) break;
    ENGINE_RETURN_IF_ERROR(load(lastChild, false, &page));
  }
  double weight = 1;  // the entries of the leaf at the bottom weigh 1 each
  for (int k = edge->depth - 1; k-- > 0;) {
    // The rightmost child at depth k+1 holds counts-1 typical children plus a partial last one.
    // Dividing by a typical count gives its size in typical children. Example: rightmost leaf of 2
    // with a left sibling of 4 gives 0.5.
    weight = (counts[k + 1] - 1 + weight) / typical[k + 1];
    edge->lastChildWeights[k] = weight;
  }
  double width = 1;
  for (int k = 0; k + 1 < edge->depth; ++k) {
    // Each page's earlier children weigh 1 and its last weighs lastChildWeights[k]. The last
    // child's share starts after counts-1 of them and narrows width by its weight over the total.
    // Example: root of 3 with last weight 0.5 gives total 2.5, start 0.8 and width 0.2.
    const double total = counts[k] - 1 + edge->lastChildWeights[k];
    edge->lastShareStart += width * (counts[k] - 1) / total;
    width *= edge->lastChildWeights[k] / total;
  }
  const std::uint32_t entries = counts[edge->depth - 1];
  // The leaf's entries weigh 1 each. Continuing the example, a leaf of 2 adds 0.2 * 1 / 2, so
  // lastShareStart is 0.9.
  edge->lastShareStart += width * (entries - 1) / entries;
  return Status::success();
}

// Only the page on the right edge at this depth uses the computed weight for its last child; every
// other child weighs 1. total is count - 1 + weight.
double TagTree::lastChildWeight(const RightEdge& edge, int depth, const CdxPage& page, double* total) {
  double weight = 1;
  if (!page.leaf && depth + 1 < edge.depth && edge.offsets[depth] == page.offset) {
    weight = edge.lastChildWeights[depth];
  }
  *total = page.count - 1 + weight;
  return weight;
}

// Descends toward (key, recordNumber), adding the share before the chosen child at each level and
// narrowing to that child's share. The result is scaled so the last entry maps to 1. In the
// example above, the last entry gives start 0.9 and fraction 1.
Status TagTree::fractionOf(const std::uint8_t* key, std::uint32_t recordNumber, bool backwards, double* fraction) {
  *fraction = 0;
  RightEdge edge;
  ENGINE_RETURN_IF_ERROR(readRightEdge(&edge));
  // A tree with no entry or a single one has no spread, and the fraction stays 0.
  if (edge.lastShareStart <= 0) return Status::success();
  double start = 0;
  double width = 1;
  CdxPage* page = nullptr;
  ENGINE_RETURN_IF_ERROR(loadRoot(&page));
  for (int depth = 0;; ++depth) {
    if (depth >= kMaxTreeDepth) return indexCorruption(m_store.path(), page->offset, "tree deeper than 64 levels");
    if (page->count == 0) {
      if (!page->leaf && !page->root) return indexCorruption(m_store.path(), page->offset, "empty interior node");
      break;
    }
    const std::uint32_t i = firstSatisfying(*page, KeyBound::EntryAtLeast, key, m_keyLength, recordNumber);
    if (i == page->count) {
      // Past every entry of this node, so at the end of its share.
      start += width;
      break;
    }
    double total = 0;
    const double lastWeight = lastChildWeight(edge, depth, *page, &total);
    start += width * i / total;
    if (page->leaf) break;
    // The chosen child's share is 1/total of the page's share, or weight/total for the last child
    // of a right-edge page.
    width *= (i + 1 == page->count ? lastWeight : 1) / total;
    ENGINE_RETURN_IF_ERROR(load(page->children[i], false, &page));
  }
  // Clamped at 1 because a key past the last entry would map beyond it.
  const double forwards = std::min(1.0, start / edge.lastShareStart);
  *fraction = backwards ? 1 - forwards : forwards;
  return Status::success();
}

// Inverse of fractionOf(): finds the entry whose share contains fraction * lastShareStart.
Status TagTree::entryAtFraction(double fraction, bool backwards, Spot* spot) {
  *spot = Spot{};
  // Values below or at 0, and NaN (which fails the comparison), become 0. Values above 1 become 1.
  fraction = fraction > 0 ? std::min(fraction, 1.0) : 0.0;
  if (backwards) fraction = 1 - fraction;
  // The ends exactly, whatever the rounding below would make of them.
  if (fraction <= 0) return first(spot);
  if (fraction >= 1) return last(spot);
  RightEdge edge;
  ENGINE_RETURN_IF_ERROR(readRightEdge(&edge));
  // x is the target's position within the current page's share, as a part of that share.
  double x = fraction * edge.lastShareStart;  // where in the current page's share, as a part of it
  CdxPage* page = nullptr;
  ENGINE_RETURN_IF_ERROR(loadRoot(&page));
  for (int depth = 0;; ++depth) {
    if (depth >= kMaxTreeDepth) return indexCorruption(m_store.path(), page->offset, "tree deeper than 64 levels");
    if (page->count == 0) {
      if (!page->leaf && !page->root) return indexCorruption(m_store.path(), page->offset, "empty interior node");
      if (page->root) return Status::success();
      // An empty leaf left in the tree (another writer's): its nearest entry.
      bool found = false;
      ENGINE_RETURN_IF_ERROR(skipEmptyForward(page, spot, &found));
      if (!found) ENGINE_RETURN_IF_ERROR(skipEmptyBackward(page, spot, &found));
      return Status::success();
    }
    double total = 0;
    const double lastWeight = lastChildWeight(edge, depth, *page, &total);
    // The position measured in the page's children or entries.
    const double scaled = x * total;
    if (page->leaf) {
      // Entry j's share starts at j / count of the leaf's; the nearest start
      // may be the end of the leaf's share, where the next entry starts. A
      // child chosen one too early above by rounding ends up here too.
      const double nearest = std::floor(scaled + 0.5);
      if (nearest < page->count) {
        *spot = Spot{page, nearest > 0 ? static_cast<std::uint32_t>(nearest) : 0};
        return Status::success();
      }
      *spot = Spot{page, page->count - 1};
      bool moved = false;
      return forward(spot, &moved);
    }
    // Children before the last weigh 1: child i's share starts at i.
    const double below = std::floor(scaled);
    // Clamped to the last child, so values past total still choose a child.
    const std::uint32_t i = below <= 0 ? 0 : static_cast<std::uint32_t>(std::min<double>(below, page->count - 1));
    // The remainder is rescaled to the child's own share. For the last child it is divided by that
    // child's weight. Example: x 0.9 with total 2.5 gives scaled 2.25, child 2, and x = 0.25 / 0.5
    // = 0.5.
    x = (scaled - i) / (i + 1 == page->count ? lastWeight : 1);
    ENGINE_RETURN_IF_ERROR(load(page->children[i], false, &page));
  }
}

Status TagTree::insert(const std::uint8_t* key, std::uint32_t recordNumber) {
  // A unique tag looks for the key with any record number: (key, 0) leads to
  // the first entry of that key if there is one.
  const std::uint32_t target = m_unique ? 0 : recordNumber;
  m_path.clear();
  CdxPage* page = nullptr;
  ENGINE_RETURN_IF_ERROR(loadRoot(&page));
  for (int depth = 0; !page->leaf; ++depth) {
    if (depth >= kMaxTreeDepth) return indexCorruption(m_store.path(), page->offset, "tree deeper than 64 levels");
    // An empty root interior page is turned into an empty leaf that takes the entry.
    if (page->count == 0) {
      if (!page->root) return indexCorruption(m_store.path(), page->offset, "empty interior node");
      page->makeEmptyLeaf();
      m_store.markDirty(page);
      break;
    }
    std::uint32_t i = page->lowerBound(key, target);
    // A key above every parent key goes into the last child; repair() then raises the parent's key
    // to it.
    if (i == page->count) i = page->count - 1;
    m_path.push_back(PathStep{page, i});
    ENGINE_RETURN_IF_ERROR(load(page->children[i], false, &page));
  }
  std::uint32_t position = page->lowerBound(key, target);
  if (position < page->count) {
    const bool sameKey = compareKeyBytes(page->keyAt(position), key, m_keyLength) == 0;
    // An entry already present, or any entry with the key in a unique tag, leaves the tree
    // untouched with success.
    if (sameKey && (m_unique || page->recordNumbers[position] == recordNumber)) return Status::success();
  }
  page->insertLeafEntry(position, key, recordNumber);
  m_store.markDirty(page);
  ++m_modifications;
  m_path.push_back(PathStep{page, position});
  // atEnd marks an append after the last entry of the whole tree. Splits then keep the old page
  // full instead of halving it.
  return repair(m_path.size() - 1, position + 1 == page->count && page->rightSibling == kNoPage);
}

// A missing entry gives NotFound. After removing, it walks up the recorded path, dropping emptied
// pages and updating parent keys.
Status TagTree::remove(const std::uint8_t* key, std::uint32_t recordNumber) {
  m_path.clear();
  CdxPage* page = nullptr;
  ENGINE_RETURN_IF_ERROR(loadRoot(&page));
  auto notFound = [&] {
    return Status::notFound(kErrIndex, "index " + m_store.path() + ": entry of record " +
                                           std::to_string(recordNumber) + " not found");
  };
  for (int depth = 0; !page->leaf; ++depth) {
    if (depth >= kMaxTreeDepth) return indexCorruption(m_store.path(), page->offset, "tree deeper than 64 levels");
    std::uint32_t i = page->lowerBound(key, recordNumber);
    // Beyond every parent key, the entry cannot be in the tree.
    if (i == page->count) return notFound();
    m_path.push_back(PathStep{page, i});
    ENGINE_RETURN_IF_ERROR(load(page->children[i], false, &page));
  }
  std::uint32_t position = page->lowerBound(key, recordNumber);
  if (position == page->count ||
      compareEntries(page->keyAt(position), page->recordNumbers[position], key, recordNumber, m_keyLength) != 0) {
    return notFound();
  }
  page->removeLeafEntry(position);
  m_store.markDirty(page);
  ++m_modifications;
  m_path.push_back(PathStep{page, position});

  std::size_t level = m_path.size() - 1;
  for (;;) {
    page = m_path[level].page;
    // An emptied non-root page leaves its sibling chain and its parent. The parent is examined
    // next, since it may have emptied too. An emptied root becomes an empty leaf instead.
    if (page->count == 0) {
      if (level == 0) {
        if (!page->leaf) {
          page->makeEmptyLeaf();
          m_store.markDirty(page);
        }
        return Status::success();
      }
      ENGINE_RETURN_IF_ERROR(unlinkFromLevel(page));
      // From here on, the page pointer must not be used.
      m_store.discard(page);  // page may be gone from here on
      CdxPage* parent = m_path[level - 1].page;
      parent->removeInteriorEntry(m_path[level - 1].index);
      m_store.markDirty(parent);
      --level;
      continue;
    }
    // Removing can lengthen the next key's stored bytes; rarely past the page.
    if (!page->fits()) return repair(level, false);
    // Parents are updated only while the child's last entry differs from its parent's key.
    if (level == 0 || !followChild(level)) return Status::success();
    --level;
  }
}

// Joins the page's left and right neighbours to each other, so the sibling chain skips it.
Status TagTree::unlinkFromLevel(CdxPage* page) {
  const std::uint32_t left = page->leftSibling;
  const std::uint32_t right = page->rightSibling;
  if (left != kNoPage) {
    CdxPage* neighbour = nullptr;
    ENGINE_RETURN_IF_ERROR(load(left, false, &neighbour));
    neighbour->rightSibling = right;
    m_store.markDirty(neighbour);
  }
  if (right != kNoPage) {
    CdxPage* neighbour = nullptr;
    ENGINE_RETURN_IF_ERROR(load(right, false, &neighbour));
    neighbour->leftSibling = left;
    m_store.markDirty(neighbour);
  }
  return Status::success();
}

// Copies the child's last entry into its parent entry and returns whether the parent changed. The
// child must hold entries.
bool TagTree::followChild(std::size_t level) {
  const CdxPage& child = *m_path[level].page;
  assert(level > 0 && child.count > 0);
  CdxPage* parent = m_path[level - 1].page;
  const std::uint32_t i = m_path[level - 1].index;
  if (compareEntries(parent->keyAt(i), parent->recordNumbers[i], child.lastKey(), child.lastRecordNumber(),
                     m_keyLength) == 0) {
    return false;
  }
  parent->setInteriorKey(i, child.lastKey(), child.lastRecordNumber());
  m_store.markDirty(parent);
  return true;
}

// Works from `level` upward. Pages that no longer fit share entries or split. Parent keys follow
// their children, new pages get parent entries, and the root grows when it splits.
Status TagTree::repair(std::size_t level, bool atEnd) {
  std::vector<CdxPage*> added;
  for (;;) {
    CdxPage* page = m_path[level].page;
    added.clear();
    if (!page->fits()) {
      // A leaf in the middle first tries to hand entries to a neighbour with
      // room (keeps leaves fuller than halves would); appends split.
      bool shared = false;
      if (page->leaf && level > 0 && !atEnd) ENGINE_RETURN_IF_ERROR(shareWithNeighbour(level, &shared));
      if (!shared) ENGINE_RETURN_IF_ERROR(split(page, atEnd, &added));
    }
    if (level == 0) {
      if (added.empty()) return Status::success();
      CdxPage* newRoot = nullptr;
      // The new root is put at the front of the path. The loop runs again at level 0 for the new
      // root, which then has nothing added and ends the repair.
      ENGINE_RETURN_IF_ERROR(growRoot(page, added, &newRoot));
      m_path.insert(m_path.begin(), PathStep{newRoot, 0});
      atEnd = false;
      continue;
    }
    // The parent follows whatever this page's last entry now is; above an
    // unchanged parent nothing changed.
    const bool followed = followChild(level);
    if (!followed && added.empty()) return Status::success();
    CdxPage* parent = m_path[level - 1].page;
    const std::uint32_t i = m_path[level - 1].index;
    if (!added.empty()) {
      for (std::size_t k = 0; k < added.size(); ++k) {
        CdxPage* p = added[k];
        // New pages follow the split page in order, so their entries go right after its entry at
        // i+1, i+2, and so on.
        parent->insertInteriorEntry(i + 1 + static_cast<std::uint32_t>(k), p->lastKey(), p->lastRecordNumber(),
                                    p->offset);
      }
      m_store.markDirty(parent);
    }
    // The append case carries upward only when the new entries ended up last in a parent with no
    // right sibling.
    atEnd = !added.empty() && i + added.size() + 1 == parent->count && parent->rightSibling == kNoPage;
    --level;
  }
}

// At an append that fits, it cuts off just the last entry, leaving the old page full. Otherwise it
// picks the single cut with the most even sizes where both sides fit. If no single cut fits, it
// packs entries greedily from the left into as many leaves as needed.
void TagTree::chooseLeafCuts(CdxPage& page, bool atEnd, std::vector<std::uint32_t>* cuts) {
  const std::uint32_t n = page.count;
  const LeafSizes sizes(page);
  if (atEnd && n >= 2 && sizes.head(n - 1) <= kPageSize && sizes.tail(n - 1) <= kPageSize) {
    cuts->push_back(n - 1);
    return;
  }
  std::uint32_t best = 0;
  std::size_t bestDifference = ~std::size_t{0};
  for (std::uint32_t s = 1; s < n; ++s) {
    std::size_t left = sizes.head(s);
    std::size_t right = sizes.tail(s);
    if (left > kPageSize || right > kPageSize) continue;
    if (difference(left, right) < bestDifference) {
      bestDifference = difference(left, right);
      best = s;
    }
  }
  if (best != 0) {
    cuts->push_back(best);
    return;
  }
  // No two pages hold it (long keys whose shared prefixes reach into padding):
  // fill pages from the left.
  std::uint32_t a = 0;
  while (a < n) {
    std::uint32_t b = a + 1;
    std::uint32_t largest = page.recordNumbers[a];
    while (b < n) {
      std::uint32_t wider = std::max(largest, page.recordNumbers[b]);
      // Entry b joins the current leaf only while the leaf still fits with b's record number
      // counted in the per-entry cost.
      if (sizes.segment(a, b + 1, wider) > kPageSize) break;
      largest = wider;
      ++b;
    }
    if (b < n) cuts->push_back(b);
    a = b;
  }
}

// Moves the page's first entries to its left neighbour, or its last entries to its right one,
// choosing the most even split where both fit. It succeeds only when that neighbour is really the
// page's adjacent sibling and currently fits.
Status TagTree::shareWithNeighbour(std::size_t level, bool* shared) {
  *shared = false;
  CdxPage* page = m_path[level].page;
  CdxPage* parent = m_path[level - 1].page;
  const std::uint32_t i = m_path[level - 1].index;
  const std::uint32_t n = page->count;
  if (n < 2) return Status::success();
  const LeafSizes sizes(*page);
  // Left neighbour: it takes entries [0, k) after its own.
  if (i > 0) {
    CdxPage* left = nullptr;
    ENGINE_RETURN_IF_ERROR(load(parent->children[i - 1], false, &left));
    if (left->leaf && left->offset == page->leftSibling && left->rightSibling == page->offset && left->fits()) {
      // The page's first entry, appended after the left page's last key, is stored relative to
      // that key.
      const std::uint32_t firstStored =
          storedKeyByteCount(left->count > 0 ? left->lastKey() : nullptr, page->keyAt(0), m_keyLength, m_padByte);
      std::uint32_t best = 0;
      std::size_t bestDifference = ~std::size_t{0};
      for (std::uint32_t k = 1; k < n; ++k) {
        // The left page keeps its own stored bytes and entries and gains k entries. Its per-entry
        // cost uses the larger of both pages' largest record numbers.
        const std::size_t leftSize =
            kLeafHeaderBytes + (left->count + k) * sizes.entryBytes(std::max(left->largestRecordNumber, sizes.prefixMax[k])) +
            left->storedKeyBytes + firstStored + (sizes.storedSum[k] - sizes.storedSum[1]);
        const std::size_t pageSize = sizes.tail(k);
        if (leftSize > kPageSize || pageSize > kPageSize) continue;
        if (difference(leftSize, pageSize) < bestDifference) {
          bestDifference = difference(leftSize, pageSize);
          best = k;
        }
      }
      if (best != 0) {
        page->moveHeadTo(best, *left);
        m_store.markDirty(left);
        m_store.markDirty(page);
        parent->setInteriorKey(i - 1, left->lastKey(), left->lastRecordNumber());
        m_store.markDirty(parent);
        *shared = true;
        return Status::success();
      }
    }
  }
  // Right neighbour: it takes entries [s, n) before its own.
  if (i + 1 < parent->count) {
    CdxPage* right = nullptr;
    ENGINE_RETURN_IF_ERROR(load(parent->children[i + 1], false, &right));
    if (right->leaf && right->offset == page->rightSibling && right->leftSibling == page->offset && right->fits() &&
        right->count > 0) {
      const std::uint32_t rightFull = m_keyLength - trailingPadCount(right->keyAt(0), m_keyLength, m_padByte);
      const std::uint32_t rightFirstStored = storedKeyByteCount(page->lastKey(), right->keyAt(0), m_keyLength, m_padByte);
      std::uint32_t best = 0;
      std::size_t bestDifference = ~std::size_t{0};
      for (std::uint32_t s = 1; s < n; ++s) {
        const std::size_t pageSize = sizes.head(s);
        // The right page gains n-s entries. Its old first key now follows the moved tail, so its
        // full bytes are swapped for bytes stored relative to the page's last key. The first moved
        // entry is stored in full.
        const std::size_t rightSize =
            kLeafHeaderBytes +
            (right->count + n - s) * sizes.entryBytes(std::max(right->largestRecordNumber, sizes.suffixMax[s])) +
            sizes.full[s] + (sizes.storedSum[n] - sizes.storedSum[s + 1]) + right->storedKeyBytes - rightFull +
            rightFirstStored;
        if (pageSize > kPageSize || rightSize > kPageSize) continue;
        if (difference(pageSize, rightSize) < bestDifference) {
          bestDifference = difference(pageSize, rightSize);
          best = s;
        }
      }
      if (best != 0) {
        page->moveTailToFront(best, *right);
        m_store.markDirty(right);
        m_store.markDirty(page);
        *shared = true;  // the parent's entry for this page follows in repair()
      }
    }
  }
  return Status::success();
}

// Cuts the page into pieces that get fresh pages and links them into the sibling chain after it.
// Interior pages split evenly by count. Example: 10 entries with capacity 6 give 2 pieces cut at
// 5.
Status TagTree::split(CdxPage* page, bool atEnd, std::vector<CdxPage*>* added) {
  std::vector<std::uint32_t> cuts;
  const std::uint32_t n = page->count;
  if (page->leaf) {
    chooseLeafCuts(*page, atEnd, &cuts);
  } else {
    const std::uint32_t capacity = interiorCapacity(m_keyLength);
    // Appending: the old interior page keeps n-1 children when they fit, and the new page gets
    // one.
    if (atEnd && n >= 2 && n - 1 <= capacity) {
      cuts.push_back(n - 1);
    } else {
      std::uint32_t pieces = std::max<std::uint32_t>(2, (n + capacity - 1) / capacity);
      for (std::uint32_t k = 1; k < pieces; ++k) cuts.push_back(k * n / pieces);
    }
  }
  assert(!cuts.empty());
  added->assign(cuts.size(), nullptr);
  // Taken from the last cut backwards, so each moveTailTo takes only the entries beyond its cut,
  // and added stays in left-to-right order.
  for (std::size_t k = cuts.size(); k-- > 0;) {
    Result<CdxPage*> fresh = m_store.allocate(page->leaf, m_keyLength, m_padByte);
    if (!fresh.ok()) return fresh.status();
    page->moveTailTo(cuts[k], **fresh);
    (*added)[k] = *fresh;
  }
  // The new pages go between the page and its old right sibling, and the sibling's left link is
  // pointed at the last new page.
  const std::uint32_t oldRight = page->rightSibling;
  CdxPage* previous = page;
  for (CdxPage* p : *added) {
    previous->rightSibling = p->offset;
    p->leftSibling = previous->offset;
    m_store.markDirty(p);
    previous = p;
  }
  previous->rightSibling = oldRight;
  m_store.markDirty(page);
  if (oldRight != kNoPage) {
    CdxPage* neighbour = nullptr;
    ENGINE_RETURN_IF_ERROR(load(oldRight, false, &neighbour));
    neighbour->leftSibling = previous->offset;
    m_store.markDirty(neighbour);
  }
  return Status::success();
}

// The new interior root holds the old root and each added page in order, each keyed by its last
// entry. m_rootChanged records that the root offset must be saved.
Status TagTree::growRoot(CdxPage* oldRoot, const std::vector<CdxPage*>& added, CdxPage** newRoot) {
  Result<CdxPage*> fresh = m_store.allocate(false, m_keyLength, m_padByte);
  if (!fresh.ok()) return fresh.status();
  CdxPage* root = *fresh;
  root->root = true;
  oldRoot->root = false;
  m_store.markDirty(oldRoot);
  root->insertInteriorEntry(0, oldRoot->lastKey(), oldRoot->lastRecordNumber(), oldRoot->offset);
  for (CdxPage* p : added) root->insertInteriorEntry(root->count, p->lastKey(), p->lastRecordNumber(), p->offset);
  m_store.markDirty(root);
  m_root = root->offset;
  m_rootChanged = true;
  *newRoot = root;
  return Status::success();
}

}  // namespace engine::cdx
