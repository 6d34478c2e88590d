// relate4.cpp: see dbtool/objects/relate4.h.
#include "dbtool/objects/relate4.h"

#include "objects/legacy_codes.h"

int Relate4::init(Relate4& master, Data4& slave, const char* masterExpression, Tag4& slaveTag) {
  // The pointer is reset first, so any failure leaves this relation uninitialized.
  m_relation = nullptr;
  if (master.m_relation == nullptr || !slave.isValid() || masterExpression == nullptr) return engine::kErrParameter;
  // The new relation hangs below master's relation. Its slave rows are located through slaveTag,
  // which may hold no tag.
  auto created = master.m_relation->createSlave(slave.table(), masterExpression, slaveTag.tag());
  if (!created.ok()) return dbtool::legacy::fromStatus(slave.table()->engine(), created.status());
  m_relation = *created;
  return 0;
}

Data4 Relate4::data() const {
  if (m_relation == nullptr) return Data4();
  // The top relation has no slave table, so its data is the master table itself.
  return Data4(m_relation->slaveTable() != nullptr ? m_relation->slaveTable() : &m_relation->master());
}

Data4 Relate4::master() const { return Data4(m_relation == nullptr ? nullptr : &m_relation->master()); }

const char* Relate4::masterExpr() const { return m_relation == nullptr ? "" : m_relation->masterExpressionText().c_str(); }

int Relate4::doOne() {
  if (m_relation == nullptr) return engine::kErrParameter;
  return dbtool::legacy::fromStatus(m_relation->master().engine(), m_relation->doOne());
}

int Relate4::matchLen(int length) {
  // A negative length only queries the current value; any other value replaces it. The current
  // value is returned either way.
  if (length >= 0) m_matchLength = length;
  return m_matchLength;
}

// Replaces the stored value and returns the previous one.
int Relate4::errorAction(int action) {
  const int previous = m_errorAction;
  m_errorAction = action;
  return previous;
}

int Relate4::type(int relationType) {
  const int previous = m_type;
  m_type = relationType;
  return previous;
}

int Relate4set::init(Data4& master) {
  // createRelation may return nullptr, which leaves the set uninitialized and gives kErrParameter.
  m_relation = master.isValid() ? master.table()->engine().createRelation(master.table()) : nullptr;
  return m_relation != nullptr ? 0 : engine::kErrParameter;
}

int Relate4set::doAll() {
  if (m_relation == nullptr) return engine::kErrParameter;
  return dbtool::legacy::fromStatus(m_relation->master().engine(), m_relation->doAll());
}

int Relate4set::top() {
  if (m_relation == nullptr) return engine::kErrParameter;
  int rc = dbtool::legacy::fromStatus(m_relation->master().engine(), m_relation->top());
  // A successful move that leaves the master at end of file, such as on an empty master, is
  // reported as kResultEof.
  return rc == 0 && m_relation->master().eof() ? engine::kResultEof : rc;
}

int Relate4set::bottom() {
  if (m_relation == nullptr) return engine::kErrParameter;
  engine::Engine& handle = m_relation->master().engine();
  // bottom positions only the master, then doAll brings every slave into line with it; the first
  // failure stops the call.
  int rc = dbtool::legacy::fromStatus(handle, m_relation->master().bottom());
  if (rc != 0) return rc;
  rc = dbtool::legacy::fromStatus(handle, m_relation->doAll());
  return rc == 0 && m_relation->master().eof() ? engine::kResultEof : rc;
}

int Relate4set::skip(long count) {
  if (m_relation == nullptr) return engine::kErrParameter;
  int rc = dbtool::legacy::fromStatus(m_relation->master().engine(), m_relation->skip(count));
  // As in top, a successful skip past the last master record becomes kResultEof.
  return rc == 0 && m_relation->master().eof() ? engine::kResultEof : rc;
}

// An uninitialized set counts as being at end of file.
int Relate4set::eof() const { return m_relation == nullptr || m_relation->master().eof() ? 1 : 0; }

// Pre-order walk: each relation's table comes before its slaves' tables. For the top relation the
// master therefore lands at index 0, which free relies on to skip it.
void Relate4set::collectTables(RELATE4St* relation, std::vector<DATA4St*>* out) const {
  out->push_back(relation->slaveTable() != nullptr ? relation->slaveTable() : &relation->master());
  for (RELATE4St* r : relation->slaves()) collectTables(r, out);
}

int Relate4set::lock() {
  if (m_relation == nullptr) return engine::kErrParameter;
  std::vector<DATA4St*> tables;
  collectTables(m_relation, &tables);
  for (std::size_t i = 0; i < tables.size(); ++i) {
    // Locking is all or nothing. If the third of three tables fails, the first two are unlocked
    // and the third's status is returned.
    engine::Status st = tables[i]->lockFile();
    if (!st.ok()) {
      for (std::size_t j = 0; j < i; ++j) tables[j]->unlock();
      return dbtool::legacy::fromStatus(tables[i]->engine(), st);
    }
  }
  return 0;
}

int Relate4set::unlock() {
  if (m_relation == nullptr) return 0;
  std::vector<DATA4St*> tables;
  collectTables(m_relation, &tables);
  // Unlock results are ignored, and 0 is returned even when nothing was set up.
  for (DATA4St* t : tables) t->unlock();
  return 0;
}

int Relate4set::free(int closeFiles) {
  if (m_relation == nullptr) return 0;
  std::vector<DATA4St*> tables;
  // Tables are collected before m_relation->free(), so the list is ready once the relation is
  // gone.
  collectTables(m_relation, &tables);
  m_relation->free();
  m_relation = nullptr;
  int first = 0;
  if (closeFiles != 0) {
    // The master stays open: it belongs to the caller.
    for (std::size_t i = 1; i < tables.size(); ++i) {
      engine::Engine& handle = tables[i]->engine();
      engine::Status st = tables[i]->close();
      // Each table is closed and then forgotten by its engine, even when the close failed, and
      // closing continues past errors.
      handle.forget(tables[i]);
      // Only the first close error is kept and returned.
      if (!st.ok() && first == 0) first = st.engineError();
    }
  }
  return first;
}

int Relate4set::querySet(const char* expression) {
  // A null or empty expression is accepted as a no-op; anything else returns kNotSupported.
  return expression == nullptr || *expression == '\0' ? 0 : dbtool::legacy::kNotSupported;
}

int Relate4set::sortSet(const char* expression) {
  return expression == nullptr || *expression == '\0' ? 0 : dbtool::legacy::kNotSupported;
}

int Relate4set::callbackSet(void (*)(void*), void*) { return dbtool::legacy::kNotSupported; }

// Depth-first, pre-order walk over the relation tree. m_path holds each ancestor with the index of
// its next slave to visit. Example: for a root with slaves A and B, where A has slave A1, calls
// visit A, A1, then B, and the fourth call returns 0.
int Relate4iterator::next() {
  if (m_relation == nullptr) return 0;
  // Down to the first slave when there is one.
  if (!m_relation->slaves().empty()) {
    m_path.emplace_back(m_relation, 1);
    m_relation = m_relation->slaves().front();
    return 1;
  }
  // Otherwise to the next slave of the nearest ancestor that has one left.
  while (!m_path.empty()) {
    auto& [parent, nextChild] = m_path.back();
    if (nextChild < parent->slaves().size()) {
      m_relation = parent->slaves()[nextChild++];
      return 1;
    }
    m_path.pop_back();
  }
  m_relation = nullptr;
  return 0;
}
