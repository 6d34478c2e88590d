// sort4.cpp: see dbtool/objects/sort4.h.
#include "dbtool/objects/sort4.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "engine/status.h"

// Any earlier contents are freed first, so a failed init leaves the sorter unready.
int Sort4::init(Code4&, int sortLength, int infoLength) {
  (void)free();
  if (sortLength < 1 || infoLength < 0) return engine::kErrParameter;
  m_sortLength = sortLength;
  m_infoLength = infoLength;
  m_ready = true;
  return 0;
}

int Sort4::put(long recordNumber, const void* sortData, const void* info) {
  if (!m_ready || m_sorted || sortData == nullptr) return engine::kErrParameter;
  // Exactly sortLength bytes are copied from sortData, which must hold at least that many. info is
  // copied at infoLength bytes, or zero-filled when null.
  Entry e{recordNumber, std::string(static_cast<const char*>(sortData), static_cast<std::size_t>(m_sortLength)),
          std::string(static_cast<std::size_t>(m_infoLength), '\0')};
  if (info != nullptr && m_infoLength > 0) std::memcpy(e.info.data(), info, static_cast<std::size_t>(m_infoLength));
  m_entries.push_back(std::move(e));
  return 0;
}

int Sort4::getInit() {
  if (!m_ready) return engine::kErrParameter;
  // Keys compare byte by byte, and equal keys are ordered by record number: "AB" from record 7
  // sorts after "AB" from record 3.
  std::sort(m_entries.begin(), m_entries.end(), [](const Entry& a, const Entry& b) {
    const int c = a.key.compare(b.key);
    return c != 0 ? c < 0 : a.recordNumber < b.recordNumber;
  });
  // Once sorted, put is refused until free or init.
  m_sorted = true;
  m_next = 0;
  return 0;
}

int Sort4::get(long* recordNumber, void** sortData, void** info) {
  // Returns 1 when no entry is left or getInit has not run. The returned pointers refer to stored
  // entries and stay valid until free or init.
  if (!m_sorted || m_next >= m_entries.size()) return 1;
  Entry& e = m_entries[m_next++];
  if (recordNumber != nullptr) *recordNumber = e.recordNumber;
  if (sortData != nullptr) *sortData = e.key.data();
  if (info != nullptr) *info = e.info.data();
  return 0;
}

int Sort4::free() {
  m_entries.clear();
  // shrink_to_fit hands the entry storage back instead of only emptying it.
  m_entries.shrink_to_fit();
  m_next = 0;
  m_ready = m_sorted = false;
  return 0;
}

int Mem4::create(Code4&, int unitsStart, int unitSize, int unitsExpand, int) {
  release();
  if (unitSize < 1 || unitsStart < 0 || unitsExpand < 0) return engine::kErrParameter;
  // Units hold any object: round up to the strictest alignment.
  const std::size_t align = alignof(std::max_align_t);
  // Unit size is rounded up to a multiple of max_align_t's alignment. With 16-byte alignment, 10
  // becomes 16 and 17 becomes 32.
  m_unitSize = (static_cast<std::size_t>(unitSize) + align - 1) / align * align;
  // Growth adds at least one unit, so alloc can always make progress.
  m_unitsExpand = std::max(unitsExpand, 1);
  if (unitsStart > 0) grow(unitsStart);
  return 0;
}

void Mem4::grow(int units) {
  auto block = std::make_unique<char[]>(m_unitSize * static_cast<std::size_t>(units));
  // Units are pushed in reverse, so alloc, which takes from the back, hands out the lowest address
  // first.
  for (int i = units - 1; i >= 0; --i) m_free.push_back(block.get() + m_unitSize * static_cast<std::size_t>(i));
  m_blocks.push_back(std::move(block));
}

void* Mem4::alloc() {
  if (m_unitSize == 0) return nullptr;
  if (m_free.empty()) grow(m_unitsExpand);
  void* unit = m_free.back();
  m_free.pop_back();
  // Every unit comes back zero-filled, including reused ones.
  std::memset(unit, 0, m_unitSize);
  return unit;
}

void Mem4::free(void* unit) {
  // Freed units return to the free list; the memory is kept until release.
  if (unit != nullptr && m_unitSize != 0) m_free.push_back(unit);
}

void Mem4::release() {
  m_free.clear();
  // Dropping the blocks frees all their memory, so every unit handed out becomes invalid.
  m_blocks.clear();
  m_unitSize = 0;
}
