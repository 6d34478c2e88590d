// page_store.h: the pages of one open index file: loading (validated and
// decoded), allocation of new pages at the end of the file, dirty tracking
// and write-back, over a two-tier cache within OpenOptions::cacheBytes:
//  - decoded pages (PageCache): the working set that searches, cursors and
//    changes use directly. It gets an eighth of the bound, or more when the
//    interior pages need it (they stay decoded while they take less than
//    7/16 of the bound), at most half;
//  - raw 512-byte images (RawPageCache, the rest): pages leaving the decoded
//    tier keep their encoding here, changed ones as dirty images, so that
//    most of a large tree stays in memory at a third of its decoded size.
// Invariants:
//  - the newest version of a page is its decoded page if there is one, else
//    its raw image if there is one, else the file; a dirty decoded page has
//    no raw image, and a clean one with rawCopyValid has either an identical
//    image or none (evicted since);
//  - a page pointer is accepted only when it is a multiple of 512, lies after
//    the file header and ends within fileEnd(); anything else is Corruption;
//  - pages leave the caches only in trim() and dropAll(), between
//    operations, never while an operation holds raw pointers to them (and
//    in discard(), for the one page the tree gives up);
//  - epoch() changes whenever every cached page is dropped;
//  - no page is written before the before-first-write callback (when one is
//    set) has succeeded since the last clearWroteMark(): the index writes
//    its change mark there.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "cdx/cdx_page.h"
#include "cdx/page_cache.h"
#include "cdx/page_pool.h"
#include "cdx/raw_page_cache.h"
#include "io/file.h"

namespace engine::cdx {

class PageStore {
 public:
  explicit PageStore(std::size_t cacheBytes);
  ~PageStore();
  PageStore(const PageStore&) = delete;
  PageStore& operator=(const PageStore&) = delete;

  // Serves `file` (not owned) named `path`, whose pages end at `fileEnd`.
  void attach(io::File* file, const std::string& path, std::uint64_t fileEnd);
  const std::string& path() const { return m_path; }

  // The page at `offset`, decoded with the tag's key length and pad byte.
  // `sequential` asks for read-ahead (a cursor walking the sibling chain).
  // The pointer stays valid until the next trim() or dropAll().
  Status load(std::uint32_t offset, std::uint16_t keyLength, std::uint8_t padByte, bool sequential, CdxPage** page);
  // For a search that needs one entry of the page at `offset`: the decoded
  // page when the decoded tier holds it (*page, marked as used), else, when
  // the page is a leaf, its newest 512-byte image (*leafImage, from the raw
  // tier or read from the file into it), which nothing decodes or caches
  // decoded; neither for an interior page not decoded (load() it). The image
  // stays valid until the next load, read, trim() or dropAll().
  Status peekLeaf(std::uint32_t offset, std::uint16_t keyLength, std::uint8_t padByte, CdxPage** page,
                  const std::uint8_t** leafImage);
  // A new empty page at the end of the file, cached and dirty.
  Result<CdxPage*> allocate(bool leaf, std::uint16_t keyLength, std::uint8_t padByte);
  // Call before (or right after) changing a cached page.
  void markDirty(CdxPage* page);
  // Forgets a page that left its tree (an orphan): it is not written.
  void discard(CdxPage* page);

  // Writes every changed page (decoded or raw), in offset order, adjacent
  // pages in one write.
  Status writeDirty();
  // Brings both tiers back within their bounds: decoded pages move to the
  // raw tier, raw images leave (dirty ones written).
  Status trim();
  // Forgets every cached page, dirty or not, and changes the epoch;
  // releaseMemory also returns the raw tier's blocks.
  void dropAll(bool releaseMemory = false);
  bool hasDirty() const { return m_dirtyCount > 0 || m_raw.dirtyCount() > 0; }
  // True when pages were written since clearWroteMark() (the change counter is due).
  bool wroteSinceMark() const { return m_wrote; }
  void clearWroteMark() { m_wrote = false; }
  // Runs before the first page write after clearWroteMark() (or after a
  // write it refused); an error from it stops the write and is returned.
  void setBeforeFirstWrite(std::function<Status()> callback) { m_beforeFirstWrite = std::move(callback); }

  std::uint64_t epoch() const { return m_epoch; }
  std::uint64_t fileEnd() const { return m_fileEnd; }
  void setFileEnd(std::uint64_t end) { m_fileEnd = end; }

 private:
  struct PendingWrite {
    std::uint32_t offset;
    CdxPage* page;                // encode this page, or
    const std::uint8_t* image;    // copy this image
  };
  // Checks the page pointer; the decoded page at `offset` (marked as used),
  // or null when the decoded tier does not hold it.
  Status findDecoded(std::uint32_t offset, std::uint16_t keyLength, std::uint8_t padByte, CdxPage** page);
  std::size_t decodedLimit() const;
  Status demote(std::size_t limit);
  Status evictRaw(std::size_t target);
  // Writes in offset order, adjacent pages together. A decoded page that
  // cannot be encoded is skipped and reported in *damaged.
  Status writeRuns(std::vector<PendingWrite>& writes, Status* damaged);
  Status readRaw(std::uint32_t offset, bool sequential, const std::uint8_t** raw);

  std::size_t m_cacheBytes;
  PagePool* m_pool;
  PageCache m_cache;
  RawPageCache m_raw;
  io::File* m_file = nullptr;
  std::string m_path;
  std::uint64_t m_fileEnd = 0;
  std::uint64_t m_epoch = 1;
  // Offsets of decoded pages made dirty (may repeat or name pages since
  // written or demoted).
  std::vector<std::uint32_t> m_dirtyOffsets;
  std::size_t m_dirtyCount = 0;
  bool m_wrote = false;
  std::function<Status()> m_beforeFirstWrite;
  // Read-ahead window: file bytes [m_windowOffset, +m_windowBytes) as read.
  std::vector<std::uint8_t> m_window;
  std::uint64_t m_windowOffset = 0;
  std::size_t m_windowBytes = 0;
  std::uint8_t m_single[kPageSize];
  std::vector<std::uint8_t> m_writeBuffer;
};

}  // namespace engine::cdx
