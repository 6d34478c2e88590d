// page_cache.h: decoded CDX pages by file offset with the memory they hold;
// eviction (to a bound the owner sets) by the clock algorithm: a page used
// since the hand last passed it gets another round, which costs one byte
// written per lookup. Interior pages, which every search below them passes,
// can be spared while they hold less than a given amount.
// Invariants: every cached page has cached == true, one slot in the table
// and one reference held by the cache; charged() == sum of chargedBytes of
// cached pages. A cursor holding its own reference keeps a consistent
// (possibly outdated) copy of a page after eviction.
// The cache never writes: eviction hands the victims to the caller
// (PageStore), which keeps their encoding in the raw page cache.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "cdx/page_pool.h"

namespace engine::cdx {

class PageCache {
 public:
  PageCache();
  ~PageCache();
  PageCache(const PageCache&) = delete;
  PageCache& operator=(const PageCache&) = delete;

  // The page at `offset`, marked as used; nullptr when absent.
  CdxPage* find(std::uint32_t offset) {
    const Slot& slot = m_slots[probe(offset)];
    if (slot.offset == kNoPage) return nullptr;
    slot.page->heat = 1;
    return slot.page;
  }
  // The page at `offset` without marking it; nullptr when absent.
  CdxPage* peek(std::uint32_t offset) const {
    const Slot& slot = m_slots[probe(offset)];
    return slot.offset == kNoPage ? nullptr : slot.page;
  }
  // Adds a page that is not cached yet, marked as used.
  void insert(CdxPage* page);
  // Forgets the page at `offset` (if cached).
  void erase(std::uint32_t offset);
  // Re-reads the memory size (and kind) of a cached page after it changed.
  void recharge(CdxPage* page) {
    uncharge(*page);
    charge(*page);
  }
  // Removes pages not used lately until at most `target` bytes are charged,
  // handing them to *victims; interior pages stay while interiorCharged()
  // is at most `spareInteriorUpTo`.
  void evictDownTo(std::size_t target, std::size_t spareInteriorUpTo, std::vector<PageRef>* victims);
  // Forgets every page.
  void clear();

  std::size_t charged() const { return m_charged; }
  std::size_t interiorCharged() const { return m_interiorCharged; }
  std::size_t pageCount() const { return m_used; }

 private:
  struct Slot {
    std::uint32_t offset = kNoPage;
    CdxPage* page = nullptr;
  };
  std::size_t probe(std::uint32_t offset) const {
    const std::size_t mask = m_slots.size() - 1;
    std::size_t i = hashOffset(offset) & mask;
    while (m_slots[i].offset != kNoPage && m_slots[i].offset != offset) i = (i + 1) & mask;
    return i;
  }
  static std::size_t hashOffset(std::uint32_t offset) {
    return static_cast<std::size_t>((static_cast<std::uint64_t>(offset / kPageSize) * 0x9E3779B97F4A7C15ull) >> 20);
  }
  void charge(CdxPage& page) {
    page.chargedBytes = page.memoryBytes();
    page.chargedAsInterior = !page.leaf;
    m_charged += page.chargedBytes;
    if (page.chargedAsInterior) m_interiorCharged += page.chargedBytes;
  }
  void uncharge(const CdxPage& page) {
    m_charged -= page.chargedBytes;
    if (page.chargedAsInterior) m_interiorCharged -= page.chargedBytes;
  }
  void grow();
  // Empties slot `index`; the page's cache reference goes to *handle.
  void removeSlot(std::size_t index, PageRef* handle);

  std::size_t m_charged = 0;
  std::size_t m_interiorCharged = 0;
  // Open addressing with linear probing; kNoPage marks an empty slot.
  std::vector<Slot> m_slots;
  std::size_t m_used = 0;
  std::size_t m_hand = 0;
};

}  // namespace engine::cdx
