// expression.h: dBASE expressions over one table's record, as used for index
// keys, index filters and queries.
// An Expression is parsed once against the table's field catalog and then
// evaluated for many records. Parsing fixes the result type and, for
// character results, the result length (the key length of an index tag), so
// that every evaluation of a character expression yields exactly length()
// bytes, blank padded.
// Invariants: evaluation never fails and never reads outside the record view
// it is given; every error (syntax, unknown field, unknown function, wrong
// argument types) is reported by parse().
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/status.h"

namespace engine::expr {

enum class ValueType { Character, Numeric, Date, Logical };

// One field of the record an expression reads.
struct FieldInfo {
  std::string name;         // upper case, as stored in the table header
  char type = 'C';          // type letter: C N F D L M I B Y T ...
  std::uint32_t offset = 0; // byte offset in the record; byte 0 is the deletion flag
  std::uint16_t width = 0;
  std::uint8_t decimals = 0;
};

class FieldCatalog {
 public:
  virtual ~FieldCatalog() = default;
  // Case-insensitive lookup by field name; nullptr when the table has no such field.
  virtual const FieldInfo* findField(std::string_view name) const = 0;
};

// The record an evaluation reads: the whole record buffer (deletion flag at
// byte 0, then the fields at their offsets) and its 1-based record number.
struct RecordView {
  const std::uint8_t* bytes = nullptr;
  std::uint32_t recordNumber = 0;
};

// The value of one evaluation.
struct Value {
  ValueType type = ValueType::Character;
  std::string text;    // Character: exactly the expression's length; Date: "CCYYMMDD" or 8 blanks
  double number = 0;   // Numeric
  bool logical = false;
};

class Expression {
 public:
  ~Expression();
  Expression(Expression&&) noexcept;
  Expression& operator=(Expression&&) noexcept;

  // Parses `source` against `fields`. Errors: kErrExpression for a syntax
  // error, kErrFieldName for an unknown field, kErrUnknownFunction for an
  // unknown function name, kErrParameter for wrong argument count or types.
  // The message quotes the source text and the position of the fault.
  static Result<Expression> parse(std::string_view source, const FieldCatalog& fields);

  const std::string& source() const;
  ValueType type() const;
  // Character: the fixed result length; Numeric and Date: 8 (the key width);
  // Logical: 1.
  int length() const;
  // Key width in an index tag: length() for Character, 8 for Numeric and Date,
  // 1 for Logical.
  int keyLength() const;

  Value evaluate(const RecordView& record) const;
  // For Logical expressions (filters); other types give false.
  bool isTrue(const RecordView& record) const;
  // Writes keyLength() bytes: Character = the text bytes, blank padded;
  // Numeric = the ordered 8-byte form of the double (see encodeNumberKey);
  // Date = the ordered form of its Julian day number (empty date = 0.0);
  // Logical = 'T' or 'F'.
  void makeKey(const RecordView& record, std::uint8_t* out) const;
  // The value as text, as the engine shows it: Character as is, Numeric
  // right-aligned in its natural width, Date as CCYYMMDD, Logical "T"/"F".
  std::string asText(const RecordView& record) const;
  double asNumber(const RecordView& record) const;

 private:
  struct Impl;
  explicit Expression(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> m_impl;
};

// The ordered 8-byte big-endian form of a double used for numeric and date
// keys: -0 becomes +0; a value >= 0 has its sign bit flipped, a negative
// value has all 64 bits inverted, so that memcmp orders keys as numbers.
void encodeNumberKey(double value, std::uint8_t out[8]);
double decodeNumberKey(const std::uint8_t in[8]);

}  // namespace engine::expr
