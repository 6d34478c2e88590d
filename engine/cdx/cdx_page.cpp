// cdx_page.cpp: edits of a decoded CDX node that keep the leaf size
// bookkeeping exact (see cdx_page.h). Inserting or removing entry i changes
// only the stored bytes of entries i and i+1, so each edit costs O(keyLength).
#include "cdx/cdx_page.h"

#include <algorithm>
#include <cassert>

namespace engine::cdx {

// Sums the bytes each entry would store, so the first entry counts its whole key minus trailing
// pad and each later one drops the prefix it shares with the one before. Setting sizesKnown lets
// the leaf edits adjust the totals instead of rescanning. An empty leaf gives zero for both
// totals.
void CdxPage::computeLeafSizes() {
  storedKeyBytes = 0;
  largestRecordNumber = 0;
  for (std::uint32_t i = 0; i < count; ++i) {
    storedKeyBytes += storedAt(i);
    largestRecordNumber = std::max(largestRecordNumber, recordNumbers[i]);
  }
  sizesKnown = true;
}

// Per-entry bytes come from writerLeafLayout, which may widen entries as largestRecordNumber
// grows. The result is only exact when sizesKnown holds, and this method does not check that.
std::size_t CdxPage::encodedLeafBytes() const {
  LeafLayout layout = writerLeafLayout(keyLength, largestRecordNumber);
  return kLeafHeaderBytes + static_cast<std::size_t>(count) * layout.entryBytes + storedKeyBytes;
}

// Interior entries have a fixed size, so a count limit is enough. A leaf may compute its sizes
// here first, which is why this is not const.
bool CdxPage::fits() {
  if (!leaf) return count <= interiorCapacity(keyLength);
  if (!sizesKnown) computeLeafSizes();
  return encodedLeafBytes() <= kPageSize;
}

void CdxPage::insertLeafEntry(std::uint32_t position, const std::uint8_t* key, std::uint32_t recordNumber) {
  assert(leaf && position <= count);
  if (!sizesKnown) computeLeafSizes();
  // Only the entry now at position changes its stored bytes, because its predecessor becomes the
  // new key. Example with key length 3 and pad blank: "AB ","AC " store 2+1=3; inserting "AA " at
  // 0 gives before=2, after=2+1=3, and the total becomes 4.
  std::uint32_t before = position < count ? storedAt(position) : 0;
  const std::size_t kl = keyLength;
  keys.resize(keys.size() + kl);
  // Taken after the resize, because the resize may reallocate. memmove is used because the shifted
  // range overlaps itself.
  std::uint8_t* at = keys.data() + position * kl;
  std::memmove(at + kl, at, (count - position) * kl);
  std::memcpy(at, key, kl);
  recordNumbers.insert(recordNumbers.begin() + position, recordNumber);
  ++count;
  std::uint32_t after = storedAt(position) + (position + 1 < count ? storedAt(position + 1) : 0);
  storedKeyBytes = storedKeyBytes - before + after;
  // An insert can only raise the maximum, so no rescan is needed.
  largestRecordNumber = std::max(largestRecordNumber, recordNumber);
}

void CdxPage::removeLeafEntry(std::uint32_t position) {
  assert(leaf && position < count);
  if (!sizesKnown) computeLeafSizes();
  // The removed entry and its follower lose their current stored bytes. After the removal the
  // follower sits at position and is measured against entry position-1. Example: "AA ","AB ","AC "
  // (2+1+1); removing 1 gives before=2, after=1, and the total becomes 3.
  std::uint32_t before = storedAt(position) + (position + 1 < count ? storedAt(position + 1) : 0);
  // Read before the erase, for the maximum check below.
  std::uint32_t removedRecord = recordNumbers[position];
  const std::size_t kl = keyLength;
  std::uint8_t* at = keys.data() + position * kl;
  std::memmove(at, at + kl, (count - position - 1) * kl);
  keys.resize(keys.size() - kl);
  recordNumbers.erase(recordNumbers.begin() + position);
  --count;
  std::uint32_t after = position < count ? storedAt(position) : 0;
  storedKeyBytes = storedKeyBytes - before + after;
  // Only losing the maximum forces a scan of the remaining record numbers. An empty leaf ends at
  // 0.
  if (removedRecord == largestRecordNumber) {
    largestRecordNumber = 0;
    for (std::uint32_t r : recordNumbers) largestRecordNumber = std::max(largestRecordNumber, r);
  }
}

// No size bookkeeping is kept for interior nodes, since fits() uses only the count. The keys,
// recordNumbers and children arrays stay parallel.
void CdxPage::insertInteriorEntry(std::uint32_t position, const std::uint8_t* key, std::uint32_t recordNumber,
                                  std::uint32_t child) {
  assert(!leaf && position <= count);
  const std::size_t kl = keyLength;
  keys.resize(keys.size() + kl);
  std::uint8_t* at = keys.data() + position * kl;
  std::memmove(at + kl, at, (count - position) * kl);
  std::memcpy(at, key, kl);
  recordNumbers.insert(recordNumbers.begin() + position, recordNumber);
  children.insert(children.begin() + position, child);
  ++count;
}

void CdxPage::removeInteriorEntry(std::uint32_t position) {
  assert(!leaf && position < count);
  const std::size_t kl = keyLength;
  std::uint8_t* at = keys.data() + position * kl;
  std::memmove(at, at + kl, (count - position - 1) * kl);
  keys.resize(keys.size() - kl);
  recordNumbers.erase(recordNumbers.begin() + position);
  children.erase(children.begin() + position);
  --count;
}

void CdxPage::setInteriorKey(std::uint32_t position, const std::uint8_t* key, std::uint32_t recordNumber) {
  assert(!leaf && position < count);
  // memmove tolerates a key that points into this page's own key array.
  std::memmove(keyAt(position), key, keyLength);
  recordNumbers[position] = recordNumber;
}

// Copies happen before the truncation, because the source iterators point into this page. Leaf
// sizes are recomputed in full on both pages, since boundary entries gain new predecessors and
// either maximum may drop. The byte slices use this page's keyLength.
void CdxPage::moveTailTo(std::uint32_t from, CdxPage& destination) {
  assert(from <= count && destination.leaf == leaf);
  const std::size_t kl = keyLength;
  destination.keys.insert(destination.keys.end(), keys.begin() + from * kl, keys.end());
  destination.recordNumbers.insert(destination.recordNumbers.end(), recordNumbers.begin() + from,
                                   recordNumbers.end());
  if (!leaf) destination.children.insert(destination.children.end(), children.begin() + from, children.end());
  destination.count += count - from;
  keys.resize(from * kl);
  recordNumbers.resize(from);
  if (!leaf) children.resize(from);
  count = from;
  if (leaf) {
    computeLeafSizes();
    destination.computeLeafSizes();
  }
}

// n = 0 moves nothing, but leaf sizes are still recomputed.
void CdxPage::moveHeadTo(std::uint32_t n, CdxPage& left) {
  assert(n <= count && left.leaf == leaf);
  const std::size_t kl = keyLength;
  left.keys.insert(left.keys.end(), keys.begin(), keys.begin() + n * kl);
  left.recordNumbers.insert(left.recordNumbers.end(), recordNumbers.begin(), recordNumbers.begin() + n);
  if (!leaf) left.children.insert(left.children.end(), children.begin(), children.begin() + n);
  left.count += n;
  keys.erase(keys.begin(), keys.begin() + n * kl);
  recordNumbers.erase(recordNumbers.begin(), recordNumbers.begin() + n);
  if (!leaf) children.erase(children.begin(), children.begin() + n);
  count -= n;
  if (leaf) {
    computeLeafSizes();
    left.computeLeafSizes();
  }
}

void CdxPage::moveTailToFront(std::uint32_t from, CdxPage& right) {
  assert(from <= count && right.leaf == leaf);
  const std::size_t kl = keyLength;
  // The moved block keeps its order ahead of right's existing entries.
  right.keys.insert(right.keys.begin(), keys.begin() + from * kl, keys.end());
  right.recordNumbers.insert(right.recordNumbers.begin(), recordNumbers.begin() + from, recordNumbers.end());
  if (!leaf) right.children.insert(right.children.begin(), children.begin() + from, children.end());
  right.count += count - from;
  keys.resize(from * kl);
  recordNumbers.resize(from);
  if (!leaf) children.resize(from);
  count = from;
  if (leaf) {
    computeLeafSizes();
    right.computeLeafSizes();
  }
}

// Recomputing on the now-empty arrays leaves zero sizes with sizesKnown set. The offset, key
// length and sibling links are kept.
void CdxPage::makeEmptyLeaf() {
  leaf = true;
  count = 0;
  keys.clear();
  recordNumbers.clear();
  children.clear();
  computeLeafSizes();
}

// references and pool are left alone. clear() keeps the vectors' capacity for the next use.
void CdxPage::resetForReuse() {
  offset = 0;
  keyLength = 0;
  padByte = kCharacterPad;
  leaf = true;
  root = false;
  dirty = false;
  leftSibling = rightSibling = kNoPage;
  count = 0;
  keys.clear();
  recordNumbers.clear();
  children.clear();
  sizesKnown = false;
  storedKeyBytes = 0;
  largestRecordNumber = 0;
  chargedBytes = 0;
  cached = false;
  heat = 0;
  chargedAsInterior = false;
  rawCopyValid = false;
}

// Binary search over entries ordered by (key, record number); entries below lo compare less.
// Example: (A,3),(A,7),(B,1) searched for (A,5) returns 1. An empty page returns 0.
std::uint32_t CdxPage::lowerBound(const std::uint8_t* key, std::uint32_t recordNumber) const {
  std::uint32_t lo = 0;
  std::uint32_t hi = count;
  while (lo < hi) {
    std::uint32_t mid = (lo + hi) / 2;
    if (compareEntries(keyAt(mid), recordNumbers[mid], key, recordNumber, keyLength) < 0) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  return lo;
}

}  // namespace engine::cdx
