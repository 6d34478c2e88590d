// raw_page_cache.h: 512-byte page images by file offset, the compact tier of
// the page cache. A page costs a third of its decoded size here, so most of
// the cache bound goes to this tier: pages come back without a read from the
// file, and changed pages wait here (dirty) until they are written in one go.
// Invariants: an image is either identical to the file (clean) or newer
// (dirty); charged() <= target after evictDownTo(target); eviction by the
// clock algorithm; images live in fixed blocks allocated in chunks, so
// storing one costs no allocation once the tier is warm (blocks, once
// allocated, stay until the object dies: at most the largest charge seen).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "cdx/cdx_layout.h"

namespace engine::cdx {

class RawPageCache {
 public:
  RawPageCache();

  // The image at `offset`, marked as used; nullptr when absent.
  const std::uint8_t* find(std::uint32_t offset, bool* dirty);
  // Stores a copy of `image` as the page at `offset` (replacing one present).
  // May exceed the bound until the next evictDownTo().
  void put(std::uint32_t offset, const std::uint8_t* image, bool dirty);
  void erase(std::uint32_t offset);
  // Removes images not used lately until at most `target` bytes are
  // charged; the dirty ones are appended to *dirtyOffsets and their bytes to
  // *dirtyImages (512 each, same order) for the caller to write.
  void evictDownTo(std::size_t target, std::vector<std::uint32_t>* dirtyOffsets,
                   std::vector<std::uint8_t>* dirtyImages);
  // Offsets of every dirty image.
  void collectDirty(std::vector<std::uint32_t>* offsets) const;
  // The image at `offset` (which must be present), without marking it.
  const std::uint8_t* image(std::uint32_t offset) const;
  void markClean(std::uint32_t offset);
  // Forgets every image; releaseMemory also frees the blocks (kept otherwise
  // for the pages read next).
  void clear(bool releaseMemory);

  std::size_t charged() const { return m_used * kChargePerImage; }
  std::size_t dirtyCount() const { return m_dirty; }

 private:
  // An image with its share of the table and the block's bookkeeping.
  static constexpr std::size_t kChargePerImage = kPageSize + 32;
  static constexpr std::size_t kBlocksPerChunk = 64;
  static constexpr std::uint32_t kNoBlock = 0xFFFFFFFFu;

  struct Block {
    std::uint32_t offset = kNoPage;  // kNoPage: free
    bool dirty = false;
    bool referenced = false;
  };
  struct Slot {
    std::uint32_t offset = kNoPage;
    std::uint32_t block = kNoBlock;
  };

  std::uint8_t* bytes(std::uint32_t block) const {
    return m_chunks[block / kBlocksPerChunk].get() + (block % kBlocksPerChunk) * kPageSize;
  }
  std::size_t probe(std::uint32_t offset) const;
  std::uint32_t lookup(std::uint32_t offset) const;
  void removeAt(std::size_t slot);
  void grow();

  std::vector<std::unique_ptr<std::uint8_t[]>> m_chunks;
  std::vector<Block> m_blocks;
  std::vector<std::uint32_t> m_freeBlocks;
  std::vector<Slot> m_slots;
  std::size_t m_used = 0;
  std::size_t m_dirty = 0;
  std::size_t m_hand = 0;
};

}  // namespace engine::cdx
