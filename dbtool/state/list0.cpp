// list0.cpp: see dbtool/state/list0.h.
#include "dbtool/state/list0.h"

#include "dbtool/legacy_report.h"

namespace {
constexpr const char* kListSource = "..\\P0l0seq";
constexpr unsigned kOutOfRangeLine = 25;
}  // namespace

void LIST0::reset() {
  m_cachedIndex = -1;
  m_cachedNode = nullptr;
  m_cachedCount = 0;
  m_cachedLast = nullptr;
}

// The list is circular with lastNode->n as the first node. The walk starts from whichever is
// nearest: the first node, the last node or the node cached by the previous call. The cache is
// reset when the list's count or last node has changed.
LINK4* LIST0::l0seq(LIST4St* list, int index) {
  m_lastWalk = 0;
  if (list == nullptr || index < 0 || static_cast<unsigned>(index) >= list->nLink || list->lastNode == nullptr) {
    dbtool::internalFault("list->n_link <= item", kListSource, kOutOfRangeLine);
    return nullptr;
  }
  const int count = static_cast<int>(list->nLink);
  if (m_cachedNode == nullptr || m_cachedCount != list->nLink || m_cachedLast != list->lastNode) {
    m_cachedIndex = count - 1;
    m_cachedNode = list->lastNode;
    m_cachedCount = list->nLink;
    m_cachedLast = list->lastNode;
  }
  const int c = m_cachedIndex;
  LINK4* node = nullptr;
  int steps = 0;
  bool forward = true;
  if (index > c) {
    // Past the cached position, walking back from the end is shorter beyond the midpoint: count
    // 10, c 2, index 7 gives (10+2)/2 = 6, so it walks back 2 from the last node instead of
    // forward 5.
    if (index > (count + c) / 2) {
      node = list->lastNode;
      steps = count - 1 - index;
      forward = false;
    } else {
      node = m_cachedNode;
      steps = index - c;
    }
  } else if (index > c / 2) {
    node = m_cachedNode;
    steps = c - index;
    forward = false;
  } else {
    node = list->lastNode->n;  // the first node
    steps = index;
  }
  for (int i = 0; i < steps; ++i) node = forward ? node->n : node->p;
  m_lastWalk = steps;
  m_cachedIndex = index;
  m_cachedNode = node;
  return node;
}
