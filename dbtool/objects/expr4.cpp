// expr4.cpp: see dbtool/objects/expr4.h.
#include "dbtool/objects/expr4.h"

#include "objects/legacy_codes.h"

namespace dbtool {

// Needs both a table and source text. On success the result owns the parsed expression and
// remembers the table it will be evaluated against.
engine::Result<std::unique_ptr<EXPR4St>> parseExpression(DATA4St* table, const char* source) {
  if (table == nullptr || source == nullptr)
    return engine::Status::invalid(engine::kErrParameter, "expression without a table or text");
  auto parsed = table->parseExpression(source);
  if (!parsed.ok()) return parsed.status();
  auto e = std::make_unique<EXPR4St>();
  e->data = table;
  e->parsed = parsed.take();
  return e;
}

std::string expressionText(const EXPR4St& e) {
  if (e.data == nullptr || !e.parsed) return std::string();
  // Evaluated against the table's current record, so the text follows record movement.
  return e.parsed->asText(engine::expr::RecordView{e.data->recordBuffer(), e.data->recordNumber()});
}

}  // namespace dbtool

int Expr4::parse(Data4& data, const char* source) {
  // Cleared first so a failed parse leaves no expression. On success, release hands ownership to
  // the raw pointer, which free deletes.
  m_expr = nullptr;
  if (!data.isValid()) return engine::kErrParameter;
  auto parsed = dbtool::parseExpression(data.table(), source);
  if (!parsed.ok()) return dbtool::legacy::fromStatus(data.table()->engine(), parsed.status());
  m_expr = parsed.take().release();
  return 0;
}

const char* Expr4::str() {
  // Cached in m_value; the pointer stays valid until the next str or free.
  m_value = m_expr == nullptr ? std::string() : dbtool::expressionText(*m_expr);
  return m_value.c_str();
}

double Expr4::getDouble() const {
  if (m_expr == nullptr || m_expr->data == nullptr) return 0.0;
  // Evaluates against the current record buffer and record number of the table the expression was
  // parsed on.
  return m_expr->parsed->asNumber(engine::expr::RecordView{m_expr->data->recordBuffer(), m_expr->data->recordNumber()});
}

int Expr4::isTrue() const {
  if (m_expr == nullptr || m_expr->data == nullptr) return 0;
  return m_expr->parsed->isTrue(engine::expr::RecordView{m_expr->data->recordBuffer(), m_expr->data->recordNumber()}) ? 1
                                                                                                                      : 0;
}

int Expr4::len() const { return m_expr == nullptr ? 0 : m_expr->parsed->length(); }

// Maps the four value types to the letters C, N, D and L; anything else gives a null character.
char Expr4::type() const {
  if (m_expr == nullptr) return '\0';
  switch (m_expr->parsed->type()) {
    case engine::expr::ValueType::Character: return 'C';
    case engine::expr::ValueType::Numeric: return 'N';
    case engine::expr::ValueType::Date: return 'D';
    case engine::expr::ValueType::Logical: return 'L';
  }
  return '\0';
}

const char* Expr4::source() const { return m_expr == nullptr ? "" : m_expr->parsed->source().c_str(); }

void Expr4::free() {
  // Deleting a null pointer has no effect, so a second free only clears m_value again.
  delete m_expr;
  m_expr = nullptr;
  m_value.clear();
}
