// expr4.h: Expr4, a parsed dBASE expression over one table's current record
// (an EXPR4St). An Expr4 is a handle: copies share the expression, and
// free() releases it (destruction does not, as in the engine interface).
// The table must stay open while the expression is used.
#pragma once

#include <memory>
#include <string>

#include "dbtool/legacy_types.h"
#include "dbtool/objects/data4.h"
#include "engine/status.h"

namespace dbtool {
// Parses `source` against `table`; the engine's expression error otherwise.
engine::Result<std::unique_ptr<EXPR4St>> parseExpression(DATA4St* table, const char* source);
// The value for the table's current record, as the engine shows it:
// character values exactly the expression's length, numbers right-aligned,
// dates CCYYMMDD, logicals "T" or "F".
std::string expressionText(const EXPR4St& expression);
}  // namespace dbtool

class Expr4 {
 public:
  Expr4() = default;
  explicit Expr4(EXPR4St* expression) : m_expr(expression) {}
  Expr4(Data4& data, const char* source) { (void)parse(data, source); }

  // 0, or the engine's expression error value (reported to the handle).
  int parse(Data4& data, const char* source);
  EXPR4St* expr() const { return m_expr; }
  bool isValid() const { return m_expr != nullptr; }

  // The value for the current record as text (held by the object until its
  // next call), as a number, as a truth value.
  const char* str();
  double getDouble() const;
  int isTrue() const;
  int len() const;
  // 'C' character, 'N' numeric, 'D' date, 'L' logical; '\0' when invalid.
  char type() const;
  const char* source() const;
  // Expressions of this engine never yield null.
  int isNull() const { return 0; }
  Data4 data() const { return Data4(m_expr == nullptr ? nullptr : m_expr->data); }
  void free();

 private:
  EXPR4St* m_expr = nullptr;
  std::string m_value;
};
