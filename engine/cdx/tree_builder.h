// tree_builder.h: writes a whole tree from entries given in ascending order,
// as a rebuild (and the tag directory of a new file) needs it.
// PageWriter hands out page offsets one after the other and takes the pages
// in that same order, gathering them into large sequential writes (or keeping
// them in memory when it has no file).
// TreeBuilder fills leaves as full as they encode, then builds each interior
// level from the last entries of the level below (kept in a RecordSpool), so
// pages of one level are adjacent in the file. Every level is a doubly linked
// list; the single page of the top level is the root (attributes 3 or 1).
// A unique tree keeps the first entry of each key; repeated entries are dropped.
// Tree shape: docs/formats/cdx.md ("Interior nodes", "Leaf entries").
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "cdx/cdx_page.h"
#include "cdx/record_spool.h"
#include "io/file.h"

namespace engine::cdx {

class PageWriter {
 public:
  // Pages from `firstOffset` on go to `file`, or to memory when file is null.
  PageWriter(io::File* file, std::uint32_t firstOffset);

  Result<std::uint32_t> reserve();
  // Takes the page reserved at `offset`; pages come in reservation order.
  Status put(std::uint32_t offset, const std::uint8_t* page);
  Status finish();
  std::uint32_t nextOffset() const { return static_cast<std::uint32_t>(m_next); }
  // In-memory mode: every page put, in order.
  const std::vector<std::uint8_t>& memory() const { return m_buffer; }

 private:
  io::File* m_file;
  std::uint64_t m_next;
  std::uint64_t m_bufferStart;
  std::vector<std::uint8_t> m_buffer;
};

class TreeBuilder {
 public:
  TreeBuilder(PageWriter& writer, std::string besidePath, std::uint16_t keyLength, std::uint8_t padByte, bool unique);

  // Adds the next entry; entries must ascend by (key, record number).
  Status add(const std::uint8_t* key, std::uint32_t recordNumber);
  // Writes what is pending and the levels above; gives the root offset.
  Result<std::uint32_t> finish();
  std::uint64_t entryCount() const { return m_entries; }

 private:
  Status startLeaf();
  Status closeLeaf(bool lastOfLevel);
  Status buildLevel(RecordSpool& below, RecordSpool* above, std::uint64_t* pages, std::uint32_t* lastOffset);
  Status emitParent(RecordSpool& spool, const CdxPage& page);

  PageWriter& m_writer;
  std::string m_besidePath;
  std::uint16_t m_keyLength;
  std::uint8_t m_padByte;
  bool m_unique;
  CdxPage m_leaf;
  bool m_leafOpen = false;
  std::uint64_t m_leafPages = 0;
  std::uint32_t m_lastLeaf = kNoPage;
  std::uint64_t m_entries = 0;
  std::vector<std::uint8_t> m_previousKey;
  std::uint32_t m_previousRecord = 0;
  bool m_havePrevious = false;
  std::unique_ptr<RecordSpool> m_parents;
  std::vector<std::uint8_t> m_scratchRecord;
  std::uint8_t m_encoded[kPageSize];
};

}  // namespace engine::cdx
