// tag_cursor_impl.h: TagCursorImpl, a TagCursor over one tag of a CdxIndex.
// It stands on a decoded leaf (a PageRef shared with the page cache, which
// keeps the page alive even if evicted) and remembers the key and record
// number there; after a seek of an ascending tag it may stand on an entry of
// a leaf it did not decode (TagTree::findEntry), remembering the leaf's
// offset instead: a seek needs one entry, so the leaf is decoded only when
// the cursor moves on from it.
// Invariants: when m_page is set and the store epoch and the tree's
// modification count equal the ones seen when positioned, (m_page, m_entry)
// is the remembered entry and next/prev step within the leaf without any
// lookup; when instead m_leafOffset is set, the first step decodes that leaf
// and, if both counts are unchanged and entry m_entry there is still the
// remembered one, goes on from it as from a decoded leaf; otherwise the
// cursor first finds its entry again by key and record number (or, if it
// vanished, the entry that now follows or precedes it).
// A cursor must not be used after its index is destroyed (destroying it
// then is fine).
// A descending tag runs over the stored (ascending) entries backwards.
#pragma once

#include <cstdint>
#include <vector>

#include "cdx/cdx_index.h"
#include "cdx/page_pool.h"

namespace engine::cdx {

class TagCursorImpl final : public TagCursor {
 public:
  TagCursorImpl(CdxIndex& index, int tagIndex);

  Status first(bool* positioned) override;
  Status last(bool* positioned) override;
  Status next(bool* moved) override { return step(!m_descending, moved); }
  Status prev(bool* moved) override { return step(m_descending, moved); }
  Status seek(const std::uint8_t* key, std::size_t length, SeekOutcome* outcome) override;
  Status seekEntry(const std::uint8_t* key, std::uint32_t recordNumber, bool* exact, SeekOutcome* outcome) override;
  Status fractionOf(const std::uint8_t* key, std::uint32_t recordNumber, double* fraction) override;
  Status seekFraction(double fraction, bool* positioned) override;
  bool positioned() const override { return m_positioned; }
  std::uint32_t recordNumber() const override { return m_recordNumber; }
  const std::uint8_t* key() const override { return m_key.data(); }
  int tagIndex() const override { return m_tagIndex; }

 private:
  bool unchanged() const {
    return m_seenEpoch == m_tree.store().epoch() && m_seenModifications == m_tree.modificationCount();
  }
  bool current() const { return m_page && unchanged(); }
  // One entry on in stored order (forwardInStore) or back.
  Status step(bool forwardInStore, bool* moved);
  Status relocateAndStep(bool forwardInStore, bool* moved);
  void settle(const TagTree::Spot& spot);
  // Stands on an entry findEntry() found in a leaf it did not decode; the
  // entry's key is in m_found.
  void settleStored(const TagTree::StoredEntry& entry);
  // Decodes the leaf of a stored entry again to step from it; false (the
  // cursor then finds its entry by key) when the index changed since or the
  // entry is no longer there.
  Status reattach(bool* attached);
  void unposition();
  // Stored-order neighbour before `spot` (or the last entry when spot is invalid).
  Status entryBefore(TagTree::Spot* spot, bool* found);

  CdxIndex& m_index;
  TagTree& m_tree;
  int m_tagIndex;
  bool m_descending;
  std::uint16_t m_keyLength;
  bool m_positioned = false;
  PageRef m_page;
  std::uint32_t m_leafOffset = kNoPage;  // while standing on a stored entry (m_page unset)
  std::uint32_t m_entry = 0;
  std::vector<std::uint8_t> m_key;
  std::vector<std::uint8_t> m_found;  // key of the entry findEntry() found
  std::uint32_t m_recordNumber = 0;
  std::uint64_t m_seenEpoch = 0;
  std::uint64_t m_seenModifications = 0;
};

}  // namespace engine::cdx
