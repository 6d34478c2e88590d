// relation.h: a relation positions slave tables from a master table's
// current record: the master expression's value is sought in each slave's
// tag; a slave without a matching record stands at end of file (blank).
// A relation tree has one master; slaves may have slaves of their own.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/status.h"

namespace engine {

class Engine;
class Table;
class Tag;
namespace expr { class Expression; }

class Relation {
 public:
  ~Relation();
  Table& master() const { return *m_master; }
  // Adds `slave`, joined by `masterExpression` (over this relation's master
  // table) on `slaveTag` (a tag of the slave; null = the slave's selected tag).
  Result<Relation*> createSlave(Table* slave, const std::string& masterExpression, Tag* slaveTag);
  const std::vector<Relation*>& slaves() const { return m_slaveList; }
  Table* slaveTable() const { return m_slave; }
  Tag* slaveTag() const { return m_slaveTag; }
  // The master expression's value for the master's current record (slaves only).
  std::string masterKey() const;
  const std::string& masterExpressionText() const { return m_expressionText; }
  // Positions every slave (recursively) from its master's current record.
  Status doAll();
  // Positions this slave only.
  Status doOne();
  // Moves the master and repositions the slaves.
  Status top();
  Status skip(long count);
  // Releases the relation tree (this must be the top relation).
  void free();

 private:
  friend class Engine;
  Relation() = default;
  Engine* m_engine = nullptr;
  Table* m_master = nullptr;   // table whose record drives this relation's slave(s)
  Table* m_slave = nullptr;    // null for the top relation
  Tag* m_slaveTag = nullptr;
  std::string m_expressionText;
  std::unique_ptr<expr::Expression> m_expression;
  std::vector<std::unique_ptr<Relation>> m_slaves;
  std::vector<Relation*> m_slaveList;
};

}  // namespace engine
