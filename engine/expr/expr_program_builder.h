// expr_program_builder.h: builds a Program node by node while the parser
// reads the source, checking operand types and fixing result lengths.
// Invariants: a node is added only after its children; every node added
// satisfies the invariants of expr_program.h; after the first error every
// call returns kNoNode and the first error is the one reported.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "engine/status.h"
#include "expr/expr_lexer.h"
#include "expr/expr_program.h"
#include "expr/expression.h"

namespace engine::expr {

inline constexpr int kNoNode = -1;

class ProgramBuilder {
 public:
  explicit ProgramBuilder(std::string_view source);

  // Each returns the new node's index, or kNoNode when the operands do not
  // fit (the error is kept; see status()). `position` is where the
  // construct starts in the source, for the message.
  int field(const FieldInfo& field, std::size_t position);
  int characterLiteral(std::string_view text, std::size_t position);
  int numberLiteral(double value, int decimals, std::size_t position);
  int logicalLiteral(bool value, std::size_t position);
  int unary(TokenKind op, int operand, std::size_t position);
  int binary(TokenKind op, int left, int right, std::size_t position);
  // Adds a node whose children and type are already checked. Character
  // nodes longer than kMaxCharacterLength are refused here.
  int add(Node node, int characterLength, std::size_t position);

  const Node& node(int index) const { return m_program.nodes[index]; }
  // The value of a Numeric node that reads neither record nor clock; false
  // for any other node.
  bool constantNumber(int index, double& value) const;

  // Records an error (the first one wins) and returns kNoNode.
  int fail(int engineError, std::size_t position, std::string_view what);
  bool failed() const { return !m_status.ok(); }
  const Status& status() const { return m_status; }

  Program takeProgram(int root);

 private:
  std::string_view m_source;
  Program m_program;
  Status m_status;
};

// "Character", "Numeric", "Date" or "Logical".
std::string_view typeName(ValueType type);

}  // namespace engine::expr
