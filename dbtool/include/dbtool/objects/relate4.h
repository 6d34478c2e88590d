// relate4.h: relations of the exported object layer over engine::Relation.
// Relate4set is the top of a relation tree (its master table); Relate4 a
// slave joined by a master expression on a slave tag; Relate4iterator walks
// a tree depth first (a relation, then its slaves in the order they were
// added). The engine owns every relation until the top one is freed or its
// master table closes.
// Queries, sorted relations and callbacks are not offered by this engine:
// those methods change nothing and return -1.
#pragma once

#include <vector>

#include "dbtool/legacy_types.h"
#include "dbtool/objects/data4.h"
#include "dbtool/objects/tag4.h"

class Relate4 {
 public:
  Relate4() = default;
  explicit Relate4(RELATE4St* relation) : m_relation(relation) {}
  Relate4(Relate4& master, Data4& slave, const char* masterExpression, Tag4& slaveTag) {
    (void)init(master, slave, masterExpression, slaveTag);
  }

  // Adds `slave` under `master`, joined by `masterExpression` (over the
  // master's table) on `slaveTag`. 0, or the engine's error value.
  int init(Relate4& master, Data4& slave, const char* masterExpression, Tag4& slaveTag);
  RELATE4St* relation() const { return m_relation; }
  bool isValid() const { return m_relation != nullptr; }
  // The relation's own table: the slave, or the master for a top relation.
  Data4 data() const;
  Data4 master() const;
  const char* masterExpr() const;
  // Positions this slave from its master's current record (no match: end of file).
  int doOne();
  // Key length compared between master value and slave key: kept; the
  // engine always compares the master expression's whole value.
  int matchLen(int length);
  // What a missing slave record means; kept, the slave reads as blank either way.
  int errorAction(int action);
  int type(int relationType);

 protected:
  RELATE4St* m_relation = nullptr;

 private:
  int m_matchLength = -1;
  int m_errorAction = 0;
  int m_type = 0;
};

class Relate4set : public Relate4 {
 public:
  Relate4set() = default;
  explicit Relate4set(Data4& master) { (void)init(master); }
  explicit Relate4set(RELATE4St* top) : Relate4(top) {}

  int init(Data4& master);
  // Positions every slave of the tree from the current master record.
  int doAll();
  int top();
  int bottom();
  int skip(long count = 1);
  int eof() const;
  // Locks every table of the tree (whole-table locks); on failure the locks
  // taken are released and the failure returned.
  int lock();
  int unlock();
  // Releases the tree; with closeFiles also closes its slave tables.
  int free(int closeFiles = 0);
  int querySet(const char* expression);
  int sortSet(const char* expression);
  int callbackSet(void (*callback)(void*), void* context);

 private:
  void collectTables(RELATE4St* relation, std::vector<DATA4St*>* out) const;
};

class Relate4iterator : public Relate4 {
 public:
  Relate4iterator() = default;
  explicit Relate4iterator(const Relate4& start) : Relate4(start.relation()) {}
  // Moves to the next relation depth first; 1 when moved, 0 at the end
  // (the iterator then names no relation).
  int next();

 private:
  std::vector<std::pair<RELATE4St*, std::size_t>> m_path;  // ancestors and the next child to visit
};
