// tree_walker.h: a full walk of one tree as it is on disk, independent of the
// page cache: used by check() and to read the tag directory at open.
// Hard faults that stop the walk (pointer outside the file or not a multiple
// of 512, a page reached twice, depth beyond 64, a page that cannot be
// decoded) give Corruption (kErrIndex) naming file and page. Softer faults
// (key order, interior keys that differ from their child's last entry,
// sibling links, free-byte counts, attributes, empty pages, uneven leaf
// depth) are listed in the report and the walk goes on.
// Tree shape: docs/formats/cdx.md ("Nodes", "Interior nodes", "Leaf entries").
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "cdx/compound_index.h"
#include "io/file.h"

namespace engine::cdx {

struct TreeWalkInput {
  const io::File* file = nullptr;
  std::string path;
  std::uint64_t fileEnd = 0;  // pages must end at or before this offset
  std::uint32_t rootOffset = 0;
  std::uint16_t keyLength = 0;
  std::uint8_t padByte = 0x20;
  bool unique = false;
};

// Walks the tree calling `visit` for every leaf entry in stored order.
Status walkTree(const TreeWalkInput& input,
                const std::function<void(const std::uint8_t* key, std::uint32_t recordNumber)>& visit,
                TagCheckReport* report);

}  // namespace engine::cdx
