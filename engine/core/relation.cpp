// relation.cpp: see engine/relation.h.
#include "engine/relation.h"

#include <algorithm>

#include "engine/engine.h"
#include "engine/table.h"
#include "expr/expression.h"

namespace engine {

Relation::~Relation() = default;

// A relation that already has a slave chains from that slave, so the expression is parsed against
// the slave table. The new relation is owned by m_slaves and also listed in m_slaveList.
Result<Relation*> Relation::createSlave(Table* slave, const std::string& masterExpression, Tag* slaveTag) {
  Table* master = m_slave != nullptr ? m_slave : m_master;
  if (slave == nullptr) return Status::invalid(kErrParameter, "relation without a slave table");
  auto parsed = master->parseExpression(masterExpression);
  if (!parsed.ok()) return parsed.status();
  auto rel = std::unique_ptr<Relation>(new Relation());
  rel->m_engine = m_engine;
  rel->m_master = master;
  rel->m_slave = slave;
  // Without a tag, the slave's tag selected at this moment is remembered and reselected on every
  // doOne.
  rel->m_slaveTag = slaveTag != nullptr ? slaveTag : slave->selected();
  rel->m_expressionText = masterExpression;
  rel->m_expression = parsed.take();
  Relation* raw = rel.get();
  m_slaves.push_back(std::move(rel));
  m_slaveList.push_back(raw);
  return raw;
}

std::string Relation::masterKey() const {
  if (!m_expression) return std::string();
  return m_expression->asText(expr::RecordView{m_master->recordBuffer(), m_master->recordNumber()});
}

Status Relation::doOne() {
  if (m_slave == nullptr) return Status::success();
  if (m_slaveTag != nullptr) m_slave->select(m_slaveTag);
  // At the master's end of file the slave goes to its end as well, as it does when the seek finds
  // no exact match.
  if (m_master->eof()) return m_slave->goEof();
  std::string key = masterKey();
  auto found = m_slave->seek(key);
  if (!found.ok()) return found.status();
  if (*found != SeekOutcome::Found) return m_slave->goEof();
  return Status::success();
}

Status Relation::doAll() {
  ENGINE_RETURN_IF_ERROR(doOne());
  // Depth first: each relation positions its slave before the slaves chained from it, and the
  // first failure stops the rest.
  for (Relation* r : m_slaveList) ENGINE_RETURN_IF_ERROR(r->doAll());
  return Status::success();
}

Status Relation::top() {
  ENGINE_RETURN_IF_ERROR(m_master->top());
  for (Relation* r : m_slaveList) ENGINE_RETURN_IF_ERROR(r->doAll());
  return Status::success();
}

// The master's skip outcome is dropped; only a failure keeps the slaves from following.
Status Relation::skip(long count) {
  auto moved = m_master->skip(count);
  if (!moved.ok()) return moved.status();
  for (Relation* r : m_slaveList) ENGINE_RETURN_IF_ERROR(r->doAll());
  return Status::success();
}

void Relation::free() {
  // Erasing from m_relations destroys this relation and the slaves it owns, so it must not be used
  // after the call.
  if (m_engine == nullptr) return;
  auto& all = m_engine->m_relations;
  all.erase(std::remove_if(all.begin(), all.end(), [this](const auto& r) { return r.get() == this; }), all.end());
}

}  // namespace engine
