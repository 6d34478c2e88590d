// list4.cpp: see dbtool/objects/list4.h.
#include "dbtool/objects/list4.h"

void List4::init() {
  lastNode = nullptr;
  selected = nullptr;
  nLink = 0;
}

void List4::add(LINK4* item) {
  if (item == nullptr) return;
  if (lastNode == nullptr) {
    // The list is circular: a single item points to itself in both directions, and lastNode marks
    // the end.
    item->n = item->p = item;
    lastNode = item;
    nLink = 1;
    return;
  }
  // Appending means inserting after the current last node, which makes the item the new last.
  addAfter(lastNode, item);
}

void List4::addAfter(LINK4* anchor, LINK4* item) {
  if (item == nullptr) return;
  // An empty list or a null anchor falls back to add, which appends at the end.
  if (lastNode == nullptr || anchor == nullptr) {
    add(item);
    return;
  }
  item->p = anchor;
  item->n = anchor->n;
  anchor->n->p = item;
  anchor->n = item;
  // Inserting after the last node moves the end marker to the new item.
  if (anchor == lastNode) lastNode = item;
  ++nLink;
}

void List4::addBefore(LINK4* anchor, LINK4* item) {
  if (item == nullptr) return;
  if (lastNode == nullptr || anchor == nullptr) {
    add(item);
    return;
  }
  item->n = anchor;
  item->p = anchor->p;
  anchor->p->n = item;
  // addBefore never moves lastNode, even when anchor is the first node.
  anchor->p = item;
  ++nLink;
}

LINK4* List4::next(const LINK4* link) const {
  if (link == nullptr) return first();
  // next(nullptr) starts at the first node. The walk stops with nullptr at lastNode instead of
  // wrapping around the circle.
  return link == lastNode ? nullptr : link->n;
}

LINK4* List4::prev(const LINK4* link) const {
  if (link == nullptr) return lastNode;
  // prev(nullptr) starts at the last node and stops with nullptr at the first node.
  return link == first() ? nullptr : link->p;
}

LINK4* List4::pop() {
  LINK4* item = lastNode;
  // Removes and returns the last node. On an empty list it returns nullptr, which remove ignores.
  remove(item);
  return item;
}

void List4::remove(LINK4* item) {
  if (item == nullptr || lastNode == nullptr) return;
  // A removed node must not stay selected.
  if (selected == item) selected = nullptr;
  if (nLink == 1) {
    lastNode = nullptr;
  } else {
    item->p->n = item->n;
    item->n->p = item->p;
    if (item == lastNode) lastNode = item->p;
  }
  // The removed node's links are cleared, so it no longer points into the list.
  item->n = item->p = nullptr;
  --nLink;
}

void Single4::add(Single4* item) {
  if (item == nullptr) return;
  // The item is inserted directly after this node, so nodes come back from pop in last-in,
  // first-out order.
  item->m_next = m_next;
  m_next = item;
}

Single4* Single4::pop() {
  Single4* item = m_next;
  if (item != nullptr) {
    m_next = item->m_next;
    item->m_next = nullptr;
  }
  return item;
}

void Single4distant::next() {
  // The cursor follows m_previous, and pop removes the node after it.
  if (m_previous != nullptr) m_previous = m_previous->m_next;
}

Single4* Single4distant::pop() { return m_previous == nullptr ? nullptr : m_previous->pop(); }
