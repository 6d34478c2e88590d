// expression_test.cpp: tests of engine/expr: parse errors, values and
// lengths over a small two-record table, key bytes, double-byte case
// mapping, and the fast paths against the general evaluation.
// The table: NAME C(10), CODE C(4), QTY N(7,2), BORN D, ACTIVE L, COUNT I,
// PRICE B, CASH Y, NOTES M(4), CNAME C(6); record 1 is live, record 2 is
// deleted with blank date and false logical.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <new>
#include <random>
#include <string>
#include <vector>

#include "engine/date.h"
#include "engine/status.h"
#include "expr/expression.h"

// Counts heap allocations so that a test can check that index maintenance
// evaluates keys and filters without any.
namespace {
// Counts every call to the replaced global operator new anywhere in the test program. A test reads
// it before and after a section and compares the two values.
std::atomic<long> g_allocations{0};
}  // namespace

// Replaces the global allocator for the whole binary. A zero-byte request asks malloc for one
// byte, because malloc(0) may return null, and that null would wrongly be reported as bad_alloc.
void* operator new(std::size_t size) {
  ++g_allocations;
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
// Both the plain and the sized delete release with free, to match the malloc above.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace engine::expr {
namespace {

// A catalog of fixed fields. Byte 0 of a record is the deletion flag, so the first field starts at
// offset 1.
class TestCatalog : public FieldCatalog {
 public:
  TestCatalog() {
    std::uint32_t offset = 1;
    // Each field starts where the previous one ended. That gives NAME at 1, CODE at 11, QTY at 15,
    // BORN at 22, ACTIVE at 30, COUNT at 31, PRICE at 35, CASH at 43, NOTES at 51 and CNAME at 55,
    // for a record length of 61.
    const auto add = [&](const char* name, char type, std::uint16_t width, std::uint8_t decimals = 0) {
      m_fields.push_back({name, type, offset, width, decimals});
      offset += width;
    };
    add("NAME", 'C', 10);
    add("CODE", 'C', 4);
    add("QTY", 'N', 7, 2);
    add("BORN", 'D', 8);
    add("ACTIVE", 'L', 1);
    add("COUNT", 'I', 4);
    add("PRICE", 'B', 8);
    add("CASH", 'Y', 8);
    add("NOTES", 'M', 4);
    add("CNAME", 'C', 6);
    m_recordLength = offset;
  }

  // Lookup ignores case. Only names of the same length are compared, each query character is
  // upper-cased and matched against the stored name, and an unknown name gives nullptr.
  const FieldInfo* findField(std::string_view name) const override {
    for (const FieldInfo& field : m_fields) {
      if (field.name.size() != name.size()) continue;
      if (std::equal(name.begin(), name.end(), field.name.begin(),
                     [](char a, char b) { return std::toupper(static_cast<unsigned char>(a)) == b; }))
        return &field;
    }
    return nullptr;
  }

  // Dereferences the lookup directly. The callers here pass only names added in the constructor.
  const FieldInfo& field(std::string_view name) const { return *findField(name); }
  std::uint32_t recordLength() const { return m_recordLength; }

 private:
  std::vector<FieldInfo> m_fields;
  std::uint32_t m_recordLength = 0;
};

const TestCatalog& catalog() {
  static const TestCatalog instance;
  return instance;
}

// Record bytes built field by field; binary fields take little-endian values.
class RecordBuilder {
 public:
  // Every record byte starts as a blank, and the flag byte becomes '*' for a deleted record.
  explicit RecordBuilder(bool deleted) : m_bytes(catalog().recordLength(), ' ') { m_bytes[0] = deleted ? '*' : ' '; }

  // The value is cut to the field's width and padded with blanks. For example, "SMITH" in NAME
  // becomes "SMITH     ", and "C" in CODE becomes "C   ".
  RecordBuilder& text(std::string_view field, std::string_view value) {
    const FieldInfo& info = catalog().field(field);
    std::string padded(value.substr(0, info.width));
    padded.resize(info.width, ' ');
    std::memcpy(m_bytes.data() + info.offset, padded.data(), info.width);
    return *this;
  }
  template <typename T>
  RecordBuilder& binary(std::string_view field, T value) {
    const FieldInfo& info = catalog().field(field);
    unsigned char raw[sizeof(T)];
    std::memcpy(raw, &value, sizeof(T));
    if constexpr (std::endian::native == std::endian::big) std::reverse(raw, raw + sizeof(T));
    std::memcpy(m_bytes.data() + info.offset, raw, sizeof(T));
    return *this;
  }
  std::vector<std::uint8_t> build() const { return {m_bytes.begin(), m_bytes.end()}; }

 private:
  std::string m_bytes;
};

// Built once on first use. The value cases show CASH stored as 123456 reading as 12.3456, and
// NOTES holding the raw little-endian 1.
const std::vector<std::uint8_t>& liveRecord() {
  static const std::vector<std::uint8_t> bytes = RecordBuilder(false)
                                                     .text("NAME", "SMITH")
                                                     .text("CODE", "AB12")
                                                     .text("QTY", "   9.50")
                                                     .text("BORN", "20240115")
                                                     .text("ACTIVE", "T")
                                                     .binary<std::int32_t>("COUNT", -7)
                                                     .binary<double>("PRICE", 2.5)
                                                     .binary<std::int64_t>("CASH", 123456)
                                                     .binary<std::uint32_t>("NOTES", 1)
                                                     .text("CNAME", "\xA4\x61" "ab\xB1\x7A")
                                                     .build();
  return bytes;
}

// BORN, the binary fields and CNAME stay blank. ACTIVE is a lower-case 'f', which the value cases
// read as false.
const std::vector<std::uint8_t>& deletedRecord() {
  static const std::vector<std::uint8_t> bytes =
      RecordBuilder(true).text("NAME", "  jones x").text("CODE", "C").text("QTY", "  -0.25").text("ACTIVE", "f").build();
  return bytes;
}

// Any number other than 1 picks the deleted record's bytes but keeps the number, so RECNO() on
// record 2 yields 2.
RecordView view(int recordNumber) {
  return {recordNumber == 1 ? liveRecord().data() : deletedRecord().data(), static_cast<std::uint32_t>(recordNumber)};
}

// On a parse error this records a test failure and returns a parse of "NAME", so the calling test
// can go on without checking for failure.
Expression parseOrDie(std::string_view source) {
  Result<Expression> parsed = Expression::parse(source, catalog());
  EXPECT_TRUE(parsed.ok()) << source << ": " << parsed.status().message();
  if (!parsed.ok()) return Expression::parse("NAME", catalog()).take();
  return parsed.take();
}

// The buffer starts filled with 0x55. Any byte that makeKey leaves unwritten keeps that value and
// shows up in the comparison.
std::string keyOf(const Expression& expression, const RecordView& record) {
  std::string key(expression.keyLength(), '\x55');
  expression.makeKey(record, reinterpret_cast<std::uint8_t*>(key.data()));
  return key;
}

// Gives upper-case hex pairs separated by single blanks. For example, "AB" becomes "41 42".
std::string hex(std::string_view bytes) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string text;
  for (const char c : bytes) {
    if (!text.empty()) text += ' ';
    text += kDigits[static_cast<unsigned char>(c) >> 4];
    text += kDigits[static_cast<unsigned char>(c) & 15];
  }
  return text;
}

// Each source must fail with the listed engine error: kErrExpression for syntax, kErrFieldName for
// an unknown field, kErrUnknownFunction for an unknown function, and kErrParameter for wrong types
// or counts.
TEST(ExpressionParse, ErrorsCarryTheirValue) {
  const struct {
    const char* source;
    int error;
  } kCases[] = {
      {"", kErrExpression},
      {"NAME +", kErrExpression},
      {"NAME CODE", kErrExpression},
      {"(NAME", kErrExpression},
      {"UPPER(NAME", kErrExpression},
      {"'abc", kErrExpression},
      {"[abc", kErrExpression},
      {"NAME @ CODE", kErrExpression},
      {".XOR. ACTIVE", kErrExpression},
      {"A->", kErrExpression},
      {"NOSUCH", kErrFieldName},
      {"X->NOSUCH", kErrFieldName},
      {"FOO(1)", kErrUnknownFunction},
      {"TRI(NAME)", kErrUnknownFunction},
      {"UPPER()", kErrParameter},
      {"DELETED(1)", kErrParameter},
      {"UPPER(1)", kErrParameter},
      {"NAME + 1", kErrParameter},
      {"BORN + BORN", kErrParameter},
      {"QTY $ NAME", kErrParameter},
      {"ACTIVE < .T.", kErrParameter},
      {".NOT. QTY", kErrParameter},
      {"-NAME", kErrParameter},
      {"IIF(QTY, 1, 2)", kErrParameter},
      {"IIF(.T., 1, 'a')", kErrParameter},
      {"LEFT(NAME, QTY)", kErrParameter},
      {"SPACE(QTY)", kErrParameter},
      {"STR(QTY, QTY)", kErrParameter},
      {"SPACE(200) + SPACE(56)", kErrParameter},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.source);
    Result<Expression> parsed = Expression::parse(c.source, catalog());
    ASSERT_FALSE(parsed.ok());
    EXPECT_EQ(parsed.status().engineError(), c.error) << parsed.status().message();
  }
  // Together with the case just above, this places the length limit exactly: 200 + 55 = 255
  // characters parses, and 256 fails with kErrParameter.
  EXPECT_TRUE(Expression::parse("SPACE(200) + SPACE(55)", catalog()).ok());
}

// Positions count from 1. "NOSUCH" starts at zero-based offset 7 of "NAME + NOSUCH", which is
// position 8. "QTY" starts at offset 11 of "LEFT(NAME, QTY)", which is position 12.
TEST(ExpressionParse, MessageQuotesSourceAndPosition) {
  const Result<Expression> field = Expression::parse("NAME + NOSUCH", catalog());
  ASSERT_FALSE(field.ok());
  EXPECT_NE(field.status().message().find("NOSUCH"), std::string::npos);
  EXPECT_NE(field.status().message().find("position 8"), std::string::npos);
  EXPECT_NE(field.status().message().find("\"NAME + NOSUCH\""), std::string::npos);

  const Result<Expression> length = Expression::parse("LEFT(NAME, QTY)", catalog());
  ASSERT_FALSE(length.ok());
  EXPECT_NE(length.status().message().find("constant"), std::string::npos) << length.status().message();
  EXPECT_NE(length.status().message().find("position 12"), std::string::npos) << length.status().message();
}

// Depth is limited for long left-associated chains as well as for parentheses: 150 of either is
// rejected, while 20 nested parentheses parse.
TEST(ExpressionParse, NestingIsBounded) {
  const std::string deep = std::string(150, '(') + "1" + std::string(150, ')');
  EXPECT_EQ(Expression::parse(deep, catalog()).status().engineError(), kErrExpression);
  std::string longChain = "1";
  for (int i = 0; i < 150; ++i) longChain += "+1";
  EXPECT_EQ(Expression::parse(longChain, catalog()).status().engineError(), kErrExpression);
  const std::string shallow = std::string(20, '(') + "1" + std::string(20, ')');
  EXPECT_TRUE(Expression::parse(shallow, catalog()).ok());
}

// A row's `text` is compared with asText(). For Character values it is also the exact value, which
// must have `length` bytes.
struct ValueCase {
  const char* source;
  int record;       // 1 = live, 2 = deleted
  ValueType type;
  const char* text;  // asText() for Character, Date and Logical
  double number;     // for Numeric
  int length;        // length()
};

// Worked examples: "NAME-CODE" moves the 5 trailing blanks of NAME past CODE, giving "SMITHAB12
// ", still 14 long. STR(2.675, 5, 2) rounds half away from zero to " 2.68". STR(1234.567, 6, 2)
// drops to one decimal, giving "1234.6", to fit 6 characters.
const ValueCase kValueCases[] = {
    // Fields and literals, every storage kind.
    {"NAME", 1, ValueType::Character, "SMITH     ", 0, 10},
    {"test->name", 1, ValueType::Character, "SMITH     ", 0, 10},
    {"[br]+'a'+\"q\"", 1, ValueType::Character, "braq", 0, 4},
    {"QTY", 1, ValueType::Numeric, nullptr, 9.5, 8},
    {"QTY", 2, ValueType::Numeric, nullptr, -0.25, 8},
    {"COUNT", 1, ValueType::Numeric, nullptr, -7, 8},
    {"PRICE", 1, ValueType::Numeric, nullptr, 2.5, 8},
    {"CASH", 1, ValueType::Numeric, nullptr, 12.3456, 8},
    {"BORN", 1, ValueType::Date, "20240115", 0, 8},
    {"BORN", 2, ValueType::Date, "        ", 0, 8},
    {"ACTIVE", 1, ValueType::Logical, "T", 0, 1},
    {"ACTIVE", 2, ValueType::Logical, "F", 0, 1},
    {".y. .AND. .T.", 1, ValueType::Logical, "T", 0, 1},
    {".n. .or. .F.", 1, ValueType::Logical, "F", 0, 1},
    // Concatenation; trimmed blanks travel to the end of the whole value.
    {"NAME+CODE", 1, ValueType::Character, "SMITH     AB12", 0, 14},
    {"NAME-CODE", 1, ValueType::Character, "SMITHAB12     ", 0, 14},
    {"TRIM(NAME)+CODE", 1, ValueType::Character, "SMITHAB12     ", 0, 14},
    {"TRIM(NAME)", 1, ValueType::Character, "SMITH     ", 0, 10},
    {"LTRIM(NAME)", 2, ValueType::Character, "jones x   ", 0, 10},
    {"ALLTRIM(NAME)+'|'", 2, ValueType::Character, "jones x|   ", 0, 11},
    {"SPACE(2)+'x'", 1, ValueType::Character, "  x", 0, 3},
    // Case mapping.
    {"UPPER(NAME)", 2, ValueType::Character, "  JONES X ", 0, 10},
    {"LOWER(NAME)", 1, ValueType::Character, "smith     ", 0, 10},
    // Substrings; lengths fixed by constants, bounded by the argument.
    {"SUBSTR(NAME, 2, 3)", 1, ValueType::Character, "MIT", 0, 3},
    {"SUBSTR(NAME, 4)", 1, ValueType::Character, "TH     ", 0, 7},
    {"SUBSTR(NAME, 9, 5)", 1, ValueType::Character, "  ", 0, 2},
    {"SUBSTR(NAME, RECNO(), 2)", 2, ValueType::Character, " j", 0, 2},
    {"SUBSTR(TRIM(NAME), 4, 4)+'|'", 1, ValueType::Character, "TH|  ", 0, 5},
    {"LEFT(NAME, 3)", 1, ValueType::Character, "SMI", 0, 3},
    {"RIGHT(CODE, 2)", 1, ValueType::Character, "12", 0, 2},
    {"RIGHT(TRIM(NAME), 2)", 1, ValueType::Character, "TH", 0, 2},
    {"LEFT(CODE, 2+3)", 1, ValueType::Character, "AB12", 0, 4},
    {"subs(NAME, 1, 2)+allt(' a ')", 1, ValueType::Character, "SMa  ", 0, 5},
    // STR: width 10 by default, half away from zero, fewer decimals or stars when narrow.
    {"STR(QTY)", 1, ValueType::Character, "        10", 0, 10},
    {"STR(-2.5)", 1, ValueType::Character, "        -3", 0, 10},
    {"STR(QTY, 6, 2)", 1, ValueType::Character, "  9.50", 0, 6},
    {"STR(QTY, 6, 2)", 2, ValueType::Character, " -0.25", 0, 6},
    {"STR(-0.001, 5, 2)", 1, ValueType::Character, " 0.00", 0, 5},
    {"STR(2.675, 5, 2)", 1, ValueType::Character, " 2.68", 0, 5},
    {"STR(1234.567, 6, 2)", 1, ValueType::Character, "1234.6", 0, 6},
    {"STR(123456, 3)", 1, ValueType::Character, "***", 0, 3},
    {"STR(RECNO(), 4)+CODE", 2, ValueType::Character, "   2C   ", 0, 8},
    // Dates.
    {"DTOS(BORN)", 1, ValueType::Character, "20240115", 0, 8},
    {"DTOS(BORN)", 2, ValueType::Character, "        ", 0, 8},
    {"DTOC(BORN)", 1, ValueType::Character, "01/15/24", 0, 8},
    {"BORN + 20", 1, ValueType::Date, "20240204", 0, 8},
    {"20 + BORN", 1, ValueType::Date, "20240204", 0, 8},
    {"BORN - 15", 1, ValueType::Date, "20231231", 0, 8},
    {"BORN + 1", 2, ValueType::Date, "        ", 0, 8},
    {"BORN - CTOD('01/01/2024')", 1, ValueType::Numeric, nullptr, 14, 8},
    {"CTOD('02/29/2024')", 1, ValueType::Date, "20240229", 0, 8},
    {"CTOD('02/29/2023')", 1, ValueType::Date, "        ", 0, 8},
    {"CTOD('12/31/99')", 1, ValueType::Date, "19991231", 0, 8},
    {"CTOD('1/2/03')", 1, ValueType::Date, "20030102", 0, 8},
    {"YEAR(BORN) * 100 + MONTH(BORN) + DAY(BORN) / 100", 1, ValueType::Numeric, nullptr, 202401.15, 8},
    // Arithmetic and numeric functions.
    {"2 + 3 * 4", 1, ValueType::Numeric, nullptr, 14, 8},
    {"(2 + 3) * 4", 1, ValueType::Numeric, nullptr, 20, 8},
    {"-QTY * 2 - -1", 1, ValueType::Numeric, nullptr, -18, 8},
    {"10 / 4", 1, ValueType::Numeric, nullptr, 2.5, 8},
    {"QTY / 0", 1, ValueType::Numeric, nullptr, 0, 8},
    {"VAL('  12.5abc') + VAL(CODE)", 1, ValueType::Numeric, nullptr, 12.5, 8},
    {"VAL('-.5')", 1, ValueType::Numeric, nullptr, -0.5, 8},
    {"LEN(NAME) * 100 + LEN(TRIM(NAME))", 1, ValueType::Numeric, nullptr, 1005, 8},
    {"ABS(-3) + INT(-2.7)", 1, ValueType::Numeric, nullptr, 1, 8},
    {"MAX(QTY, 10) + MIN(QTY, 10)", 1, ValueType::Numeric, nullptr, 19.5, 8},
    {"RECNO()", 2, ValueType::Numeric, nullptr, 2, 8},
    {"IIF(ACTIVE, QTY, 100)", 2, ValueType::Numeric, nullptr, 100, 8},
    {"IIF(ACTIVE, 'yes', 'no')", 1, ValueType::Character, "yes", 0, 3},
    {"IIF(ACTIVE, 'yes', 'no')", 2, ValueType::Character, "no ", 0, 3},
    {"MAX('ab', 'abc') + MIN(CODE, 'AB')", 1, ValueType::Character, "abcAB  ", 0, 7},
    // Deletion flag.
    {"DELETED()", 1, ValueType::Logical, "F", 0, 1},
    {"DELETED()", 2, ValueType::Logical, "T", 0, 1},
    {".NOT.DELETED()", 2, ValueType::Logical, "F", 0, 1},
    {"!deleted()", 1, ValueType::Logical, "T", 0, 1},
    // Character comparisons: = is "begins with", == ignores trailing blanks.
    {"NAME = 'SMI'", 1, ValueType::Logical, "T", 0, 1},
    {"NAME = ''", 1, ValueType::Logical, "T", 0, 1},
    {"'SMI' = NAME", 1, ValueType::Logical, "F", 0, 1},
    {"'SMITH' = 'SMITH  '", 1, ValueType::Logical, "F", 0, 1},
    {"'SMITH' = TRIM('SMITH  ')", 1, ValueType::Logical, "T", 0, 1},
    {"NAME == 'SMITH'", 1, ValueType::Logical, "T", 0, 1},
    {"NAME == 'SMI'", 1, ValueType::Logical, "F", 0, 1},
    {"NAME <> 'SMI'", 1, ValueType::Logical, "F", 0, 1},
    {"NAME # 'X'", 1, ValueType::Logical, "T", 0, 1},
    {"NAME != 'SMITH'", 1, ValueType::Logical, "F", 0, 1},
    {"'MIT' $ NAME", 1, ValueType::Logical, "T", 0, 1},
    {"'' $ NAME", 1, ValueType::Logical, "F", 0, 1},
    {"CODE < 'AB2'", 1, ValueType::Logical, "T", 0, 1},
    {"'ab' < 'ab '", 1, ValueType::Logical, "F", 0, 1},
    {"'ab' >= 'ab '", 1, ValueType::Logical, "T", 0, 1},
    {"'\xA4' > 'z'", 1, ValueType::Logical, "T", 0, 1},
    // Numeric, date and logical comparisons.
    {"QTY > 9 .AND. QTY < 10", 1, ValueType::Logical, "T", 0, 1},
    {"QTY>9.AND.QTY<10.OR..F.", 1, ValueType::Logical, "T", 0, 1},
    {"QTY >= 9.5 .AND. QTY <= 9.5 .AND. QTY = 9.5", 1, ValueType::Logical, "T", 0, 1},
    {"BORN > CTOD('01/01/2024')", 1, ValueType::Logical, "T", 0, 1},
    {"BORN < CTOD('01/01/0001')", 2, ValueType::Logical, "T", 0, 1},
    {"ACTIVE = .T.", 1, ValueType::Logical, "T", 0, 1},
    // Precedence: .AND. over .OR.; .NOT. below comparisons.
    {".F. .AND. .F. .OR. .T.", 1, ValueType::Logical, "T", 0, 1},
    {".NOT. NAME = 'X'", 1, ValueType::Logical, "T", 0, 1},
    {"1 + 2 * 3 = 7 .AND. - 2 * 3 = -6", 1, ValueType::Logical, "T", 0, 1},
    {"  upper ( name )  =  'SMITH'\t.and.\nrecno()=1 ", 1, ValueType::Logical, "T", 0, 1},
};

// Type and length come from the parse alone and must agree with the evaluated value. Numeric
// values are checked through both evaluate() and asNumber(), and logical values also through
// isTrue().
TEST(ExpressionEvaluate, TableOfValues) {
  for (const ValueCase& c : kValueCases) {
    SCOPED_TRACE(std::string(c.source) + " on record " + std::to_string(c.record));
    Result<Expression> parsed = Expression::parse(c.source, catalog());
    ASSERT_TRUE(parsed.ok()) << parsed.status().message();
    const Expression& e = *parsed;
    ASSERT_EQ(e.type(), c.type);
    EXPECT_EQ(e.length(), c.length);
    const Value value = e.evaluate(view(c.record));
    EXPECT_EQ(value.type, c.type);
    if (c.type == ValueType::Numeric) {
      EXPECT_DOUBLE_EQ(value.number, c.number);
      EXPECT_DOUBLE_EQ(e.asNumber(view(c.record)), c.number);
    } else {
      EXPECT_EQ(e.asText(view(c.record)), c.text);
    }
    if (c.type == ValueType::Character) {
      EXPECT_EQ(value.text, c.text);
      EXPECT_EQ(static_cast<int>(value.text.size()), e.length());
    }
    if (c.type == ValueType::Logical) {
      EXPECT_EQ(e.isTrue(view(c.record)), c.text[0] == 'T');
    }
  }
}

// A number as text keeps its field's width. QTY N(7,2) shows 7 characters. COUNT shows 11 and CASH
// 20 with four decimals. A date value carries both its text and its day number.
TEST(ExpressionEvaluate, NumbersShowInTheirNaturalWidth) {
  EXPECT_EQ(parseOrDie("QTY").asText(view(1)), "   9.50");
  EXPECT_EQ(parseOrDie("COUNT").asText(view(1)), "         -7");
  EXPECT_EQ(parseOrDie("CASH").asText(view(1)), "             12.3456");
  const Value born = parseOrDie("BORN").evaluate(view(1));
  EXPECT_EQ(born.text, "20240115");
  EXPECT_EQ(born.number, date::dayNumber("20240115"));
}

// The memo field NOTES evaluates to its 4 raw bytes. A view with no bytes acts as a blank,
// undeleted record whose numeric fields read as 0.
TEST(ExpressionEvaluate, RawFieldsAndMissingRecordBytes) {
  const Expression notes = parseOrDie("NOTES");
  EXPECT_EQ(notes.type(), ValueType::Character);
  EXPECT_EQ(notes.evaluate(view(1)).text, std::string("\x01\0\0\0", 4));
  // A view without bytes reads as a blank live record.
  const RecordView empty{nullptr, 0};
  EXPECT_EQ(parseOrDie("NAME+CODE").evaluate(empty).text, std::string(14, ' '));
  EXPECT_TRUE(parseOrDie(".NOT. DELETED()").isTrue(empty));
  EXPECT_EQ(parseOrDie("QTY + COUNT").asNumber(empty), 0);
}

// Upper- and lower-casing skip the byte that follows a lead byte. A lead byte at the end of the
// text stays as it is, and 0x80 is not taken as a lead, so the 'x' after it is upper-cased.
TEST(ExpressionEvaluate, UpperAndLowerLeaveDoubleByteCharactersAlone) {
  // CNAME holds A4 61 'a' 'b' B1 7A: two Big5 characters whose trail bytes
  // are the ASCII codes of 'a' and 'z'.
  EXPECT_EQ(parseOrDie("UPPER(CNAME)").evaluate(view(1)).text, "\xA4\x61" "AB\xB1\x7A");
  EXPECT_EQ(parseOrDie("LOWER('\xA4\x41" "AB\xB1\x5A')").evaluate(view(1)).text, "\xA4\x41" "ab\xB1\x5A");
  // A lead byte cut off at the end of the text takes nothing with it.
  EXPECT_EQ(parseOrDie("UPPER('ab\xA4')").evaluate(view(1)).text, "AB\xA4");
  EXPECT_EQ(parseOrDie("UPPER('\x80x')").evaluate(view(1)).text, "\x80X");
}

// The key must decode back to the same value, and +0.0 and -0.0 must share one key.
TEST(ExpressionKey, NumberEncodingOrdersAsNumbers) {
  const struct {
    double value;
    const char* bytes;
  } kCases[] = {
      {0.0, "80 00 00 00 00 00 00 00"},  {-0.0, "80 00 00 00 00 00 00 00"},
      {9.5, "C0 23 00 00 00 00 00 00"},  {0.25, "BF D0 00 00 00 00 00 00"},
      {-1.0, "40 0F FF FF FF FF FF FF"}, {2460325.0, "C1 42 C5 52 80 00 00 00"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.value);
    std::uint8_t key[8];
    encodeNumberKey(c.value, key);
    EXPECT_EQ(hex(std::string_view(reinterpret_cast<const char*>(key), 8)), c.bytes);
    EXPECT_EQ(decodeNumberKey(key), c.value);
  }
  // Each adjacent pair must compare strictly less with memcmp. The pairs cover the extremes, the
  // tiny values on either side of zero, and zero itself.
  const double ascending[] = {-1e300, -2.5, -1, -1e-300, 0, 1e-300, 0.25, 1, 9.5, 1e300};
  for (std::size_t i = 1; i < std::size(ascending); ++i) {
    std::uint8_t low[8], high[8];
    encodeNumberKey(ascending[i - 1], low);
    encodeNumberKey(ascending[i], high);
    EXPECT_LT(std::memcmp(low, high, 8), 0) << ascending[i - 1] << " vs " << ascending[i];
  }
}

// Character keys are the raw bytes. Logical keys are one byte, 'T' or 'F'. -QTY on record 2 is
// 0.25 and gives the same bytes as 0.25 above. BORN on record 1 matches the key of 2460325.0, and
// a blank date gives the key of zero.
TEST(ExpressionKey, KeyBytesPerType) {
  const struct {
    const char* source;
    int record;
    const char* bytes;
  } kCases[] = {
      {"CODE+NAME", 1, "41 42 31 32 53 4D 49 54 48 20 20 20 20 20"},
      {"UPPER(CODE)", 2, "43 20 20 20"},
      {"QTY", 1, "C0 23 00 00 00 00 00 00"},
      {"-QTY", 2, "BF D0 00 00 00 00 00 00"},
      {"BORN", 1, "C1 42 C5 52 80 00 00 00"},
      {"BORN", 2, "80 00 00 00 00 00 00 00"},
      {"ACTIVE", 1, "54"},
      {"ACTIVE .AND. .T.", 2, "46"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::string(c.source) + " on record " + std::to_string(c.record));
    const Expression e = parseOrDie(c.source);
    EXPECT_EQ(hex(keyOf(e, view(c.record))), c.bytes);
  }
}

// The longest key here, UPPER(NAME)+STR(QTY,7,2)+DTOS(BORN), is 10 + 7 + 8 = 25 bytes, so 64 bytes
// is enough. Views are built first because the static records allocate on first use.
TEST(ExpressionKey, HotPathsDoNotAllocate) {
  const Expression fieldKey = parseOrDie("SUBSTR(NAME,1,10)+CODE");
  const Expression fastKey = parseOrDie("NAME+CODE");
  const Expression generalKey = parseOrDie("UPPER(NAME)+STR(QTY,7,2)+DTOS(BORN)");
  const Expression numberKey = parseOrDie("QTY*2+COUNT");
  const Expression fastFilter = parseOrDie(".NOT.DELETED()");
  const Expression generalFilter = parseOrDie("TRIM(NAME) = 'SMI' .AND. BORN > CTOD('01/01/2000')");
  std::uint8_t key[64];
  (void)view(1);  // builds the test records, outside the counted part
  (void)view(2);
  const long before = g_allocations.load();
  bool any = false;
  for (int record = 1; record <= 2; ++record) {
    fieldKey.makeKey(view(record), key);
    fastKey.makeKey(view(record), key);
    generalKey.makeKey(view(record), key);
    numberKey.makeKey(view(record), key);
    any = any || fastFilter.isTrue(view(record)) || generalFilter.isTrue(view(record));
  }
  // `any` keeps the filter results in use and also checks that at least one filter held.
  EXPECT_EQ(g_allocations.load() - before, 0);
  EXPECT_TRUE(any);
}

// Each fast-path expression against an equivalent that takes the general
// path, over random records (random deletion flags and field bytes).
TEST(ExpressionSoak, FastPathsMatchGeneralEvaluation) {
  const struct {
    const char* fast;
    const char* general;
  } kPairs[] = {
      {"NAME+CODE", "NAME+CODE+''"},
      {"CODE+NAME+CNAME", "IIF(.T., CODE+NAME+CNAME, '')"},
      {"NAME", "SUBSTR(NAME, 1)"},
      {".NOT. DELETED()", "IIF(DELETED(), .F., .T.)"},
      {"!DELETED()", "DELETED() = .F."},
      {"DELETED()", "DELETED() .AND. .T."},
  };
  // The fixed seed makes any failing round repeat exactly.
  std::mt19937 random(20240115);
  std::uniform_int_distribution<int> byte(0, 255);
  std::vector<std::uint8_t> record(catalog().recordLength());
  for (const auto& pair : kPairs) {
    SCOPED_TRACE(pair.fast);
    const Expression fast = parseOrDie(pair.fast);
    const Expression general = parseOrDie(pair.general);
    ASSERT_EQ(fast.keyLength(), general.keyLength());
    for (int round = 0; round < 20000; ++round) {
      for (auto& b : record) b = static_cast<std::uint8_t>(byte(random));
      // Every third round forces the deletion flag. The others keep a random first byte, so both
      // DELETED() outcomes occur.
      if (round % 3 == 0) record[0] = '*';
      const RecordView v{record.data(), static_cast<std::uint32_t>(round + 1)};
      ASSERT_EQ(keyOf(fast, v), keyOf(general, v));
      ASSERT_EQ(fast.isTrue(v), general.isTrue(v));
      ASSERT_EQ(fast.evaluate(v).text, general.evaluate(v).text);
    }
  }
}

// Random expressions from the grammar (mostly ill-typed, some mangled by a
// changed character): whatever parses must evaluate to its fixed length over
// random records. Run under the sanitizers, this catches reads outside a
// record or a buffer.
class RandomExpression {
 public:
  explicit RandomExpression(unsigned seed) : m_random(seed) {}

  // At depth 0, or one time in four, the result is an atom. Otherwise it is a prefix, a binary
  // operator, a parenthesized part, or a call with 0 to 3 comma-separated arguments, each one
  // level shallower.
  std::string make(int depth) {
    if (depth <= 0 || pick(4) == 0) return pickOf(kAtoms);
    switch (pick(4)) {
      case 0: return pickOf(kPrefixes) + make(depth - 1);
      case 1: return make(depth - 1) + pickOf(kOperators) + make(depth - 1);
      case 2: return "(" + make(depth - 1) + ")";
      default: {
        std::string call = pickOf(kFunctions) + "(";
        for (int n = pick(4); n > 0; --n) call += make(depth - 1) + (n > 1 ? "," : "");
        return call + ")";
      }
    }
  }

  // Replaces one character with one of eight punctuation characters to produce near-miss syntax.
  // An empty text is returned unchanged.
  std::string mangle(std::string text) {
    if (!text.empty()) text[pick(static_cast<int>(text.size()))] = "(),'.-+ "[pick(8)];
    return text;
  }

  // Returns an integer from 0 to n-1 with equal chances.
  int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(m_random); }
  // Record bytes are drawn from this same generator, so the whole run, both expressions and
  // records, follows from the one seed.
  std::mt19937& engine() { return m_random; }

 private:
  template <std::size_t N>
  std::string pickOf(const char* const (&items)[N]) {
    return items[pick(static_cast<int>(N))];
  }

  static constexpr const char* kAtoms[] = {"NAME", "CODE", "QTY", "BORN", "ACTIVE", "COUNT", "PRICE", "CASH",
                                           "NOTES", "CNAME", "'ab '", "''", "3", "0", "-1", "2.5", "300",
                                           ".T.", "DELETED()", "RECNO()", "DATE()", "'12/31/99'"};
  static constexpr const char* kPrefixes[] = {"-", "+", ".NOT.", "!"};
  static constexpr const char* kOperators[] = {"+", "-", "*", "/", "=", "==", "<>", "<", ">=", "$", ".AND.", ".OR."};
  static constexpr const char* kFunctions[] = {
      "UPPER", "LOWER", "TRIM", "LTRIM", "ALLTRIM", "SUBSTR", "LEFT", "RIGHT", "STR", "VAL", "DTOS", "DTOC",
      "IIF", "LEN", "MAX", "MIN", "CTOD", "SPACE", "INT", "ABS", "YEAR", "MONTH", "DAY"};
  std::mt19937 m_random;
};

// Every fourth source is mangled. A rejected source must carry a negative engine error, and an
// accepted one must produce Character text of exactly its parsed length and a key no longer than
// the 300-byte buffer.
TEST(ExpressionSoak, RandomExpressionsEvaluateWithinBounds) {
  RandomExpression generator(7);
  std::uniform_int_distribution<int> byte(0, 255);
  std::vector<std::uint8_t> record(catalog().recordLength());
  std::uint8_t key[300];
  int parsed = 0;
  for (int round = 0; round < 100000; ++round) {
    std::string source = generator.make(5);
    if (round % 4 == 0) source = generator.mangle(source);
    Result<Expression> e = Expression::parse(source, catalog());
    if (!e.ok()) {
      ASSERT_LT(e.status().engineError(), 0);
      continue;
    }
    ++parsed;
    for (auto& b : record) b = static_cast<std::uint8_t>(byte(generator.engine()));
    const RecordView v{record.data(), 1};
    const Value value = e->evaluate(v);
    if (value.type == ValueType::Character) {
      ASSERT_EQ(static_cast<int>(value.text.size()), e->length()) << source;
    }
    ASSERT_LE(e->keyLength(), static_cast<int>(sizeof key));
    e->makeKey(v, key);
    (void)e->isTrue(v);
    (void)e->asText(v);
    (void)e->asNumber(v);
  }
  // Requires that more than a tenth of the sources parse, so the evaluation checks really run.
  EXPECT_GT(parsed, 10000);
}

}  // namespace
}  // namespace engine::expr
