// raw_page_cache.cpp: see raw_page_cache.h. The offset table uses open
// addressing kept at most half full, with backward-shift deletion.
#include "cdx/raw_page_cache.h"

#include <cassert>
#include <cstring>

namespace engine::cdx {

namespace {

// Starting table size; grow() only doubles it, so the size stays a power of two and probe() can
// wrap with a mask.
constexpr std::size_t kInitialSlots = 1024;

// Multiplies the page number by a fixed odd 64-bit constant and keeps the bits from 20 up; callers
// mask the low ones to the table size, so neighbouring pages spread over the table.
std::size_t hashOffset(std::uint32_t offset) {
  return static_cast<std::size_t>((static_cast<std::uint64_t>(offset / kPageSize) * 0x9E3779B97F4A7C15ull) >> 20);
}

}  // namespace

RawPageCache::RawPageCache() : m_slots(kInitialSlots) {}

// Returns the slot holding `offset`, or the empty slot where its probe run ends; the loop always
// stops because put() grows the table before it is more than half full.
std::size_t RawPageCache::probe(std::uint32_t offset) const {
  const std::size_t mask = m_slots.size() - 1;
  std::size_t i = hashOffset(offset) & mask;
  while (m_slots[i].offset != kNoPage && m_slots[i].offset != offset) i = (i + 1) & mask;
  return i;
}

std::uint32_t RawPageCache::lookup(std::uint32_t offset) const { return m_slots[probe(offset)].block; }

// Setting the clock flag spares this image once in the next evictDownTo() sweep; *dirty is left
// untouched when the page is absent.
const std::uint8_t* RawPageCache::find(std::uint32_t offset, bool* dirty) {
  std::uint32_t block = lookup(offset);
  if (block == kNoBlock) return nullptr;
  m_blocks[block].referenced = true;
  *dirty = m_blocks[block].dirty;
  return bytes(block);
}

const std::uint8_t* RawPageCache::image(std::uint32_t offset) const {
  std::uint32_t block = lookup(offset);
  assert(block != kNoBlock);
  return bytes(block);
}

void RawPageCache::put(std::uint32_t offset, const std::uint8_t* image, bool dirty) {
  std::size_t slot = probe(offset);
  std::uint32_t block = m_slots[slot].block;
  if (block == kNoBlock) {
    // With 1024 slots and 512 used, 513 * 2 = 1026 > 1024 doubles the table to 2048; the slot is
    // probed again because positions move.
    if ((m_used + 1) * 2 > m_slots.size()) {
      grow();
      slot = probe(offset);
    }
    if (m_freeBlocks.empty()) {
      const std::uint32_t first = static_cast<std::uint32_t>(m_blocks.size());
      m_chunks.push_back(std::make_unique<std::uint8_t[]>(kBlocksPerChunk * kPageSize));
      m_blocks.resize(m_blocks.size() + kBlocksPerChunk);
      // Pushed in descending order so the lowest block is popped first: for a first chunk, 63 down
      // to 0, and block 0 is used next.
      for (std::uint32_t b = first + kBlocksPerChunk; b-- > first;) m_freeBlocks.push_back(b);
    }
    block = m_freeBlocks.back();
    m_freeBlocks.pop_back();
    m_slots[slot] = Slot{offset, block};
    m_blocks[block] = Block{offset, false, true};
    ++m_used;
  }
  Block& b = m_blocks[block];
  if (b.dirty != dirty) m_dirty += dirty ? 1 : -1;
  b.dirty = dirty;
  b.referenced = true;
  std::memcpy(bytes(block), image, kPageSize);
}

void RawPageCache::removeAt(std::size_t slot) {
  const std::uint32_t block = m_slots[slot].block;
  if (m_blocks[block].dirty) --m_dirty;
  m_blocks[block] = Block{};
  m_freeBlocks.push_back(block);
  m_slots[slot] = Slot{};
  --m_used;
  const std::size_t mask = m_slots.size() - 1;
  std::size_t hole = slot;
  std::size_t i = (slot + 1) & mask;
  while (m_slots[i].offset != kNoPage) {
    std::size_t home = hashOffset(m_slots[i].offset) & mask;
    // The entry at i may fill the hole only if its home is not cyclically within (hole, i]: with
    // hole 5 and i 7, home 4 moves and home 6 stays; when the run wraps (hole 1022, i 1, 1024
    // slots), home 1020 moves and home 0 stays.
    bool movable = hole <= i ? (home <= hole || home > i) : (home <= hole && home > i);
    if (movable) {
      m_slots[hole] = m_slots[i];
      m_slots[i] = Slot{};
      hole = i;
    }
    i = (i + 1) & mask;
  }
}

void RawPageCache::erase(std::uint32_t offset) {
  std::size_t slot = probe(offset);
  if (m_slots[slot].block != kNoBlock) removeAt(slot);
}

void RawPageCache::grow() {
  std::vector<Slot> old = std::move(m_slots);
  m_slots = std::vector<Slot>(old.size() * 2);
  for (const Slot& s : old) {
    if (s.offset != kNoPage) m_slots[probe(s.offset)] = s;
  }
}

void RawPageCache::evictDownTo(std::size_t target, std::vector<std::uint32_t>* dirtyOffsets,
                               std::vector<std::uint8_t>* dirtyImages) {
  // Two full turns clear every flag, so the sweep ends even if all were set.
  std::size_t budget = 3 * m_blocks.size() + 1;
  // A referenced image loses its flag and survives this pass; an unreferenced one is removed. The
  // budget bounds the sweep.
  while (charged() > target && m_used > 0 && budget-- > 0) {
    if (m_hand >= m_blocks.size()) m_hand = 0;
    Block& b = m_blocks[m_hand];
    if (b.offset != kNoPage) {
      if (b.referenced) {
        b.referenced = false;
      } else {
        if (b.dirty) {
          dirtyOffsets->push_back(b.offset);
          // The block index is the hand; the bytes are copied out before removeAt() returns the
          // block to the free list.
          const std::uint8_t* image = bytes(static_cast<std::uint32_t>(m_hand));
          dirtyImages->insert(dirtyImages->end(), image, image + kPageSize);
        }
        removeAt(probe(b.offset));
      }
    }
    ++m_hand;
  }
}

void RawPageCache::collectDirty(std::vector<std::uint32_t>* offsets) const {
  for (const Block& b : m_blocks) {
    if (b.offset != kNoPage && b.dirty) offsets->push_back(b.offset);
  }
}

void RawPageCache::markClean(std::uint32_t offset) {
  std::uint32_t block = lookup(offset);
  if (block == kNoBlock || !m_blocks[block].dirty) return;
  m_blocks[block].dirty = false;
  --m_dirty;
}

void RawPageCache::clear(bool releaseMemory) {
  m_freeBlocks.clear();
  if (releaseMemory) {
    m_chunks.clear();
    m_blocks.clear();
  }
  // Existing blocks become free in descending order so block 0 is reused first; after
  // releaseMemory there are no blocks and this loop does nothing.
  for (std::uint32_t b = static_cast<std::uint32_t>(m_blocks.size()); b-- > 0;) {
    m_blocks[b] = Block{};
    m_freeBlocks.push_back(b);
  }
  m_slots.assign(kInitialSlots, Slot{});
  m_used = 0;
  m_dirty = 0;
  m_hand = 0;
}

}  // namespace engine::cdx
