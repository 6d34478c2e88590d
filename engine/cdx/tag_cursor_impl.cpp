// tag_cursor_impl.cpp: see tag_cursor_impl.h.
#include "cdx/tag_cursor_impl.h"

namespace engine::cdx {

TagCursorImpl::TagCursorImpl(CdxIndex& index, int tagIndex)
    : m_index(index),
      m_tree(index.tree(tagIndex)),
      m_tagIndex(tagIndex),
      m_descending(index.descending(tagIndex)),
      m_keyLength(m_tree.keyLength()),
      m_key(m_tree.keyLength(), 0),
      m_found(m_tree.keyLength(), 0) {}

// Copies the key and record number out of the page and records the epoch and modification count,
// so a later step can tell whether the page still holds this entry or must find it again by key.
void TagCursorImpl::settle(const TagTree::Spot& spot) {
  m_page = PageRef(spot.page);
  m_leafOffset = kNoPage;
  m_entry = spot.index;
  std::memcpy(m_key.data(), spot.page->keyAt(spot.index), m_keyLength);
  m_recordNumber = spot.page->recordNumbers[spot.index];
  m_positioned = true;
  m_seenEpoch = m_tree.store().epoch();
  m_seenModifications = m_tree.modificationCount();
}

void TagCursorImpl::settleStored(const TagTree::StoredEntry& entry) {
  m_page.reset();
  m_leafOffset = entry.leafOffset;
  m_entry = entry.index;
  // The key comes from m_found, which findEntry() filled during seek().
  std::memcpy(m_key.data(), m_found.data(), m_keyLength);
  m_recordNumber = entry.recordNumber;
  m_positioned = true;
  m_seenEpoch = m_tree.store().epoch();
  m_seenModifications = m_tree.modificationCount();
}

void TagCursorImpl::unposition() {
  m_positioned = false;
  m_page.reset();
  m_leafOffset = kNoPage;
}

Status TagCursorImpl::reattach(bool* attached) {
  *attached = false;
  // Only a stored entry in an unchanged index is worth decoding; otherwise the caller finds the
  // entry by key.
  if (m_leafOffset == kNoPage || !unchanged()) return Status::success();
  CdxPage* leaf = nullptr;
  ENGINE_RETURN_IF_ERROR(m_tree.loadLeaf(m_leafOffset, &leaf));
  // The decoded leaf must still hold the same key and record number at m_entry before the cursor
  // trusts it.
  if (leaf == nullptr || m_entry >= leaf->count ||
      compareEntries(leaf->keyAt(m_entry), leaf->recordNumbers[m_entry], m_key.data(), m_recordNumber,
                     m_keyLength) != 0) {
    return Status::success();
  }
  m_page = PageRef(leaf);
  *attached = true;
  return Status::success();
}

Status TagCursorImpl::entryBefore(TagTree::Spot* spot, bool* found) {
  if (spot->valid()) return m_tree.backward(spot, found);
  ENGINE_RETURN_IF_ERROR(m_tree.last(spot));
  *found = spot->valid();
  return Status::success();
}

Status TagCursorImpl::first(bool* positioned) {
  TagTree::Spot spot;
  // A descending tag's first entry is the last one stored; last() swaps the same way.
  ENGINE_RETURN_IF_ERROR(m_descending ? m_tree.last(&spot) : m_tree.first(&spot));
  if (spot.valid()) {
    settle(spot);
  } else {
    unposition();
  }
  *positioned = spot.valid();
  // Each operation ends by letting the index trim its cache to the bound; the cursor's PageRef
  // keeps its own page.
  return m_index.trimCache();
}

Status TagCursorImpl::last(bool* positioned) {
  TagTree::Spot spot;
  ENGINE_RETURN_IF_ERROR(m_descending ? m_tree.first(&spot) : m_tree.last(&spot));
  if (spot.valid()) {
    settle(spot);
  } else {
    unposition();
  }
  *positioned = spot.valid();
  return m_index.trimCache();
}

Status TagCursorImpl::step(bool forwardInStore, bool* moved) {
  *moved = false;
  if (!m_positioned) return Status::success();
  if (!m_page) {
    bool attached = false;
    ENGINE_RETURN_IF_ERROR(reattach(&attached));
    // No decoded leaf, or it changed: the entry is found again by key before moving.
    if (!attached) return relocateAndStep(forwardInStore, moved);
    // The leaf was decoded into the cache; the cursor's own reference keeps
    // it whatever the bound makes the cache give up.
    ENGINE_RETURN_IF_ERROR(m_index.trimCache());
  }
  if (!current()) return relocateAndStep(forwardInStore, moved);
  if (forwardInStore) {
    if (m_entry + 1 < m_page->count) {
      ++m_entry;
      std::memcpy(m_key.data(), m_page->keyAt(m_entry), m_keyLength);
      m_recordNumber = m_page->recordNumbers[m_entry];
      *moved = true;
      return Status::success();
    }
  } else if (m_entry > 0) {
    --m_entry;
    std::memcpy(m_key.data(), m_page->keyAt(m_entry), m_keyLength);
    m_recordNumber = m_page->recordNumbers[m_entry];
    *moved = true;
    return Status::success();
  }
  TagTree::Spot spot{m_page.get(), m_entry};
  // At the leaf's edge the tree moves to the neighbouring leaf; if there is none, *moved stays
  // false and the cursor keeps its entry.
  ENGINE_RETURN_IF_ERROR(forwardInStore ? m_tree.forward(&spot, moved) : m_tree.backward(&spot, moved));
  if (*moved) settle(spot);
  return m_index.trimCache();
}

Status TagCursorImpl::relocateAndStep(bool forwardInStore, bool* moved) {
  TagTree::Spot spot;
  // Finds the first stored entry not below the remembered key and record number.
  ENGINE_RETURN_IF_ERROR(m_tree.find(KeyBound::EntryAtLeast, m_key.data(), m_keyLength, m_recordNumber, &spot));
  const bool exact = spot.valid() && compareEntries(spot.page->keyAt(spot.index), spot.page->recordNumbers[spot.index],
                                                    m_key.data(), m_recordNumber, m_keyLength) == 0;
  if (exact) {
    settle(spot);
    // settle() records the current counts, so this step works on the decoded page and does not
    // come back here.
    return step(forwardInStore, moved);
  }
  // The entry vanished: the neighbour in the direction of travel is the
  // entry that now follows (or precedes) where it was.
  bool found = spot.valid();
  // Forward, the entry at least the vanished one is already its successor; backward, the one
  // before it is wanted, or the last entry when none is at least it.
  if (!forwardInStore) ENGINE_RETURN_IF_ERROR(entryBefore(&spot, &found));
  if (found) {
    settle(spot);
  } else {
    // Still on the vanished entry; the next move looks again.
    m_page.reset();
    m_leafOffset = kNoPage;
  }
  *moved = found;
  return m_index.trimCache();
}

Status TagCursorImpl::seek(const std::uint8_t* key, std::size_t length, SeekOutcome* outcome) {
  if (length > m_keyLength) {
    return Status::invalid(kErrParameter, "seek key of " + std::to_string(length) + " bytes is longer than the key");
  }
  TagTree::Spot spot;
  bool found = false;
  if (!m_descending) {
    TagTree::StoredEntry stored;
    // For an ascending tag findEntry() can answer without decoding the leaf; when it returns no
    // stored entry the decoded spot is used.
    ENGINE_RETURN_IF_ERROR(m_tree.findEntry(KeyBound::PrefixAtLeast, key, length, 0, &spot, &stored, m_found.data()));
    if (stored.leafOffset != kNoPage) {
      settleStored(stored);
      *outcome = std::memcmp(m_key.data(), key, length) == 0 ? SeekOutcome::Found : SeekOutcome::After;
      return m_index.trimCache();
    }
    found = spot.valid();
  } else {
    // The greatest stored entry whose prefix is <= key: before the first one above it.
    ENGINE_RETURN_IF_ERROR(m_tree.find(KeyBound::PrefixAbove, key, length, 0, &spot));
    // With stored keys AA, AC, BA and a seek for AB, the first key above is AC and the one before
    // it is AA, reported as After since it follows AB in descending order.
    ENGINE_RETURN_IF_ERROR(entryBefore(&spot, &found));
  }
  if (!found) {
    unposition();
    *outcome = SeekOutcome::EndOfFile;
  } else {
    settle(spot);
    *outcome = std::memcmp(m_key.data(), key, length) == 0 ? SeekOutcome::Found : SeekOutcome::After;
  }
  return m_index.trimCache();
}

Status TagCursorImpl::seekEntry(const std::uint8_t* key, std::uint32_t recordNumber, bool* exact,
                                SeekOutcome* outcome) {
  TagTree::Spot spot;
  ENGINE_RETURN_IF_ERROR(m_tree.find(KeyBound::EntryAtLeast, key, m_keyLength, recordNumber, &spot));
  *exact = spot.valid() && compareEntries(spot.page->keyAt(spot.index), spot.page->recordNumbers[spot.index], key,
                                          recordNumber, m_keyLength) == 0;
  bool found = spot.valid();
  // Ascending, the entry at least the sought one already follows it; descending, the one before it
  // is next in tag order.
  if (!*exact && m_descending) ENGINE_RETURN_IF_ERROR(entryBefore(&spot, &found));
  if (!found) {
    unposition();
    *outcome = SeekOutcome::EndOfFile;
  } else {
    settle(spot);
    *outcome = *exact ? SeekOutcome::Found : SeekOutcome::After;
  }
  return m_index.trimCache();
}

Status TagCursorImpl::fractionOf(const std::uint8_t* key, std::uint32_t recordNumber, double* fraction) {
  ENGINE_RETURN_IF_ERROR(m_tree.fractionOf(key, recordNumber, m_descending, fraction));
  return m_index.trimCache();
}

Status TagCursorImpl::seekFraction(double fraction, bool* positioned) {
  TagTree::Spot spot;
  ENGINE_RETURN_IF_ERROR(m_tree.entryAtFraction(fraction, m_descending, &spot));
  if (spot.valid()) {
    settle(spot);
  } else {
    unposition();
  }
  *positioned = spot.valid();
  return m_index.trimCache();
}

}  // namespace engine::cdx
