// expr_program.h: the compiled form of an expression: a flat array of typed
// nodes, children before their parents, and the pool of literal texts.
// Invariants (established by ProgramBuilder, relied on by the evaluator):
//  - every node's children are valid indices below its own index, of the
//    types its operation expects;
//  - a Character node's length is 0..kMaxCharacterLength and fixed: its
//    evaluation writes exactly that many bytes;
//  - a field node reads only [offset, offset + width) of the record, and
//    Program::recordBytesRead covers every such range and the deletion flag;
//  - no node is deeper than kMaxNesting, which bounds the evaluator's stack.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "expr/expression.h"

namespace engine::expr {

// Longest Character value an expression may produce (index keys stop at 240).
inline constexpr int kMaxCharacterLength = 255;
// Deepest nesting of operators and calls; each level costs the evaluator a
// stack frame with a few character buffers.
inline constexpr int kMaxNesting = 100;

// A count or position taken from a number: truncated toward zero and
// bounded so that no conversion overflows; NaN counts as 0.
inline int toCount(double value) {
  if (value != value) return 0;
  if (value < -1e6) return -1000000;
  if (value > 1e6) return 1000000;
  return static_cast<int>(value);
}

enum class Op : std::uint8_t {
  // Leaves: fields by storage kind, literals.
  FieldCharacter,    // raw bytes (C, M, G and every type read as text)
  FieldNumericText,  // N, F: ASCII digits
  FieldInteger,      // I: LE int32
  FieldDouble,       // B: LE double
  FieldCurrency,     // Y: LE int64 x 10000
  FieldDate,         // D: CCYYMMDD
  FieldLogical,      // L
  LiteralCharacter,
  LiteralNumber,
  LiteralLogical,
  // Character results.
  Concat,         // a + b
  ConcatTrimmed,  // a - b: a's trailing blanks move behind b
  Upper,
  Lower,
  TrimRight,
  TrimLeft,
  TrimBoth,
  Substr,
  Left,
  Right,
  Str,
  Dtos,
  Dtoc,
  Space,
  // Numeric results.
  Negate,
  Add,
  Subtract,
  Multiply,
  Divide,
  DateDifference,
  RecordNumber,
  Val,
  Len,
  Abs,
  Int,
  Year,
  Month,
  Day,
  // Date results.
  DateAdd,       // args: date, number
  DateSubtract,  // args: date, number
  Today,
  Ctod,
  // Logical results.
  Deleted,
  Not,
  And,
  Or,
  Equal,
  ExactEqual,
  NotEqual,
  Less,
  LessEqual,
  Greater,
  GreaterEqual,
  Contains,
  // Any result type (the node's type says which).
  Iif,
  Max,
  Min,
};

struct Node {
  Op op = Op::LiteralNumber;
  ValueType type = ValueType::Numeric;
  std::uint8_t decimals = 0;   // Numeric: decimals shown by asText()
  std::uint16_t length = 0;    // Character: fixed result length; Numeric: display width
  std::int32_t args[3] = {-1, -1, -1};
  std::uint32_t offset = 0;    // field: record offset; character literal: offset in the pool
  std::uint16_t width = 0;     // field: bytes read; character literal: its length
  double number = 0;           // numeric literal; logical literal as 0 or 1
  std::uint16_t depth = 1;
  bool constant = false;       // reads neither the record nor the clock
};

struct Program {
  std::vector<Node> nodes;
  std::string literals;
  int root = -1;
  // Bytes at the start of a record that the expression may read (at least
  // the deletion flag).
  std::uint32_t recordBytesRead = 1;
  // A live record of recordBytesRead bytes with every field read empty, as
  // an append writes it: blanks, zero bytes in binary I, B and Y fields.
  std::string blankRecord = " ";
};

}  // namespace engine::expr
