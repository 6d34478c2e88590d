// list0.h: LIST0, indexed access (from 0) to the nodes of a LIST4St list
// with a cached cursor: the last index reached and its node. Each access
// walks from the nearest of the cached node, the first node and the last
// node. The cache belongs to one list at a time: it is refilled (index
// count - 1 at the last node) whenever the list's count or last node differs
// from when it was filled. A list changed without either of those changing
// (a node replaced in the middle) must not be read through an old cache:
// reset() forgets it.
#pragma once

#include "dbtool/objects/list4.h"

class LIST0 {
 public:
  LIST0() = default;

  // The node at `index`; an index outside 0 .. count-1 reports the internal
  // fault "list->n_link <= item" and gives null.
  LINK4* l0seq(LIST4St* list, int index);
  // The item stored in that node (items begin with their LINK4), or null.
  void* l0ptr(LIST4St* list, int index) { return l0seq(list, index); }
  void reset();
  // Nodes walked by the last l0seq (for the access-pattern checks).
  int lastWalkLength() const { return m_lastWalk; }

 private:
  int m_cachedIndex = -1;
  LINK4* m_cachedNode = nullptr;
  unsigned m_cachedCount = 0;
  LINK4* m_cachedLast = nullptr;
  int m_lastWalk = 0;
};
