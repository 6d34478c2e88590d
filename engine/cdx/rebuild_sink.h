// rebuild_sink.h: the KeySink a rebuild hands to the table: one KeySorter
// per tag, all within one memory budget.
// Invariants: the sorters' buffered records together stay within kBudgetBytes
// after every add(): when they would not, the largest buffer is spilled to
// its scratch file as sorted runs.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "cdx/compound_index.h"
#include "cdx/key_sorter.h"

namespace engine::cdx {

class RebuildSink final : public KeySink {
 public:
  // Unsorted keys a rebuild may hold in memory before spilling sorted runs.
  static constexpr std::size_t kBudgetBytes = 12u << 20;

  // One sorter per tag; scratch files go beside `indexPath`.
  RebuildSink(const std::string& indexPath, const std::vector<TagHeaderInfo>& tags);

  Status add(int tagIndex, const std::uint8_t* key, std::uint32_t recordNumber) override;
  KeySorter& sorter(std::size_t tagIndex) { return *m_sorters[tagIndex]; }

 private:
  std::vector<std::unique_ptr<KeySorter>> m_sorters;
  std::size_t m_charged = 0;
};

}  // namespace engine::cdx
