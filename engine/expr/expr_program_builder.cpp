// expr_program_builder.cpp: node construction and operator typing (see
// expr_program_builder.h).
// Field storage (which type letter reads how many bytes) follows
// docs/formats/dbf.md, "Field types and storage"; a field whose width does
// not hold its binary form is read as raw characters instead.
#include "expr/expr_program_builder.h"

#include <algorithm>

#include "expr/expr_evaluator.h"
#include "expr/expr_text.h"

namespace engine::expr {

namespace {

// Display width and decimals of numbers that are not fields.
constexpr int kDefaultNumberWidth = 10;
// A DBF record is at most 65535 bytes; a field beyond that cannot exist.
constexpr std::uint32_t kMaxRecordLength = 65535;

// Ops whose value depends on the current record, its number or deletion flag, or the clock; add
// marks a node constant only when its op is absent here and every child is constant.
bool readsRecordOrClock(Op op) {
  switch (op) {
    case Op::FieldCharacter:
    case Op::FieldNumericText:
    case Op::FieldInteger:
    case Op::FieldDouble:
    case Op::FieldCurrency:
    case Op::FieldDate:
    case Op::FieldLogical:
    case Op::RecordNumber:
    case Op::Deleted:
    case Op::Today:
      return true;
    default:
      return false;
  }
}

// Spelling used only in error messages; NotEqual always shows as "<>", whichever of <>, # or !=
// was written.
std::string_view operatorName(TokenKind op) {
  switch (op) {
    case TokenKind::Plus: return "+";
    case TokenKind::Minus: return "-";
    case TokenKind::Star: return "*";
    case TokenKind::Slash: return "/";
    case TokenKind::Equal: return "=";
    case TokenKind::ExactEqual: return "==";
    case TokenKind::NotEqual: return "<>";
    case TokenKind::Less: return "<";
    case TokenKind::LessEqual: return "<=";
    case TokenKind::Greater: return ">";
    case TokenKind::GreaterEqual: return ">=";
    case TokenKind::Dollar: return "$";
    case TokenKind::And: return ".AND.";
    case TokenKind::Or: return ".OR.";
    case TokenKind::Not: return ".NOT.";
    default: return "?";
  }
}

// binary reaches this only for comparison kinds, so the default stands for the '$' token.
Op comparisonOp(TokenKind op) {
  switch (op) {
    case TokenKind::Equal: return Op::Equal;
    case TokenKind::ExactEqual: return Op::ExactEqual;
    case TokenKind::NotEqual: return Op::NotEqual;
    case TokenKind::Less: return Op::Less;
    case TokenKind::LessEqual: return Op::LessEqual;
    case TokenKind::Greater: return Op::Greater;
    case TokenKind::GreaterEqual: return Op::GreaterEqual;
    default: return Op::Contains;
  }
}

}  // namespace

// The "?" after the switch covers a ValueType value outside the four enumerators.
std::string_view typeName(ValueType type) {
  switch (type) {
    case ValueType::Character: return "Character";
    case ValueType::Numeric: return "Numeric";
    case ValueType::Date: return "Date";
    case ValueType::Logical: return "Logical";
  }
  return "?";
}

ProgramBuilder::ProgramBuilder(std::string_view source) : m_source(source) {}

// Only the first error is kept; later failures while the parse unwinds do not replace it.
// Returning kNoNode lets callers write return fail(...).
int ProgramBuilder::fail(int engineError, std::size_t position, std::string_view what) {
  if (m_status.ok()) m_status = Status::invalid(engineError, describeParseError(what, position, m_source));
  return kNoNode;
}

// Every node goes through here: a Character node gets its fixed length, other types ignore
// characterLength. depth is one more than the deepest child, constant holds only if every child
// is, and args below 0 are unused slots.
int ProgramBuilder::add(Node node, int characterLength, std::size_t position) {
  if (failed()) return kNoNode;
  if (node.type == ValueType::Character) {
    if (characterLength > kMaxCharacterLength)
      return fail(kErrParameter, position,
                  "result is " + std::to_string(characterLength) + " bytes long, more than the " +
                      std::to_string(kMaxCharacterLength) + " allowed");
    node.length = static_cast<std::uint16_t>(std::max(characterLength, 0));
  }
  int depth = 0;
  bool constant = !readsRecordOrClock(node.op);
  for (const int arg : node.args) {
    if (arg < 0) continue;
    depth = std::max<int>(depth, m_program.nodes[arg].depth);
    constant = constant && m_program.nodes[arg].constant;
  }
  // Example: a numeric literal has depth 1, so -(-(1)) has depth 3; a node that would reach
  // kMaxNesting + 1 is refused.
  if (depth + 1 > kMaxNesting)
    return fail(kErrExpression, position, "expression nested more than " + std::to_string(kMaxNesting) + " levels deep");
  node.depth = static_cast<std::uint16_t>(depth + 1);
  node.constant = constant;
  m_program.nodes.push_back(node);
  return static_cast<int>(m_program.nodes.size() - 1);
}

int ProgramBuilder::field(const FieldInfo& field, std::size_t position) {
  // Byte 0 of a record is the deletion flag, so offset 0 is refused, as is any field ending beyond
  // 65535 bytes.
  if (static_cast<std::uint64_t>(field.offset) + field.width > kMaxRecordLength || field.offset == 0)
    return fail(kErrFieldName, position, "field " + field.name + " lies outside the record");
  Node node;
  node.offset = field.offset;
  node.width = field.width;
  node.type = ValueType::Numeric;
  // length starts as the field width, the display width of N and F fields and the fixed length of
  // Character reads; I, B and Y replace it with 11, 20 and 20.
  node.length = field.width;
  node.decimals = static_cast<std::uint8_t>(std::min<int>(field.decimals, kMaxDecimals));
  switch (field.type) {
    case 'N':
    case 'F':
      node.op = Op::FieldNumericText;
      break;
    case 'I':
      node.op = Op::FieldInteger;
      node.length = 11;
      node.decimals = 0;
      break;
    case 'B':
      node.op = Op::FieldDouble;
      node.length = 20;
      break;
    case 'Y':
      node.op = Op::FieldCurrency;
      node.length = 20;
      node.decimals = 4;
      break;
    case 'D':
      node.op = Op::FieldDate;
      node.type = ValueType::Date;
      break;
    case 'L':
      node.op = Op::FieldLogical;
      node.type = ValueType::Logical;
      break;
    default:
      node.op = Op::FieldCharacter;
      node.type = ValueType::Character;
      break;
  }
  const bool binaryFits = (node.op != Op::FieldInteger || field.width >= 4) &&
                          ((node.op != Op::FieldDouble && node.op != Op::FieldCurrency) || field.width >= 8);
  if (!binaryFits) {
    node.op = Op::FieldCharacter;
    node.type = ValueType::Character;
  }
  if (node.op == Op::FieldInteger) node.width = 4;
  if (node.op == Op::FieldDouble || node.op == Op::FieldCurrency) node.width = 8;
  // The declared width is the Character length; a C field of width 300 fails here, above
  // kMaxCharacterLength.
  const int index = add(node, field.width, position);
  if (index == kNoNode) return kNoNode;
  m_program.recordBytesRead = std::max<std::uint32_t>(m_program.recordBytesRead, field.offset + node.width);
  std::string& blank = m_program.blankRecord;
  if (blank.size() < m_program.recordBytesRead) blank.resize(m_program.recordBytesRead, ' ');
  // New bytes of the blank record are blanks, and binary fields become zero bytes, as an append
  // writes them.
  if (node.op == Op::FieldInteger || node.op == Op::FieldDouble || node.op == Op::FieldCurrency)
    std::fill_n(blank.begin() + field.offset, node.width, '\0');
  return index;
}

int ProgramBuilder::characterLiteral(std::string_view text, std::size_t position) {
  Node node;
  node.op = Op::LiteralCharacter;
  node.type = ValueType::Character;
  // Text longer than kMaxCharacterLength never enters the pool; the length passed to add is capped
  // at 256, just over the limit, so add refuses the node.
  if (text.size() <= static_cast<std::size_t>(kMaxCharacterLength)) {
    node.offset = static_cast<std::uint32_t>(m_program.literals.size());
    node.width = static_cast<std::uint16_t>(text.size());
    m_program.literals.append(text);
  }
  return add(node, static_cast<int>(std::min<std::size_t>(text.size(), kMaxCharacterLength + 1)), position);
}

int ProgramBuilder::numberLiteral(double value, int decimals, std::size_t position) {
  Node node;
  node.op = Op::LiteralNumber;
  node.number = value;
  node.decimals = static_cast<std::uint8_t>(std::min(decimals, kMaxDecimals));
  // Display width is 10 plus the decimals and the point: "3.25" has 2 decimals and gets length 13.
  node.length = static_cast<std::uint16_t>(kDefaultNumberWidth + (node.decimals ? node.decimals + 1 : 0));
  return add(node, 0, position);
}

int ProgramBuilder::logicalLiteral(bool value, std::size_t position) {
  Node node;
  node.op = Op::LiteralLogical;
  node.type = ValueType::Logical;
  node.number = value ? 1 : 0;
  return add(node, 0, position);
}

int ProgramBuilder::unary(TokenKind op, int operand, std::size_t position) {
  if (failed()) return kNoNode;
  const Node& child = node(operand);
  // The new node starts as a copy of the child, so Negate and Not keep its length and decimals;
  // only args[0] points at the child.
  Node node = child;
  node.args[0] = operand;
  node.args[1] = node.args[2] = -1;
  if (op == TokenKind::Not) {
    if (child.type != ValueType::Logical)
      return fail(kErrParameter, position, ".NOT. needs a Logical operand, not " + std::string(typeName(child.type)));
    node.op = Op::Not;
    return add(node, 0, position);
  }
  if (child.type != ValueType::Numeric)
    return fail(kErrParameter, position,
                "unary " + std::string(operatorName(op)) + " needs a Numeric operand, not " + std::string(typeName(child.type)));
  // Unary plus adds no node and returns the operand's own index.
  if (op == TokenKind::Plus) return operand;
  node.op = Op::Negate;
  return add(node, 0, position);
}

int ProgramBuilder::binary(TokenKind op, int left, int right, std::size_t position) {
  if (failed()) return kNoNode;
  const Node& a = node(left);
  const Node& b = node(right);
  const ValueType ta = a.type;
  const ValueType tb = b.type;
  Node node;
  node.args[0] = left;
  node.args[1] = right;
  node.type = ValueType::Numeric;
  // Results default to the wider length and the larger decimals of the two operands; the cases
  // below override this where needed.
  node.length = std::max(a.length, b.length);
  node.decimals = std::max(a.decimals, b.decimals);
  const auto both = [&](ValueType t) { return ta == t && tb == t; };
  bool fits = false;
  int characterLength = 0;
  switch (op) {
    case TokenKind::Plus:
    case TokenKind::Minus: {
      const bool plus = op == TokenKind::Plus;
      fits = true;
      if (both(ValueType::Character)) {
        node.op = plus ? Op::Concat : Op::ConcatTrimmed;
        node.type = ValueType::Character;
        // Concatenation length is the sum: 200 and 100 bytes give 300, which add refuses.
        characterLength = a.length + b.length;
      } else if (both(ValueType::Numeric)) {
        node.op = plus ? Op::Add : Op::Subtract;
      } else if (ta == ValueType::Date && tb == ValueType::Numeric) {
        node.op = plus ? Op::DateAdd : Op::DateSubtract;
        node.type = ValueType::Date;
      } else if (plus && ta == ValueType::Numeric && tb == ValueType::Date) {
        node.op = Op::DateAdd;
        node.type = ValueType::Date;
        // Number + Date is stored as DateAdd with the date first, the argument order DateAdd uses.
        std::swap(node.args[0], node.args[1]);
      } else if (!plus && both(ValueType::Date)) {
        // Date minus Date gives a Numeric with the default width and no decimals.
        node.op = Op::DateDifference;
        node.length = kDefaultNumberWidth;
        node.decimals = 0;
      } else {
        fits = false;
      }
      break;
    }
    case TokenKind::Star:
    case TokenKind::Slash:
      fits = both(ValueType::Numeric);
      node.op = op == TokenKind::Star ? Op::Multiply : Op::Divide;
      if (op == TokenKind::Star)
        node.decimals = static_cast<std::uint8_t>(std::min(a.decimals + b.decimals, kMaxDecimals));
      break;
    case TokenKind::And:
    case TokenKind::Or:
      fits = both(ValueType::Logical);
      node.op = op == TokenKind::And ? Op::And : Op::Or;
      node.type = ValueType::Logical;
      break;
    default:
      node.op = comparisonOp(op);
      node.type = ValueType::Logical;
      // Comparisons need two operands of one type; $ accepts only Character, and Logical operands
      // allow only =, == and <>.
      if (ta == tb) {
        if (node.op == Op::Contains)
          fits = ta == ValueType::Character;
        else if (ta == ValueType::Logical)
          fits = node.op == Op::Equal || node.op == Op::ExactEqual || node.op == Op::NotEqual;
        else
          fits = true;
      }
      break;
  }
  if (!fits)
    return fail(kErrParameter, position,
                "operator " + std::string(operatorName(op)) + " does not apply to " + std::string(typeName(ta)) +
                    " and " + std::string(typeName(tb)));
  // decimals matter only for Numeric results, so Character, Date and Logical nodes keep 0.
  if (node.type != ValueType::Numeric) node.decimals = 0;
  return add(node, characterLength, position);
}

bool ProgramBuilder::constantNumber(int index, double& value) const {
  const Node& n = node(index);
  // Only constant Numeric nodes are evaluated now; anything else returns false and leaves value
  // unchanged.
  if (!n.constant || n.type != ValueType::Numeric) return false;
  // A constant node reads no field, so a record of one blank byte is enough.
  static const std::uint8_t kBlankRecord[1] = {' '};
  value = Evaluator(m_program, kBlankRecord, 0).number(index);
  return true;
}

// The program is moved out, so this is the builder's last use; root becomes Program::root.
Program ProgramBuilder::takeProgram(int root) {
  m_program.root = root;
  return std::move(m_program);
}

}  // namespace engine::expr
