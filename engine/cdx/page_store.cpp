// page_store.cpp: see page_store.h. Writes are sorted by offset so that
// pages allocated one after the other (appends, splits) go out in few large
// writes; each tier evicts an eighth of its bound at a time for the same
// reason.
#include "cdx/page_store.h"

#include <algorithm>

#include "cdx/page_codec.h"
#include "cdx/write_steps.h"

namespace engine::cdx {

namespace {

// Read-ahead for cursor walks: the window starts a little before the page
// asked for, because pages of a level usually follow one another in the file.
constexpr std::size_t kWindowBytes = 64 * 1024;
constexpr std::size_t kWindowLead = 8 * 1024;
// Largest single write when writing runs of adjacent pages.
constexpr std::size_t kWriteRunBytes = 64 * 1024;
// The unit in which memory comes to the processor (x86-64, ARMv8).
constexpr std::uint32_t kCacheLineBytes = 64;

}  // namespace

PageStore::PageStore(std::size_t cacheBytes) : m_cacheBytes(cacheBytes), m_pool(PagePool::create()) {}

PageStore::~PageStore() {
  m_cache.clear();
  m_pool->close();
}

void PageStore::attach(io::File* file, const std::string& path, std::uint64_t fileEnd) {
  m_file = file;
  m_path = path;
  m_fileEnd = fileEnd;
  m_windowBytes = 0;
}

Status PageStore::readRaw(std::uint32_t offset, bool sequential, const std::uint8_t** raw) {
  if (m_windowBytes != 0 && offset >= m_windowOffset && offset + kPageSize <= m_windowOffset + m_windowBytes) {
    *raw = m_window.data() + (offset - m_windowOffset);
    return Status::success();
  }
  std::size_t got = 0;
  if (sequential) {
    m_window.resize(kWindowBytes);
    std::uint64_t start = offset > kWindowLead ? offset - kWindowLead : 0;
    std::uint64_t end = std::min<std::uint64_t>(start + kWindowBytes, m_fileEnd);
    m_windowBytes = 0;
    ENGINE_RETURN_IF_ERROR(m_file->readAt(start, m_window.data(), end - start, &got));
    m_windowOffset = start;
    m_windowBytes = got;
    if (offset + kPageSize <= start + got) {
      *raw = m_window.data() + (offset - start);
      return Status::success();
    }
  } else {
    ENGINE_RETURN_IF_ERROR(m_file->readAt(offset, m_single, kPageSize, &got));
    if (got == kPageSize) {
      *raw = m_single;
      return Status::success();
    }
  }
  return indexCorruption(m_path, offset, "page lies beyond the end of the file");
}

Status PageStore::findDecoded(std::uint32_t offset, std::uint16_t keyLength, std::uint8_t padByte, CdxPage** page) {
  *page = nullptr;
  if (!isPageAligned(offset) || offset < kHeaderBytes || static_cast<std::uint64_t>(offset) + kPageSize > m_fileEnd) {
    return indexCorruption(m_path, offset, "page pointer outside the file or not a multiple of 512");
  }
  if (CdxPage* cached = m_cache.find(offset)) {
    if (cached->keyLength != keyLength || cached->padByte != padByte) {
      return indexCorruption(m_path, offset, "page belongs to two tags");
    }
    *page = cached;
  }
  return Status::success();
}

Status PageStore::peekLeaf(std::uint32_t offset, std::uint16_t keyLength, std::uint8_t padByte, CdxPage** page,
                           const std::uint8_t** leafImage) {
  *leafImage = nullptr;
  ENGINE_RETURN_IF_ERROR(findDecoded(offset, keyLength, padByte, page));
  if (*page != nullptr) return Status::success();
  bool dirtyImage = false;
  const std::uint8_t* image = m_raw.find(offset, &dirtyImage);
  if (image == nullptr) {
    ENGINE_RETURN_IF_ERROR(readRaw(offset, false, &image));
    m_raw.put(offset, image, false);
  }
  // A search reads a leaf's entries from the front of the image and their key
  // bytes from its back: every line of it is asked for at once rather than
  // one after the other.
  for (std::uint32_t line = 0; line < kPageSize; line += kCacheLineBytes) __builtin_prefetch(image + line);
  if ((loadLe16(image + kNodeAttributes) & kAttributeLeaf) != 0) *leafImage = image;
  return Status::success();
}

Status PageStore::load(std::uint32_t offset, std::uint16_t keyLength, std::uint8_t padByte, bool sequential,
                       CdxPage** page) {
  ENGINE_RETURN_IF_ERROR(findDecoded(offset, keyLength, padByte, page));
  if (*page != nullptr) return Status::success();
  bool dirtyImage = false;
  const std::uint8_t* image = m_raw.find(offset, &dirtyImage);
  const bool fromRaw = image != nullptr;
  if (!fromRaw) ENGINE_RETURN_IF_ERROR(readRaw(offset, sequential, &image));
  PageRef decoded(m_pool->acquire((loadLe16(image + kNodeAttributes) & kAttributeLeaf) != 0));
  ENGINE_RETURN_IF_ERROR(decodePage(image, offset, keyLength, padByte, m_path, decoded.get()));
  CdxPage* p = decoded.get();
  if (!fromRaw) {
    m_raw.put(offset, image, false);
    p->rawCopyValid = true;
  } else if (dirtyImage) {
    // The decoded page now carries the change the image held.
    m_raw.erase(offset);
    p->dirty = true;
    ++m_dirtyCount;
    m_dirtyOffsets.push_back(offset);
  } else {
    p->rawCopyValid = true;
  }
  m_cache.insert(p);
  *page = p;
  return Status::success();
}

Result<CdxPage*> PageStore::allocate(bool leaf, std::uint16_t keyLength, std::uint8_t padByte) {
  if (m_fileEnd + kPageSize > kNoPage) {
    return Status::invalid(kErrIndex, "index " + m_path + " cannot grow beyond 4 GB");
  }
  PageRef fresh(m_pool->acquire(leaf));
  CdxPage* page = fresh.get();
  page->offset = static_cast<std::uint32_t>(m_fileEnd);
  page->keyLength = keyLength;
  page->padByte = padByte;
  page->leaf = leaf;
  page->computeLeafSizes();
  m_fileEnd += kPageSize;
  // A page of a file that shrank under us (another user) may still be imaged.
  m_raw.erase(page->offset);
  m_cache.insert(page);
  markDirty(page);
  return page;
}

void PageStore::markDirty(CdxPage* page) {
  if (!page->dirty) {
    page->dirty = true;
    ++m_dirtyCount;
    m_dirtyOffsets.push_back(page->offset);
  }
  if (page->rawCopyValid) {
    m_raw.erase(page->offset);
    page->rawCopyValid = false;
  }
  if (page->cached) m_cache.recharge(page);
}

void PageStore::discard(CdxPage* page) {
  if (page->dirty) {
    page->dirty = false;
    --m_dirtyCount;
  }
  page->rawCopyValid = false;
  m_raw.erase(page->offset);
  m_cache.erase(page->offset);  // may recycle the page
}

Status PageStore::writeRuns(std::vector<PendingWrite>& writes, Status* damaged) {
  std::sort(writes.begin(), writes.end(),
            [](const PendingWrite& a, const PendingWrite& b) { return a.offset < b.offset; });
  m_windowBytes = 0;
  m_writeBuffer.resize(kWriteRunBytes);
  std::size_t i = 0;
  while (i < writes.size()) {
    std::size_t j = i;
    std::size_t bytes = 0;
    bool skip = false;
    while (j < writes.size() && bytes < kWriteRunBytes &&
           (j == i || writes[j].offset == writes[j - 1].offset + kPageSize)) {
      if (writes[j].page != nullptr) {
        if (!encodePage(*writes[j].page, m_writeBuffer.data() + bytes)) {
          // Only a page of a damaged file gets here: its change is dropped.
          if (damaged->ok()) *damaged = indexCorruption(m_path, writes[j].offset, "page content no longer fits a page");
          skip = true;
          break;
        }
      } else {
        std::memcpy(m_writeBuffer.data() + bytes, writes[j].image, kPageSize);
      }
      bytes += kPageSize;
      ++j;
    }
    if (bytes > 0) {
      if (!m_wrote && m_beforeFirstWrite) ENGINE_RETURN_IF_ERROR(m_beforeFirstWrite());
      ENGINE_RETURN_IF_ERROR(m_file->writeAt(writes[i].offset, m_writeBuffer.data(), bytes));
      m_wrote = true;
      reportWriteStep(WriteStep::PagesWritten);
    }
    i = skip ? j + 1 : j;
  }
  return Status::success();
}

Status PageStore::writeDirty() {
  std::vector<PendingWrite> writes;
  std::sort(m_dirtyOffsets.begin(), m_dirtyOffsets.end());
  m_dirtyOffsets.erase(std::unique(m_dirtyOffsets.begin(), m_dirtyOffsets.end()), m_dirtyOffsets.end());
  for (std::uint32_t offset : m_dirtyOffsets) {
    CdxPage* page = m_cache.peek(offset);
    if (page != nullptr && page->dirty) writes.push_back(PendingWrite{offset, page, nullptr});
  }
  std::vector<std::uint32_t> rawDirty;
  m_raw.collectDirty(&rawDirty);
  for (std::uint32_t offset : rawDirty) writes.push_back(PendingWrite{offset, nullptr, m_raw.image(offset)});
  if (writes.empty()) {
    m_dirtyOffsets.clear();
    return Status::success();
  }
  Status damaged;
  ENGINE_RETURN_IF_ERROR(writeRuns(writes, &damaged));
  for (const PendingWrite& w : writes) {
    if (w.page != nullptr) {
      w.page->dirty = false;
      --m_dirtyCount;
    } else {
      m_raw.markClean(w.offset);
    }
  }
  m_dirtyOffsets.clear();
  return damaged;
}

std::size_t PageStore::decodedLimit() const {
  const std::size_t total = m_cacheBytes;
  // Small bounds give the decoded tier half, so a few leaves fit beside the interior pages.
  const std::size_t floor = std::max(total / 8, std::min<std::size_t>(total / 2, 128 * 1024));
  return std::max(floor, std::min(m_cache.interiorCharged() + total / 16, total / 2));
}

Status PageStore::demote(std::size_t limit) {
  std::vector<PageRef> victims;
  m_cache.evictDownTo(limit - limit / 8, m_cacheBytes / 2 - m_cacheBytes / 16, &victims);
  std::uint8_t image[kPageSize];
  Status result;
  for (PageRef& v : victims) {
    if (!v->dirty) continue;
    v->dirty = false;
    --m_dirtyCount;
    if (encodePage(*v.get(), image)) {
      m_raw.put(v->offset, image, true);
    } else if (result.ok()) {
      // Only a page of a damaged file gets here; its change is lost.
      result = indexCorruption(m_path, v->offset, "page content no longer fits a page");
    }
  }
  // Offsets of demoted pages linger in m_dirtyOffsets; drop them when the
  // list grows well beyond the number of dirty pages.
  if (m_dirtyOffsets.size() > 4 * m_dirtyCount + 4096) {
    std::vector<std::uint32_t> kept;
    for (std::uint32_t offset : m_dirtyOffsets) {
      CdxPage* page = m_cache.peek(offset);
      if (page != nullptr && page->dirty) kept.push_back(offset);
    }
    std::sort(kept.begin(), kept.end());
    kept.erase(std::unique(kept.begin(), kept.end()), kept.end());
    m_dirtyOffsets.swap(kept);
  }
  return result;
}

Status PageStore::evictRaw(std::size_t target) {
  std::vector<std::uint32_t> offsets;
  std::vector<std::uint8_t> images;
  m_raw.evictDownTo(target, &offsets, &images);
  if (offsets.empty()) return Status::success();
  std::vector<PendingWrite> writes;
  for (std::size_t i = 0; i < offsets.size(); ++i) {
    writes.push_back(PendingWrite{offsets[i], nullptr, images.data() + i * kPageSize});
  }
  Status damaged;
  Status st = writeRuns(writes, &damaged);
  if (!st.ok()) {
    // Keep what could not be written: it is the only copy of those changes.
    for (const PendingWrite& w : writes) m_raw.put(w.offset, w.image, true);
  }
  return st;
}

Status PageStore::trim() {
  const std::size_t limit = decodedLimit();
  if (m_cache.charged() > limit) ENGINE_RETURN_IF_ERROR(demote(limit));
  const std::size_t rawLimit = m_cacheBytes > m_cache.charged() ? m_cacheBytes - m_cache.charged() : 0;
  if (m_raw.charged() > rawLimit) ENGINE_RETURN_IF_ERROR(evictRaw(rawLimit - rawLimit / 8));
  return Status::success();
}

void PageStore::dropAll(bool releaseMemory) {
  m_cache.clear();
  m_raw.clear(releaseMemory);
  m_dirtyOffsets.clear();
  m_dirtyCount = 0;
  m_windowBytes = 0;
  ++m_epoch;
}

}  // namespace engine::cdx
