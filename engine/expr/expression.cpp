// expression.cpp: the public Expression (see expression.h): a parsed
// Program plus the fast paths of index maintenance.
// Fast paths, chosen once at parse time and equal in result to the general
// evaluation:
//  - a key that concatenates Character fields ("SAL_NO+SEQ_NO") is a list of
//    (offset, width) copies, adjacent fields merged into one;
//  - the filters DELETED() and .NOT. DELETED() test the deletion flag byte.
// Key bytes follow docs/formats/cdx.md, "Key values and ordering": numbers
// and dates as ordered big-endian doubles, logicals as 'T'/'F', characters
// as they are.
// Invariant: a RecordView without bytes reads as a blank live record (as an
// append writes it), so evaluation never dereferences null.
#include "expr/expression.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <vector>

#include "engine/date.h"
#include "expr/expr_evaluator.h"
#include "expr/expr_parser.h"
#include "expr/expr_text.h"

namespace engine::expr {

namespace {

enum class FastPath { None, CharacterFields, Deleted, NotDeleted };

struct FieldCopy {
  std::uint32_t offset;
  std::uint32_t width;
};

// Collects the field copies of a tree of Concat nodes over Character fields,
// left to right; false when the tree holds anything else.
bool collectFieldCopies(const Program& program, int index, std::vector<FieldCopy>& copies) {
  const Node& node = program.nodes[index];
  if (node.op == Op::Concat)
    return collectFieldCopies(program, node.args[0], copies) && collectFieldCopies(program, node.args[1], copies);
  if (node.op != Op::FieldCharacter) return false;
  if (!copies.empty() && copies.back().offset + copies.back().width == node.offset)
    copies.back().width += node.width;
  else
    copies.push_back({node.offset, node.width});
  return true;
}

}  // namespace

struct Expression::Impl {
  std::string source;
  Program program;
  ValueType type = ValueType::Character;
  int length = 0;
  FastPath fastPath = FastPath::None;
  std::vector<FieldCopy> fieldCopies;

  const std::uint8_t* bytesOf(const RecordView& record) const {
    if (record.bytes != nullptr) return record.bytes;
    return reinterpret_cast<const std::uint8_t*>(program.blankRecord.data());
  }
  Evaluator evaluator(const RecordView& record) const {
    return Evaluator(program, bytesOf(record), record.recordNumber);
  }
  const Node& root() const { return program.nodes[program.root]; }
};

Expression::Expression(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}
Expression::~Expression() = default;
Expression::Expression(Expression&&) noexcept = default;
Expression& Expression::operator=(Expression&&) noexcept = default;

Result<Expression> Expression::parse(std::string_view source, const FieldCatalog& fields) {
  Result<Program> program = parseProgram(source, fields);
  if (!program.ok()) return program.status();
  auto impl = std::make_unique<Impl>();
  impl->source = std::string(source);
  impl->program = program.take();
  const Node& root = impl->root();
  impl->type = root.type;
  impl->length = root.type == ValueType::Character ? root.length : root.type == ValueType::Logical ? 1 : 8;

  if (root.op == Op::Deleted) {
    impl->fastPath = FastPath::Deleted;
  } else if (root.op == Op::Not && impl->program.nodes[root.args[0]].op == Op::Deleted) {
    impl->fastPath = FastPath::NotDeleted;
  } else if (collectFieldCopies(impl->program, impl->program.root, impl->fieldCopies)) {
    impl->fastPath = FastPath::CharacterFields;
  } else {
    impl->fieldCopies.clear();
  }
  return Expression(std::move(impl));
}

const std::string& Expression::source() const { return m_impl->source; }
ValueType Expression::type() const { return m_impl->type; }
int Expression::length() const { return m_impl->length; }
int Expression::keyLength() const { return m_impl->length; }

Value Expression::evaluate(const RecordView& record) const {
  const Evaluator evaluator = m_impl->evaluator(record);
  const int root = m_impl->program.root;
  Value value;
  value.type = m_impl->type;
  switch (m_impl->type) {
    case ValueType::Character:
      value.text.resize(m_impl->length);
      evaluator.character(root, value.text.data());
      break;
    case ValueType::Numeric:
      value.number = evaluator.number(root);
      break;
    case ValueType::Date: {
      const std::int32_t day = evaluator.dayNumber(root);
      value.number = day;
      value.text = date::fromDayNumber(day);
      break;
    }
    case ValueType::Logical:
      value.logical = evaluator.logical(root);
      break;
  }
  return value;
}

bool Expression::isTrue(const RecordView& record) const {
  switch (m_impl->fastPath) {
    case FastPath::Deleted:
      return m_impl->bytesOf(record)[0] == '*';
    case FastPath::NotDeleted:
      return m_impl->bytesOf(record)[0] != '*';
    default:
      return m_impl->type == ValueType::Logical && m_impl->evaluator(record).logical(m_impl->program.root);
  }
}

void Expression::makeKey(const RecordView& record, std::uint8_t* out) const {
  if (m_impl->fastPath == FastPath::CharacterFields) {
    const std::uint8_t* bytes = m_impl->bytesOf(record);
    for (const FieldCopy& copy : m_impl->fieldCopies) {
      std::memcpy(out, bytes + copy.offset, copy.width);
      out += copy.width;
    }
    return;
  }
  const Evaluator evaluator = m_impl->evaluator(record);
  const int root = m_impl->program.root;
  switch (m_impl->type) {
    case ValueType::Character:
      evaluator.character(root, reinterpret_cast<char*>(out));
      break;
    case ValueType::Numeric:
      encodeNumberKey(evaluator.number(root), out);
      break;
    case ValueType::Date:
      encodeNumberKey(evaluator.dayNumber(root), out);
      break;
    case ValueType::Logical:
      out[0] = evaluator.logical(root) ? 'T' : 'F';
      break;
  }
}

std::string Expression::asText(const RecordView& record) const {
  const Evaluator evaluator = m_impl->evaluator(record);
  const int root = m_impl->program.root;
  switch (m_impl->type) {
    case ValueType::Character: {
      std::string text(m_impl->length, ' ');
      evaluator.character(root, text.data());
      return text;
    }
    case ValueType::Numeric:
      return formatNumberNatural(evaluator.number(root), m_impl->root().length, m_impl->root().decimals);
    case ValueType::Date:
      return date::fromDayNumber(evaluator.dayNumber(root));
    case ValueType::Logical:
      return evaluator.logical(root) ? "T" : "F";
  }
  return {};
}

double Expression::asNumber(const RecordView& record) const {
  const Evaluator evaluator = m_impl->evaluator(record);
  const int root = m_impl->program.root;
  switch (m_impl->type) {
    case ValueType::Character: {
      char text[kMaxCharacterLength];
      const int size = evaluator.character(root, text);
      return parseNumberText(std::string_view(text, size));
    }
    case ValueType::Numeric:
      return evaluator.number(root);
    case ValueType::Date:
      return evaluator.dayNumber(root);
    case ValueType::Logical:
      return evaluator.logical(root) ? 1 : 0;
  }
  return 0;
}

void encodeNumberKey(double value, std::uint8_t out[8]) {
  // -0 and +0 must give one key; NaN has no order, so it keys as 0.
  if (value == 0 || std::isnan(value)) value = 0.0;
  std::uint64_t bits = std::bit_cast<std::uint64_t>(value);
  bits = (bits >> 63) != 0 ? ~bits : bits | (std::uint64_t{1} << 63);
  for (int i = 0; i < 8; ++i) out[i] = static_cast<std::uint8_t>(bits >> (56 - 8 * i));
}

double decodeNumberKey(const std::uint8_t in[8]) {
  std::uint64_t bits = 0;
  for (int i = 0; i < 8; ++i) bits = (bits << 8) | in[i];
  bits = (bits >> 63) != 0 ? bits & ~(std::uint64_t{1} << 63) : ~bits;
  return std::bit_cast<double>(bits);
}

}  // namespace engine::expr
