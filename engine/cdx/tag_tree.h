// tag_tree.h: the B+tree of one tag: searches, stepping along the leaf level,
// and inserts and removes that keep the tree well formed.
// Invariants kept by every change:
//  1. entries ascend by (key, record number) across the leaf level;
//  2. each interior entry holds the last key and record number of its child:
//     after every change the entries on the changed path are compared with
//     their child's last entry from the leaf upwards and set where they
//     differ, up to the first that already agrees (so an entry left stale by
//     another writer is set right too when a change passes below it);
//  3. every level is a doubly linked sibling list in key order;
//  4. a leaf whose encoding no longer fits 512 bytes hands entries to a
//     neighbour under the same parent if that makes both fit, else it is
//     split (a leaf that gained an entry at the end of the rightmost leaf
//     keeps everything else, so bulk appends leave full pages behind);
//     interior pages split evenly; a root split adds a level; an emptied
//     non-root page leaves its parent and sibling list and becomes an
//     orphan; underfull pages are not merged;
//  5. a unique tag keeps one entry per key.
// Malformed trees (loops, out-of-order siblings, bad pointers) give Corruption;
// every walk is bounded by kMaxTreeDepth or by the number of pages in the file.
// Position estimates (fractionOf, entryAtFraction) read the path to one
// entry, the rightmost path and the left sibling of each page on the latter,
// never the leaf level. A page's share of [0, 1) is split among its children
// in proportion to their weights, a leaf's evenly among its entries, so every
// entry owns a share and the shares ascend with the entries. The weights take
// every page off the rightmost path to be filled like a typical page of its
// level, the left sibling of that level's rightmost page (appends in key order
// and rebuilds leave it full), and the rightmost pages to hold what they hold.
// So every child weighs 1 but the last child of the rightmost page at depth d,
// which weighs what lies below it counted in typical subtrees of its level:
//   w(d) = (count(d + 1) - 1 + w(d + 1)) / typical(d + 1), w(leaf depth) = 1.
// A partly filled right edge (the state appends leave, or a root with few
// children) gets the share of what it holds. Where the pages off the edge are
// filled alike (appends in key order, a rebuild) each entry's share starts
// about at its rank; leaves differ a little even then, as key compression and
// the width of record numbers change what a leaf holds. Keys inserted in a
// scattered order leave pages half to fully filled, and the estimate is off by
// how unevenly. A page's weights depend on that page and the rightmost path
// alone, so fractionOf and entryAtFraction split alike and each is the inverse
// of the other. The start of an entry's share divided by the start of the last
// entry's share is its fraction: 0 for the first entry, 1 for the last,
// strictly ascending in between.
// Tree shape: docs/formats/cdx.md ("Interior nodes", "Leaf entries").
#pragma once

#include <cstdint>
#include <vector>

#include "cdx/leaf_search.h"
#include "cdx/page_store.h"

namespace engine::cdx {

class TagTree {
 public:
  TagTree(PageStore& store, std::uint32_t rootOffset, std::uint16_t keyLength, std::uint8_t padByte, bool unique);

  // An entry of the leaf level; page == nullptr when there is none. Valid
  // until the store is trimmed or changed.
  struct Spot {
    CdxPage* page = nullptr;
    std::uint32_t index = 0;
    bool valid() const { return page != nullptr; }
  };
  // The first stored entry that satisfies `bound` (leaf_search.h) for `key`
  // (`length` bytes; the key length for EntryAtLeast) and `recordNumber`.
  Status find(KeyBound bound, const std::uint8_t* key, std::size_t length, std::uint32_t recordNumber, Spot* spot);
  // An entry found by findEntry() in a leaf that was not decoded.
  struct StoredEntry {
    std::uint32_t leafOffset = kNoPage;  // kNoPage: none
    std::uint32_t index = 0;
    std::uint32_t recordNumber = 0;
  };
  // find() for a caller that needs the entry found, not its decoded leaf: a
  // leaf the decoded tier does not hold is searched in its stored form
  // (searchLeaf), and the entry comes back in *entry with its key in
  // `foundKey` (keyLength() bytes); a decoded leaf gives *spot as find()
  // does. Neither is set when no entry satisfies the bound. Same entry as
  // find().
  Status findEntry(KeyBound bound, const std::uint8_t* key, std::size_t length, std::uint32_t recordNumber,
                   Spot* spot, StoredEntry* entry, std::uint8_t* foundKey);
  // The leaf at `offset` decoded (a cursor coming back to an entry found by
  // findEntry); null when the page there is no leaf.
  Status loadLeaf(std::uint32_t offset, CdxPage** page);
  Status first(Spot* spot);
  Status last(Spot* spot);
  // Next / previous stored entry; *moved false (spot unchanged) at the end.
  Status forward(Spot* spot, bool* moved);
  Status backward(Spot* spot, bool* moved);

  // Estimated place of the entry (key, record number) among the stored
  // entries, as a fraction: 0 for the first, 1 for the last; counted from the
  // end when `backwards` (a descending tag). An absent entry gets the place of
  // the stored entry that would follow it (1 past the last). 0 when the tree
  // holds fewer than two entries.
  Status fractionOf(const std::uint8_t* key, std::uint32_t recordNumber, bool backwards, double* fraction);
  // The entry whose fraction (as fractionOf gives it) is nearest to
  // `fraction`, clamped to [0, 1]: the first entry for 0, the last for 1.
  // Invalid spot when the tree is empty.
  Status entryAtFraction(double fraction, bool backwards, Spot* spot);

  // Adds (key, record number); storing nothing when the entry (or, for a
  // unique tag, the key) is present.
  Status insert(const std::uint8_t* key, std::uint32_t recordNumber);
  // Removes the entry; NotFound (nothing changed) when absent.
  Status remove(const std::uint8_t* key, std::uint32_t recordNumber);

  std::uint32_t rootOffset() const { return m_root; }
  // Replaces the root (the header was re-read).
  void setRootOffset(std::uint32_t root) { m_root = root; }
  // Takes the tag as read from a new file (after a rebuild).
  void reset(std::uint32_t root, std::uint16_t keyLength, std::uint8_t padByte, bool unique) {
    m_root = root;
    m_keyLength = keyLength;
    m_padByte = padByte;
    m_unique = unique;
    m_rootChanged = false;
    ++m_modifications;
  }
  // True once since the root moved to another page (the header is due).
  bool takeRootChanged() {
    bool changed = m_rootChanged;
    m_rootChanged = false;
    return changed;
  }
  bool rootChanged() const { return m_rootChanged; }
  std::uint16_t keyLength() const { return m_keyLength; }
  std::uint8_t padByte() const { return m_padByte; }
  void setPadByte(std::uint8_t pad) { m_padByte = pad; }
  bool unique() const { return m_unique; }
  // Changes with every insert and remove; cursors compare it.
  std::uint64_t modificationCount() const { return m_modifications; }
  PageStore& store() { return m_store; }

 private:
  struct PathStep {
    CdxPage* page;
    std::uint32_t index;  // child taken (interior) or entry position (leaf)
  };

  Status load(std::uint32_t offset, bool sequential, CdxPage** page);
  Status loadRoot(CdxPage** page);
  std::uint32_t firstSatisfying(const CdxPage& page, KeyBound bound, const std::uint8_t* key, std::size_t length,
                                std::uint32_t recordNumber) const;
  Status skipEmptyForward(CdxPage* from, Spot* spot, bool* found);
  Status skipEmptyBackward(CdxPage* from, Spot* spot, bool* found);
  // The rightmost path as the position estimates weigh it (see the top of
  // this file): the page at each depth and the weight of its last child.
  struct RightEdge {
    std::uint32_t offsets[kMaxTreeDepth];
    double lastChildWeights[kMaxTreeDepth];  // of the pages above the last
    int depth = 0;                           // pages on the path
    double lastShareStart = 0;               // 0 for an empty or one-entry tree
  };
  Status readRightEdge(RightEdge* edge);
  // Weight of the last child of `page`, met `depth` pages below the root; its
  // other children (entries of a leaf) weigh 1. *total: all of them together.
  static double lastChildWeight(const RightEdge& edge, int depth, const CdxPage& page, double* total);
  std::uint64_t maxSiblingSteps() const { return m_store.fileEnd() / kPageSize + 1; }

  // Walks m_path upwards from `level`: splits (or shares) pages that no
  // longer fit, adds a root above a split root and sets every parent entry
  // to its child's last entry, stopping at the first parent left unchanged.
  // `atEnd`: the leaf gained an entry at the end of the rightmost leaf.
  Status repair(std::size_t level, bool atEnd);
  // Sets the entry of m_path[level - 1] that leads to m_path[level] to that
  // page's last entry (the page holds entries); false when it already was.
  bool followChild(std::size_t level);
  Status split(CdxPage* page, bool atEnd, std::vector<CdxPage*>* added);
  void chooseLeafCuts(CdxPage& page, bool atEnd, std::vector<std::uint32_t>* cuts);
  // Moves entries of the overfull leaf at m_path[level] to a neighbour under
  // the same parent when both then fit; *shared says whether it did. The
  // parent's entry for a left neighbour is set here, the one for the page
  // itself by the caller.
  Status shareWithNeighbour(std::size_t level, bool* shared);
  Status growRoot(CdxPage* oldRoot, const std::vector<CdxPage*>& added, CdxPage** newRoot);
  Status unlinkFromLevel(CdxPage* page);

  PageStore& m_store;
  std::uint32_t m_root;
  std::uint16_t m_keyLength;
  std::uint8_t m_padByte;
  bool m_unique;
  bool m_rootChanged = false;
  std::uint64_t m_modifications = 0;
  std::vector<PathStep> m_path;
};

}  // namespace engine::cdx
