// list4.h: the intrusive linked lists of the exported object layer.
// LINK4 is the node a list item begins with (derive the item from it);
// LIST4St is a circular doubly linked list (lastNode->n is the first node),
// with a selected node and a count; List4 adds the operations. Single4 is a
// singly linked node list, and Single4distant a cursor that can remove the
// node it stands on. The lists never own their items.
// Invariants: nLink equals the number of nodes reachable from lastNode; a
// node is in at most one list at a time.
#pragma once

struct LINK4 {
  LINK4* n = nullptr;
  LINK4* p = nullptr;
};

struct LIST4St {
  LINK4* lastNode = nullptr;
  LINK4* selected = nullptr;
  unsigned nLink = 0;
};

class List4 : public LIST4St {
 public:
  List4() = default;
  List4(const List4&) = delete;
  List4& operator=(const List4&) = delete;

  // Forgets every node (they are not touched).
  void init();
  // Adds at the end.
  void add(LINK4* item);
  void addAfter(LINK4* anchor, LINK4* item);
  void addBefore(LINK4* anchor, LINK4* item);
  LINK4* first() const { return lastNode == nullptr ? nullptr : lastNode->n; }
  LINK4* last() const { return lastNode; }
  // The node after `link` (the first for null); null after the last.
  LINK4* next(const LINK4* link = nullptr) const;
  // The node before `link` (the last for null); null before the first.
  LINK4* prev(const LINK4* link = nullptr) const;
  // Removes and returns the last node; null when empty.
  LINK4* pop();
  void remove(LINK4* item);
  unsigned numNodes() const { return nLink; }
};

class Single4 {
 public:
  Single4() = default;
  // Puts `item` right after this node.
  void add(Single4* item);
  Single4* next() const { return m_next; }
  // Removes and returns the node after this one; null when none.
  Single4* pop();
  void init() { m_next = nullptr; }

 private:
  friend class Single4distant;
  Single4* m_next = nullptr;
};

// A cursor over a Single4 list that remembers the node before the current
// one, so that the current node can be removed.
class Single4distant {
 public:
  // Stands on the node after `head` (the list's first item).
  void toTop(Single4* head) { m_previous = head; }
  Single4* toItem() const { return m_previous == nullptr ? nullptr : m_previous->m_next; }
  void next();
  // Removes the current node and stands on its successor.
  Single4* pop();

 private:
  Single4* m_previous = nullptr;
};
