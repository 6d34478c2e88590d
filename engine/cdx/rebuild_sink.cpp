// rebuild_sink.cpp: see rebuild_sink.h.
#include "cdx/rebuild_sink.h"

namespace engine::cdx {

RebuildSink::RebuildSink(const std::string& indexPath, const std::vector<TagHeaderInfo>& tags) {
  for (const TagHeaderInfo& tag : tags) {
    // Sorters are pushed in tag order, so a tagIndex in add() selects its own tag's sorter.
    m_sorters.push_back(std::make_unique<KeySorter>(indexPath, tag.definition.keyLength));
  }
}

Status RebuildSink::add(int tagIndex, const std::uint8_t* key, std::uint32_t recordNumber) {
  if (tagIndex < 0 || static_cast<std::size_t>(tagIndex) >= m_sorters.size()) {
    return Status::invalid(kErrParameter, "rebuild key for unknown tag " + std::to_string(tagIndex));
  }
  KeySorter& sorter = *m_sorters[tagIndex];
  const std::size_t before = sorter.memoryCharge();
  sorter.add(key, recordNumber);
  // The total moves by this sorter's change in charge, so the other sorters need not be summed
  // again.
  m_charged = m_charged - before + sorter.memoryCharge();
  if (m_charged <= kBudgetBytes) return Status::success();
  KeySorter* largest = m_sorters.front().get();
  for (auto& s : m_sorters) {
    if (s->memoryCharge() > largest->memoryCharge()) largest = s.get();
  }
  // Over the budget, the sorter holding the most is spilled and its charge leaves the total.
  m_charged -= largest->memoryCharge();
  return largest->spill();
}

}  // namespace engine::cdx
