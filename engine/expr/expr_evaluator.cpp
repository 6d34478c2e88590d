// expr_evaluator.cpp: evaluation of compiled expressions (see
// expr_evaluator.h). Character values live in fixed stack buffers of
// kMaxCharacterLength bytes, which the builder's length limit guarantees to
// be enough; the recursion is bounded by kMaxNesting.
// Record bytes are read as docs/formats/dbf.md, "Field types and storage",
// stores them: I, B and Y little-endian, N/F/D/L as ASCII.
#include "expr/expr_evaluator.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <string>
#include <string_view>

#include "engine/date.h"
#include "expr/expr_text.h"

namespace engine::expr {

namespace {

// Julian day numbers of 0001-01-01 and 9999-12-31: date arithmetic that
// leaves this range gives the empty date.
constexpr std::int32_t kFirstDayNumber = 1721426;
// With kFirstDayNumber, bounds the result of shiftDay().
constexpr std::int32_t kLastDayNumber = 5373484;

// The loop starts at the last byte, so byte 0 becomes the least significant. Example: bytes 0x34
// 0x12 with count 2 give 0x1234.
std::uint64_t readLittleEndian(const std::uint8_t* bytes, int count) {
  std::uint64_t value = 0;
  for (int i = count - 1; i >= 0; --i) value = (value << 8) | bytes[i];
  return value;
}

// Fills [from, length) with blanks; does nothing when from is at or past length.
void padWithBlanks(char* out, int from, int length) {
  if (from < length) std::memset(out + from, ' ', length - from);
}

int trailingTrimmedLength(const char* text, int length) {
  while (length > 0 && text[length - 1] == ' ') --length;
  return length;
}

// Compares as if the shorter text were padded with blanks. "AB" against "AB  " gives 0; "AB"
// against "ABC" gives -1 because 'C' sorts above a blank. A byte below a blank in the longer text
// reverses the sign.
int compareBlankPadded(const char* a, int lengthA, const char* b, int lengthB) {
  const int common = std::min(lengthA, lengthB);
  if (const int c = std::memcmp(a, b, common); c != 0) return c;
  const char* rest = lengthA > lengthB ? a : b;
  const int sign = lengthA > lengthB ? 1 : -1;
  for (int i = common; i < std::max(lengthA, lengthB); ++i) {
    const auto c = static_cast<unsigned char>(rest[i]);
    if (c != ' ') return c > ' ' ? sign : -sign;
  }
  return 0;
}

// The empty date stays empty. The negated comparison also rejects NaN, and the cast drops
// fractions toward zero: day 2460000 plus 1.9 days gives 2460001.
std::int32_t shiftDay(std::int32_t day, double days) {
  if (day == 0 || !(std::fabs(days) < 1e7)) return 0;
  const std::int64_t shifted = day + static_cast<std::int64_t>(days);
  return shifted < kFirstDayNumber || shifted > kLastDayNumber ? 0 : static_cast<std::int32_t>(shifted);
}

// Year, month or day (part 0, 1, 2) of a day number; 0 for the empty date.
int datePart(std::int32_t day, int part) {
  if (day == 0) return 0;
  // The text is YYYYMMDD, or blank for the empty date. Part 1 reads digits 4..5 and part 2 reads
  // digits 6..7.
  const std::string text = date::fromDayNumber(day);  // 8 bytes: no heap
  if (text[0] == ' ') return 0;
  const auto digits = [&](int from, int count) {
    int value = 0;
    for (int i = from; i < from + count; ++i) value = value * 10 + (text[i] - '0');
    return value;
  };
  return part == 0 ? digits(0, 4) : part == 1 ? digits(4, 2) : digits(6, 2);
}

// Uses only <, so two NaN values, or a NaN and a number, compare as equal.
template <typename T>
int order(T a, T b) {
  return a < b ? -1 : (b < a ? 1 : 0);
}

// Contains, and any other op that is not an ordering, never matches.
bool orderMatches(Op op, int order) {
  switch (op) {
    case Op::Equal:
    case Op::ExactEqual: return order == 0;
    case Op::NotEqual: return order != 0;
    case Op::Less: return order < 0;
    case Op::LessEqual: return order <= 0;
    case Op::Greater: return order > 0;
    case Op::GreaterEqual: return order >= 0;
    default: return false;
  }
}

}  // namespace

int Evaluator::character(int index, char* out) const {
  const Node& node = m_nodes[index];
  const int length = node.length;
  switch (node.op) {
    case Op::FieldCharacter:
      std::memcpy(out, m_record + node.offset, node.width);
      return node.width;
    case Op::LiteralCharacter:
      std::memcpy(out, m_literals + node.offset, node.width);
      return node.width;
    // The right operand is written directly after the left operand's full returned length, and
    // then the whole value is padded to the node's length.
    case Op::Concat: {
      const int left = character(node.args[0], out);
      const int right = character(node.args[1], out + left);
      padWithBlanks(out, left + right, length);
      return left + right;
    }
    // The right operand overwrites the left's trailing blanks. Example: "AB  " and "CD" with
    // length 6 give "ABCD  ".
    case Op::ConcatTrimmed: {
      const int left = character(node.args[0], out);
      const int kept = trailingTrimmedLength(out, left);
      const int right = character(node.args[1], out + kept);
      padWithBlanks(out, kept + right, length);
      return left + right;
    }
    case Op::Upper:
    case Op::Lower: {
      const int size = character(node.args[0], out);
      if (node.op == Op::Upper)
        upperAscii(out, size);
      else
        lowerAscii(out, size);
      return size;
    }
    case Op::TrimRight:
      return trailingTrimmedLength(out, character(node.args[0], out));
    case Op::TrimLeft:
    // Leading blanks are shifted out and refilled at the end. Example: "  AB" becomes "AB  " and
    // returns 2.
    case Op::TrimBoth: {
      int size = character(node.args[0], out);
      if (node.op == Op::TrimBoth) size = trailingTrimmedLength(out, size);
      int blanks = 0;
      while (blanks < size && out[blanks] == ' ') ++blanks;
      std::memmove(out, out + blanks, size - blanks);
      std::memset(out + size - blanks, ' ', blanks);
      return size - blanks;
    }
    case Op::Substr:
    case Op::Left:
    case Op::Right: {
      // A separate buffer is needed because the copy from a start offset would overlap the output.
      char text[kMaxCharacterLength];
      const int size = character(node.args[0], text);
      int start = 0;
      int count = std::min(size, length);
      if (node.op == Op::Substr) {
        // The start is 1-based and values below 1 count as 1. Example: SUBSTR("HELLO", 2, 3) gives
        // start 1, available 4, count 3, and so "ELL". A negative args[2] means no count was
        // given.
        start = std::max(toCount(number(node.args[1])), 1) - 1;
        const int available = std::max(size - start, 0);
        count = node.args[2] >= 0 ? std::clamp(toCount(number(node.args[2])), 0, available) : available;
        count = std::min(count, length);
      } else if (node.op == Op::Right) {
        // For LEFT and RIGHT, count is the parse-time length n, cut down to the text's size.
        start = size - count;
      }
      if (count > 0) std::memcpy(out, text + start, count);
      padWithBlanks(out, count, length);
      return count;
    }
    case Op::Str: {
      const int decimals = node.args[2] >= 0 ? toCount(number(node.args[2])) : 0;
      formatNumberField(number(node.args[0]), length, decimals, out);
      return length;
    }
    case Op::Dtos: {
      const Node& argument = m_nodes[node.args[0]];
      if (argument.op == Op::FieldDate) {
        // Keys like DTOS(date)+NO: a valid stored date already is its DTOS text.
        const auto* stored = reinterpret_cast<const char*>(m_record + argument.offset);
        // A field that is not 8 bytes wide, or that holds no valid date, gives 8 blanks.
        const bool valid = argument.width == 8 && date::isValid(std::string_view(stored, 8));
        std::memcpy(out, valid ? stored : "        ", 8);
        return 8;
      }
      const std::string text = date::fromDayNumber(dayNumber(node.args[0]));  // 8 bytes: no heap
      std::memcpy(out, text.data(), 8);
      return 8;
    }
    case Op::Dtoc: {
      const std::string text = date::fromDayNumber(dayNumber(node.args[0]));
      if (text[0] == ' ') {
        std::memcpy(out, "  /  /  ", 8);
      } else {
        // YYYYMMDD is rearranged as MM/DD/YY: digits 4..5, then 6..7, then 2..3.
        const char shown[8] = {text[4], text[5], '/', text[6], text[7], '/', text[2], text[3]};
        std::memcpy(out, shown, 8);
      }
      return 8;
    }
    case Op::Space:
      padWithBlanks(out, 0, length);
      return length;
    case Op::Iif:
    case Op::Max:
    case Op::Min:
      return characterChoice(node, out);
    default:
      padWithBlanks(out, 0, length);
      return length;
  }
}

int Evaluator::characterChoice(const Node& node, char* out) const {
  int size = 0;
  if (node.op == Op::Iif) {
    size = character(logical(node.args[0]) ? node.args[1] : node.args[2], out);
  } else {
    // MAX and MIN evaluate both operands into separate buffers. On a tie, the first operand is
    // taken.
    char a[kMaxCharacterLength];
    char b[kMaxCharacterLength];
    const int sizeA = character(node.args[0], a);
    const int sizeB = character(node.args[1], b);
    const int c = compareBlankPadded(a, sizeA, b, sizeB);
    const bool takeA = node.op == Op::Max ? c >= 0 : c <= 0;
    size = takeA ? sizeA : sizeB;
    std::memcpy(out, takeA ? a : b, size);
  }
  padWithBlanks(out, size, node.length);
  return size;
}

double Evaluator::number(int index) const {
  const Node& node = m_nodes[index];
  switch (node.op) {
    case Op::FieldNumericText:
      return parseNumberText(std::string_view(reinterpret_cast<const char*>(m_record + node.offset), node.width));
    case Op::FieldInteger:
      // Going through int32 restores the sign: raw 0xFFFFFFFF gives -1.
      return static_cast<std::int32_t>(static_cast<std::uint32_t>(readLittleEndian(m_record + node.offset, 4)));
    case Op::FieldDouble:
      return std::bit_cast<double>(readLittleEndian(m_record + node.offset, 8));
    case Op::FieldCurrency:
      // Currency is a signed 64-bit count of ten-thousandths: raw 12345 gives 1.2345.
      return static_cast<double>(static_cast<std::int64_t>(readLittleEndian(m_record + node.offset, 8))) / 10000.0;
    case Op::LiteralNumber:
      return node.number;
    case Op::Negate:
      return -number(node.args[0]);
    case Op::Add:
      return number(node.args[0]) + number(node.args[1]);
    case Op::Subtract:
      return number(node.args[0]) - number(node.args[1]);
    case Op::Multiply:
      return number(node.args[0]) * number(node.args[1]);
    case Op::Divide: {
      // Division by zero gives 0 rather than an infinity: evaluation cannot
      // fail, and keys and STR() stay ordinary numbers.
      const double divisor = number(node.args[1]);
      return divisor == 0 ? 0 : number(node.args[0]) / divisor;
    }
    case Op::DateDifference: {
      const std::int32_t a = dayNumber(node.args[0]);
      const std::int32_t b = dayNumber(node.args[1]);
      // If either date is empty, the difference is 0.
      return a == 0 || b == 0 ? 0 : static_cast<double>(a - b);
    }
    case Op::RecordNumber:
      return m_recordNumber;
    case Op::Val:
    case Op::Len: {
      char text[kMaxCharacterLength];
      const int size = character(node.args[0], text);
      // LEN counts the value without its padding blanks.
      return node.op == Op::Len ? size : parseNumberText(std::string_view(text, size));
    }
    case Op::Abs:
      return std::fabs(number(node.args[0]));
    case Op::Int:
      // Truncates toward zero: -2.7 gives -2.
      return std::trunc(number(node.args[0]));
    case Op::Year:
      return datePart(dayNumber(node.args[0]), 0);
    case Op::Month:
      return datePart(dayNumber(node.args[0]), 1);
    case Op::Day:
      return datePart(dayNumber(node.args[0]), 2);
    case Op::Iif:
      return number(logical(node.args[0]) ? node.args[1] : node.args[2]);
    case Op::Max:
      return std::max(number(node.args[0]), number(node.args[1]));
    case Op::Min:
      return std::min(number(node.args[0]), number(node.args[1]));
    default:
      return 0;
  }
}

std::int32_t Evaluator::dayNumber(int index) const {
  const Node& node = m_nodes[index];
  switch (node.op) {
    case Op::FieldDate: {
      const std::int32_t day =
          date::dayNumber(std::string_view(reinterpret_cast<const char*>(m_record + node.offset), node.width));
      return std::max(day, 0);  // an unreadable date counts as empty
    }
    case Op::DateAdd:
      return shiftDay(dayNumber(node.args[0]), number(node.args[1]));
    case Op::DateSubtract:
      return shiftDay(dayNumber(node.args[0]), -number(node.args[1]));
    case Op::Today:
      return date::dayNumber(date::today());
    case Op::Ctod: {
      char text[kMaxCharacterLength];
      const int size = character(node.args[0], text);
      return dayNumberFromMonthDayYear(std::string_view(text, size));
    }
    case Op::Iif:
      return dayNumber(logical(node.args[0]) ? node.args[1] : node.args[2]);
    case Op::Max:
      // The empty date is 0, so MIN with an empty operand gives the empty date.
      return std::max(dayNumber(node.args[0]), dayNumber(node.args[1]));
    case Op::Min:
      return std::min(dayNumber(node.args[0]), dayNumber(node.args[1]));
    default:
      return 0;
  }
}

bool Evaluator::logical(int index) const {
  const Node& node = m_nodes[index];
  switch (node.op) {
    case Op::FieldLogical: {
      // Only the first byte is read. Any byte other than T, t, Y or y, including a blank, is
      // false.
      if (node.width == 0) return false;
      const char c = static_cast<char>(m_record[node.offset]);
      return c == 'T' || c == 't' || c == 'Y' || c == 'y';
    }
    case Op::LiteralLogical:
      return node.number != 0;
    case Op::Deleted:
      // The first record byte is the deletion flag.
      return m_record[0] == '*';
    case Op::Not:
      return !logical(node.args[0]);
    case Op::And:
      return logical(node.args[0]) && logical(node.args[1]);
    case Op::Or:
      return logical(node.args[0]) || logical(node.args[1]);
    case Op::Iif:
      return logical(logical(node.args[0]) ? node.args[1] : node.args[2]);
    case Op::Equal:
    case Op::ExactEqual:
    case Op::NotEqual:
    case Op::Less:
    case Op::LessEqual:
    case Op::Greater:
    case Op::GreaterEqual:
    case Op::Contains:
      return compare(node);
    default:
      return false;
  }
}

bool Evaluator::compare(const Node& node) const {
  const int left = node.args[0];
  const int right = node.args[1];
  // The left operand's type chooses the comparison. For Logical values, false orders before true.
  switch (m_nodes[left].type) {
    case ValueType::Numeric:
      return orderMatches(node.op, order(number(left), number(right)));
    case ValueType::Date:
      return orderMatches(node.op, order(dayNumber(left), dayNumber(right)));
    case ValueType::Logical:
      return orderMatches(node.op, order(logical(left), logical(right)));
    case ValueType::Character:
      break;
  }
  char a[kMaxCharacterLength];
  char b[kMaxCharacterLength];
  const int sizeA = character(left, a);
  const int sizeB = character(right, b);
  switch (node.op) {
    case Op::Equal:
    case Op::NotEqual: {
      // dBASE with EXACT OFF: the left operand need only begin with the right one.
      const bool equal = sizeB == 0 || (sizeA >= sizeB && std::memcmp(a, b, sizeB) == 0);
      return node.op == Op::Equal ? equal : !equal;
    }
    case Op::ExactEqual: {
      const int trimmedA = trailingTrimmedLength(a, sizeA);
      return trimmedA == trailingTrimmedLength(b, sizeB) && std::memcmp(a, b, trimmedA) == 0;
    }
    case Op::Contains:
      // True when the left text occurs in the right one. An empty left text is always false.
      return sizeA > 0 && std::string_view(b, sizeB).find(std::string_view(a, sizeA)) != std::string_view::npos;
    default:
      return orderMatches(node.op, compareBlankPadded(a, sizeA, b, sizeB));
  }
}

}  // namespace engine::expr
