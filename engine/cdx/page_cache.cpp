// page_cache.cpp: see page_cache.h. The table is kept at most half full so
// probes stay short; deletion shifts following entries back instead of
// leaving tombstones.
#include "cdx/page_cache.h"

#include <cassert>

namespace engine::cdx {

namespace {

constexpr std::size_t kInitialSlots = 1024;

// Takes over the reference a slot held, without counting it again.
PageRef adopt(CdxPage* page) {
  PageRef ref(page);
  --page->references;
  return ref;
}

}  // namespace

PageCache::PageCache() : m_slots(kInitialSlots) {}

PageCache::~PageCache() { clear(); }

void PageCache::insert(CdxPage* page) {
  assert(!page->cached && page->offset != kNoPage);
  if ((m_used + 1) * 2 > m_slots.size()) grow();
  Slot& slot = m_slots[probe(page->offset)];
  assert(slot.offset == kNoPage);
  slot.offset = page->offset;
  slot.page = page;
  ++page->references;
  ++m_used;
  page->cached = true;
  page->heat = 1;
  charge(*page);
}

void PageCache::erase(std::uint32_t offset) {
  std::size_t i = probe(offset);
  if (m_slots[i].offset == kNoPage) return;
  PageRef gone;
  removeSlot(i, &gone);
}

void PageCache::removeSlot(std::size_t index, PageRef* handle) {
  CdxPage* page = m_slots[index].page;
  page->cached = false;
  uncharge(*page);
  m_slots[index].offset = kNoPage;
  m_slots[index].page = nullptr;
  --m_used;
  // Shift back the entries of the probe run that follows the hole.
  const std::size_t mask = m_slots.size() - 1;
  std::size_t hole = index;
  std::size_t i = (index + 1) & mask;
  while (m_slots[i].offset != kNoPage) {
    std::size_t home = hashOffset(m_slots[i].offset) & mask;
    // The entry may move to the hole when its home is not in (hole, i].
    bool movable = hole <= i ? (home <= hole || home > i) : (home <= hole && home > i);
    if (movable) {
      m_slots[hole] = m_slots[i];
      m_slots[i] = Slot{};
      hole = i;
    }
    i = (i + 1) & mask;
  }
  *handle = adopt(page);
}

void PageCache::grow() {
  std::vector<Slot> old = std::move(m_slots);
  m_slots = std::vector<Slot>(old.size() * 2);
  for (const Slot& s : old) {
    if (s.offset != kNoPage) m_slots[probe(s.offset)] = s;
  }
}

void PageCache::evictDownTo(std::size_t target, std::size_t spareInteriorUpTo, std::vector<PageRef>* victims) {
  // Two full turns cool every page, so the sweep ends even if all were hot.
  std::size_t budget = 3 * m_slots.size() + m_used;
  while (m_charged > target && m_used > 0 && budget-- > 0) {
    if (m_hand >= m_slots.size()) m_hand = 0;
    Slot& slot = m_slots[m_hand];
    if (slot.offset == kNoPage) {
      ++m_hand;
    } else if (!slot.page->leaf && m_interiorCharged <= spareInteriorUpTo) {
      ++m_hand;
    } else if (slot.page->heat > 0) {
      --slot.page->heat;
      ++m_hand;
    } else {
      victims->emplace_back();
      // Removal may shift a later entry into this slot: look at it again.
      removeSlot(m_hand, &victims->back());
    }
  }
}

void PageCache::clear() {
  for (Slot& s : m_slots) {
    if (s.offset == kNoPage) continue;
    s.page->cached = false;
    PageRef gone = adopt(s.page);
    s = Slot{};
  }
  m_used = 0;
  m_charged = 0;
  m_interiorCharged = 0;
}

}  // namespace engine::cdx
