// tree_builder.cpp: see tree_builder.h. Each page is encoded once, when the
// next page of its level is known (its right sibling), and written through
// the PageWriter's batch buffer.
#include "cdx/tree_builder.h"

#include <algorithm>
#include <cassert>

#include "cdx/page_codec.h"

namespace engine::cdx {

namespace {

// Pages gathered before one write: 64 KiB, that is 128 pages of 512 bytes.
constexpr std::size_t kBatchBytes = 64 * 1024;
// Parent entries of one level kept in memory before they go to a scratch file.
constexpr std::size_t kSpoolMemoryBytes = 1u << 20;

}  // namespace

PageWriter::PageWriter(io::File* file, std::uint32_t firstOffset)
    : m_file(file), m_next(firstOffset), m_bufferStart(firstOffset) {
  // Only file mode reserves the batch. In memory the buffer keeps every page, since put() flushes
  // only when a file is set.
  if (m_file != nullptr) m_buffer.reserve(kBatchBytes);
}

Result<std::uint32_t> PageWriter::reserve() {
  // m_next is 64 bits wide, so the sum cannot wrap. A page whose end would pass kNoPage is
  // refused, so no offset handed out ever equals kNoPage.
  if (m_next + kPageSize > kNoPage) return Status::invalid(kErrIndex, "index cannot grow beyond 4 GB");
  std::uint32_t offset = static_cast<std::uint32_t>(m_next);
  m_next += kPageSize;
  return offset;
}

Status PageWriter::put(std::uint32_t offset, const std::uint8_t* page) {
  // The buffer is written as one run from m_bufferStart, so a page put out of reservation order
  // would land at another page's offset. closeLeaf and buildLevel reserve the right sibling before
  // putting the current page, which was reserved earlier, so the order holds.
  assert(offset == m_bufferStart + m_buffer.size());
  (void)offset;
  m_buffer.insert(m_buffer.end(), page, page + kPageSize);
  if (m_file != nullptr && m_buffer.size() >= kBatchBytes) return finish();
  return Status::success();
}

Status PageWriter::finish() {
  // Without a file nothing is written, and memory() keeps every page.
  if (m_file == nullptr || m_buffer.empty()) return Status::success();
  ENGINE_RETURN_IF_ERROR(m_file->writeAt(m_bufferStart, m_buffer.data(), m_buffer.size()));
  m_bufferStart += m_buffer.size();
  m_buffer.clear();
  return Status::success();
}

TreeBuilder::TreeBuilder(PageWriter& writer, std::string besidePath, std::uint16_t keyLength, std::uint8_t padByte,
                         bool unique)
    : m_writer(writer),
      m_besidePath(std::move(besidePath)),
      m_keyLength(keyLength),
      m_padByte(padByte),
      m_unique(unique),
      m_previousKey(keyLength),
      m_scratchRecord(keyLength + 8u) {
  m_leaf.keyLength = keyLength;
  m_leaf.padByte = padByte;
  m_leaf.leaf = true;
  m_leaf.computeLeafSizes();
  // One record per non-empty leaf, keyLength + 8 bytes each: the input of the first interior
  // level.
  m_parents = std::make_unique<RecordSpool>(m_besidePath, keyLength + 8u, kSpoolMemoryBytes);
}

Status TreeBuilder::startLeaf() {
  Result<std::uint32_t> offset = m_writer.reserve();
  if (!offset.ok()) return offset.status();
  m_leaf.offset = *offset;
  m_leafOpen = true;
  return Status::success();
}

Status TreeBuilder::emitParent(RecordSpool& spool, const CdxPage& page) {
  std::uint8_t* record = m_scratchRecord.data();
  // Layout that buildLevel reads back: the key, then the record number at keyLength and the child
  // offset at keyLength + 4, both big-endian.
  std::memcpy(record, page.lastKey(), m_keyLength);
  storeBe32(record + m_keyLength, page.lastRecordNumber());
  storeBe32(record + m_keyLength + 4, page.offset);
  return spool.append(record);
}

Status TreeBuilder::closeLeaf(bool lastOfLevel) {
  std::uint32_t right = kNoPage;
  // The right sibling is reserved now so this leaf can link to it. The next entries then fill that
  // page, since m_leaf.offset moves there and m_leafOpen stays true.
  if (!lastOfLevel) {
    Result<std::uint32_t> next = m_writer.reserve();
    if (!next.ok()) return next.status();
    right = *next;
  }
  m_leaf.leftSibling = m_lastLeaf;
  m_leaf.rightSibling = right;
  // A leaf is the root only when it is both the first and the last leaf, so the whole tree is one
  // page.
  m_leaf.root = lastOfLevel && m_leafPages == 0;
  // Leaves are filled only while they encode within the page.
  const bool encoded = encodePage(m_leaf, m_encoded);
  assert(encoded);
  (void)encoded;
  ENGINE_RETURN_IF_ERROR(m_writer.put(m_leaf.offset, m_encoded));
  // Only the single leaf of a tree with no entries can be empty, because add() closes a leaf only
  // just before appending to the next.
  if (m_leaf.count > 0) ENGINE_RETURN_IF_ERROR(emitParent(*m_parents, m_leaf));
  m_lastLeaf = m_leaf.offset;
  ++m_leafPages;
  m_leaf.count = 0;
  m_leaf.keys.clear();
  m_leaf.recordNumbers.clear();
  m_leaf.computeLeafSizes();
  m_leaf.offset = right;
  return Status::success();
}

Status TreeBuilder::add(const std::uint8_t* key, std::uint32_t recordNumber) {
  if (m_havePrevious) {
    const int keyOrder = compareKeyBytes(m_previousKey.data(), key, m_keyLength);
    // After ("B", 7), both ("A", 9) and ("B", 3) fail. ("B", 7) again, or ("B", 8) in a unique
    // tag, returns before m_previousRecord changes, so the first record of the key stays the
    // bound.
    if (keyOrder > 0 || (keyOrder == 0 && m_previousRecord > recordNumber)) {
      return Status::invalid(kErrIndex, "index " + m_besidePath + ": rebuild entries out of order");
    }
    // Equal entries repeat; in a unique tag the first record of a key wins.
    if (keyOrder == 0 && (m_unique || m_previousRecord == recordNumber)) return Status::success();
  }
  std::memcpy(m_previousKey.data(), key, m_keyLength);
  m_previousRecord = recordNumber;
  m_havePrevious = true;
  if (!m_leafOpen) ENGINE_RETURN_IF_ERROR(startLeaf());
  // Bytes this key adds to the key area, measured against the leaf's last key (none in a fresh
  // leaf).
  std::uint32_t stored = storedKeyByteCount(m_leaf.count > 0 ? m_leaf.lastKey() : nullptr, key, m_keyLength, m_padByte);
  if (m_leaf.count > 0) {
    // All entries share one width set by the largest record number, so a larger record can widen
    // every entry. The size counts count + 1 entries at that width plus every key byte.
    std::uint32_t largest = std::max(m_leaf.largestRecordNumber, recordNumber);
    std::size_t size = kLeafHeaderBytes +
                       static_cast<std::size_t>(m_leaf.count + 1) * writerLeafLayout(m_keyLength, largest).entryBytes +
                       m_leaf.storedKeyBytes + stored;
    if (size > kPageSize) {
      ENGINE_RETURN_IF_ERROR(closeLeaf(false));
      // The key opens the new leaf, so its bytes are counted again with no previous key.
      stored = storedKeyByteCount(nullptr, key, m_keyLength, m_padByte);
    }
  }
  m_leaf.appendLeafEntry(key, recordNumber, stored);
  ++m_entries;
  return Status::success();
}

Status TreeBuilder::buildLevel(RecordSpool& below, RecordSpool* above, std::uint64_t* pages,
                               std::uint32_t* lastOffset) {
  const std::uint32_t capacity = interiorCapacity(m_keyLength);
  // Ceiling division: with capacity C, 2C + 1 records need 3 pages. Exactly one page makes this
  // level the root.
  const std::uint64_t pagesNeeded = (below.count() + capacity - 1) / capacity;
  CdxPage page;
  page.keyLength = m_keyLength;
  page.padByte = m_padByte;
  page.leaf = false;
  page.root = pagesNeeded == 1;
  Result<std::uint32_t> first = m_writer.reserve();
  if (!first.ok()) return first.status();
  page.offset = *first;
  *pages = 0;
  for (;;) {
    const std::uint8_t* record = nullptr;
    bool end = false;
    ENGINE_RETURN_IF_ERROR(below.next(&record, &end));
    // A page is written when input ends or when a record arrives for a full page. That record then
    // opens the next page.
    if (end || page.count == capacity) {
      std::uint32_t right = kNoPage;
      if (!end) {
        Result<std::uint32_t> next = m_writer.reserve();
        if (!next.ok()) return next.status();
        right = *next;
      }
      page.rightSibling = right;
      const bool encoded = encodePage(page, m_encoded);
      assert(encoded);
      (void)encoded;
      ENGINE_RETURN_IF_ERROR(m_writer.put(page.offset, m_encoded));
      ENGINE_RETURN_IF_ERROR(emitParent(*above, page));
      ++*pages;
      *lastOffset = page.offset;
      if (end) return Status::success();
      page.leftSibling = page.offset;
      page.offset = right;
      page.count = 0;
      page.keys.clear();
      page.recordNumbers.clear();
      page.children.clear();
    }
    page.insertInteriorEntry(page.count, record, loadBe32(record + m_keyLength), loadBe32(record + m_keyLength + 4));
  }
}

Result<std::uint32_t> TreeBuilder::finish() {
  if (!m_leafOpen) ENGINE_RETURN_IF_ERROR(startLeaf());
  std::uint32_t onlyLeaf = m_leaf.offset;
  ENGINE_RETURN_IF_ERROR(closeLeaf(true));
  // One leaf is the whole tree and its root, so no interior level is built.
  if (m_leafPages == 1) return onlyLeaf;
  std::unique_ptr<RecordSpool> below = std::move(m_parents);
  // Each pass reads the spool of the level below and fills a new one. The first level that fits in
  // one page holds the root.
  for (int level = 1; level < kMaxTreeDepth; ++level) {
    auto above = std::make_unique<RecordSpool>(m_besidePath, m_keyLength + 8u, kSpoolMemoryBytes);
    std::uint64_t pages = 0;
    std::uint32_t lastOffset = kNoPage;
    ENGINE_RETURN_IF_ERROR(buildLevel(*below, above.get(), &pages, &lastOffset));
    if (pages == 1) return lastOffset;
    below = std::move(above);
  }
  return Status::invalid(kErrIndex, "index " + m_besidePath + ": tree would exceed 64 levels");
}

}  // namespace engine::cdx
