// expr_functions.cpp: the function table and the typing of calls (see
// expr_functions.h). Result lengths of Character functions are fixed here,
// at parse time, because an index key has one length for all records:
//  - UPPER, LOWER, TRIM, RTRIM, LTRIM, ALLTRIM: the argument's length;
//  - SUBSTR(s, start[, count]): count when it is a constant, bounded by what
//    remains of s after a constant start; otherwise what remains of s;
//  - LEFT(s, n), RIGHT(s, n): the constant n, at most s's length;
//  - STR(n[, width[, decimals]]): the constant width, 10 by default;
//  - DTOS, DTOC: 8; SPACE(n): the constant n; IIF, MAX, MIN: the longer one.
#include "expr/expr_functions.h"

#include <algorithm>
#include <string>

namespace engine::expr {

namespace {

// Internal ids for the names in kFunctions; build() switches on them.
enum class Function {
  Abs, Alltrim, Ctod, Date, Day, Deleted, Dtoc, Dtos, Iif, Int, Left, Len, Lower, Ltrim,
  Max, Min, Month, Recno, Right, Rtrim, Space, Str, Substr, Trim, Upper, Val, Year,
};

// Argument kinds: C N D L for one type, '*' for any (checked per function).
struct FunctionEntry {
  std::string_view name;
  Function id;
  int minArgs;
  int maxArgs;
  // One kind character per argument position; build() reads it for every argument actually given.
  std::string_view argKinds;
};

constexpr FunctionEntry kFunctions[] = {
    {"ABS", Function::Abs, 1, 1, "N"},          {"ALLTRIM", Function::Alltrim, 1, 1, "C"},
    {"CTOD", Function::Ctod, 1, 1, "C"},        {"DATE", Function::Date, 0, 0, ""},
    {"DAY", Function::Day, 1, 1, "D"},          {"DELETED", Function::Deleted, 0, 0, ""},
    {"DTOC", Function::Dtoc, 1, 1, "D"},        {"DTOS", Function::Dtos, 1, 1, "D"},
    {"IIF", Function::Iif, 3, 3, "L**"},        {"INT", Function::Int, 1, 1, "N"},
    {"LEFT", Function::Left, 2, 2, "CN"},       {"LEN", Function::Len, 1, 1, "C"},
    {"LOWER", Function::Lower, 1, 1, "C"},      {"LTRIM", Function::Ltrim, 1, 1, "C"},
    {"MAX", Function::Max, 2, 2, "**"},         {"MIN", Function::Min, 2, 2, "**"},
    {"MONTH", Function::Month, 1, 1, "D"},      {"RECNO", Function::Recno, 0, 0, ""},
    {"RIGHT", Function::Right, 2, 2, "CN"},     {"RTRIM", Function::Rtrim, 1, 1, "C"},
    {"SPACE", Function::Space, 1, 1, "N"},      {"STR", Function::Str, 1, 3, "NNN"},
    {"SUBSTR", Function::Substr, 2, 3, "CNN"},  {"TRIM", Function::Trim, 1, 1, "C"},
    {"UPPER", Function::Upper, 1, 1, "C"},      {"VAL", Function::Val, 1, 1, "C"},
    {"YEAR", Function::Year, 1, 1, "D"},
};

// dBASE accepts a function name cut down to its first four letters.
constexpr std::size_t kShortestAbbreviation = 4;
// The STR() width used when no second argument is given.
constexpr int kDefaultStrWidth = 10;

// Uppercases ASCII letters only.
std::string upperName(std::string_view name) {
  std::string upper(name);
  for (char& c : upper)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return upper;
}

// An exact name is tried before any prefix, so a full name always wins. Names shorter than four
// letters must match exactly; longer ones may be a prefix ("SUBS" finds SUBSTR). A prefix shared
// by two entries gives no match. Text longer than a name never matches it.
const FunctionEntry* findFunction(std::string_view name) {
  const std::string upper = upperName(name);
  for (const FunctionEntry& entry : kFunctions)
    if (entry.name == upper) return &entry;
  if (upper.size() < kShortestAbbreviation) return nullptr;
  const FunctionEntry* match = nullptr;
  for (const FunctionEntry& entry : kFunctions) {
    if (entry.name.substr(0, upper.size()) != upper) continue;
    if (match != nullptr) return nullptr;  // ambiguous
    match = &entry;
  }
  return match;
}

// '*' also maps to Character here, but build() skips '*' kinds before calling this.
ValueType kindType(char kind) {
  switch (kind) {
    case 'N': return ValueType::Numeric;
    case 'D': return ValueType::Date;
    case 'L': return ValueType::Logical;
    default: return ValueType::Character;
  }
}

// Holds references to the caller's argument vectors and lives only inside buildFunctionCall().
class CallBuilder {
 public:
  CallBuilder(ProgramBuilder& builder, const FunctionEntry& entry, std::size_t position, const std::vector<int>& args,
              const std::vector<std::size_t>& argPositions)
      : m_builder(builder), m_entry(entry), m_position(position), m_args(args), m_argPositions(argPositions) {}

  int build() {
    const int count = static_cast<int>(m_args.size());
    // The argument count is checked before the types, so argKinds is only read at positions below
    // maxArgs.
    if (count < m_entry.minArgs || count > m_entry.maxArgs) return failCount();
    for (int i = 0; i < count; ++i) {
      const char kind = m_entry.argKinds[i];
      if (kind != '*' && arg(i).type != kindType(kind))
        return failArg(i, std::string("must be ") + std::string(typeName(kindType(kind))) + ", not " +
                              std::string(typeName(arg(i).type)));
    }
    Node node;
    // Slots for arguments that were not given keep Node's defaults; the evaluator tests args[2] to
    // find STR's and SUBSTR's optional third argument.
    for (int i = 0; i < count; ++i) node.args[i] = m_args[i];
    switch (m_entry.id) {
      case Function::Deleted: return add(node, Op::Deleted, ValueType::Logical);
      case Function::Recno: return addNumber(node, Op::RecordNumber, 10, 0);
      case Function::Date: return add(node, Op::Today, ValueType::Date);
      case Function::Ctod: return add(node, Op::Ctod, ValueType::Date);
      case Function::Upper: return addCharacter(node, Op::Upper, arg(0).length);
      case Function::Lower: return addCharacter(node, Op::Lower, arg(0).length);
      case Function::Trim:
      case Function::Rtrim: return addCharacter(node, Op::TrimRight, arg(0).length);
      case Function::Ltrim: return addCharacter(node, Op::TrimLeft, arg(0).length);
      case Function::Alltrim: return addCharacter(node, Op::TrimBoth, arg(0).length);
      case Function::Dtos: return addCharacter(node, Op::Dtos, 8);
      case Function::Dtoc: return addCharacter(node, Op::Dtoc, 8);
      case Function::Val: return addNumber(node, Op::Val, 10, 2);
      case Function::Len: return addNumber(node, Op::Len, 10, 0);
      // ABS keeps its argument's width and decimals; INT keeps the width and drops the decimals.
      case Function::Abs: return addNumber(node, Op::Abs, arg(0).length, arg(0).decimals);
      case Function::Int: return addNumber(node, Op::Int, arg(0).length, 0);
      case Function::Year: return addNumber(node, Op::Year, 10, 0);
      case Function::Month: return addNumber(node, Op::Month, 10, 0);
      case Function::Day: return addNumber(node, Op::Day, 10, 0);
      case Function::Substr: return buildSubstr(node);
      case Function::Left:
      case Function::Right: {
        int count = 0;
        if (!constantCount(1, count)) return kNoNode;
        const Op op = m_entry.id == Function::Left ? Op::Left : Op::Right;
        // Example: LEFT(s, 30) on a 20-byte s has length 20; a negative n gives 0.
        return addCharacter(node, op, std::clamp(count, 0, static_cast<int>(arg(0).length)));
      }
      case Function::Str: {
        int width = kDefaultStrWidth;
        // Only the width must be constant. The decimals argument is evaluated for each record.
        if (count >= 2 && !constantCount(1, width)) return kNoNode;
        return addCharacter(node, Op::Str, std::max(width, 0));
      }
      case Function::Space: {
        int width = 0;
        if (!constantCount(0, width)) return kNoNode;
        return addCharacter(node, Op::Space, std::max(width, 0));
      }
      case Function::Iif: return buildChoice(node, Op::Iif, 1);
      case Function::Max: return buildChoice(node, Op::Max, 0);
      case Function::Min: return buildChoice(node, Op::Min, 0);
    }
    return kNoNode;
  }

 private:
  const Node& arg(int i) const { return m_builder.node(m_args[i]); }

  int add(Node node, Op op, ValueType type) {
    node.op = op;
    node.type = type;
    return m_builder.add(node, 0, m_position);
  }

  int addNumber(Node node, Op op, int width, int decimals) {
    node.length = static_cast<std::uint16_t>(width);
    node.decimals = static_cast<std::uint8_t>(decimals);
    return add(node, op, ValueType::Numeric);
  }

  int addCharacter(Node node, Op op, int length) {
    node.op = op;
    node.type = ValueType::Character;
    return m_builder.add(node, length, m_position);
  }

  // Example: on a 20-byte s, a constant start of 5 leaves 16 bytes; a count of 3 gives 3, and a
  // count of 30 gives 16. A start below 1 counts as 1, and a start that is not constant keeps the
  // full 20.
  int buildSubstr(Node node) {
    const int argLength = arg(0).length;
    double value = 0;
    int length = argLength;
    if (m_builder.constantNumber(m_args[1], value))
      length = std::max(argLength - std::max(toCount(value), 1) + 1, 0);
    if (m_args.size() == 3 && m_builder.constantNumber(m_args[2], value))
      length = std::clamp(toCount(value), 0, length);
    return addCharacter(node, Op::Substr, length);
  }

  // IIF(cond, a, b) (first = 1) and MAX(a, b), MIN(a, b) (first = 0).
  int buildChoice(Node node, Op op, int first) {
    const Node& a = arg(first);
    const Node& b = arg(first + 1);
    // Both choices must share one type. For MAX and MIN, Logical is refused, and the result takes
    // the larger length and decimals of the two.
    if (a.type != b.type)
      return failArg(first + 1, "must have the same type as the one before (" + std::string(typeName(a.type)) +
                                    "), not " + std::string(typeName(b.type)));
    if (op != Op::Iif && a.type == ValueType::Logical) return failArg(first, "must not be Logical");
    node.length = std::max(a.length, b.length);
    node.decimals = std::max(a.decimals, b.decimals);
    node.op = op;
    node.type = a.type;
    return m_builder.add(node, node.length, m_position);
  }

  // The value of argument i, which sets a result length and so must be a
  // constant.
  bool constantCount(int i, int& count) {
    // On failure the error is recorded in the builder and the caller returns kNoNode.
    double value = 0;
    if (!m_builder.constantNumber(m_args[i], value)) {
      failArg(i, "must be a constant: it fixes the result length when the expression is parsed");
      return false;
    }
    count = toCount(value);
    return true;
  }

  int failCount() {
    // Example messages: "STR() takes 1 to 3 arguments, not 4" and "ABS() takes 1 argument, not 2".
    std::string what = std::string(m_entry.name) + "() takes ";
    if (m_entry.minArgs == m_entry.maxArgs)
      what += std::to_string(m_entry.minArgs);
    else
      what += std::to_string(m_entry.minArgs) + " to " + std::to_string(m_entry.maxArgs);
    what += m_entry.maxArgs == 1 ? " argument" : " arguments";
    what += ", not " + std::to_string(m_args.size());
    return m_builder.fail(kErrParameter, m_position, what);
  }

  int failArg(int i, const std::string& what) {
    // Reported at the argument's own position rather than at the call.
    return m_builder.fail(kErrParameter, m_argPositions[i],
                          std::string(m_entry.name) + "() argument " + std::to_string(i + 1) + " " + what);
  }

  ProgramBuilder& m_builder;
  const FunctionEntry& m_entry;
  std::size_t m_position;
  const std::vector<int>& m_args;
  const std::vector<std::size_t>& m_argPositions;
};

}  // namespace

int buildFunctionCall(ProgramBuilder& builder, std::string_view name, std::size_t position,
                      const std::vector<int>& args, const std::vector<std::size_t>& argPositions) {
  // An earlier failure is kept; nothing further is built or reported.
  if (builder.failed()) return kNoNode;
  const FunctionEntry* entry = findFunction(name);
  // Unknown names are reported uppercased.
  if (entry == nullptr)
    return builder.fail(kErrUnknownFunction, position, "unknown function " + upperName(name) + "()");
  return CallBuilder(builder, *entry, position, args, argPositions).build();
}

}  // namespace engine::expr
