// field.cpp: Field, one field of the table's record buffer: typed reads,
// assignments and the conversions between field types.
// Invariants: reads and assignments touch only the field's own `width` bytes
// of the buffer at its offset (a binary type whose width is not its own
// reads as 0 and refuses assignments); a successful assignment marks the
// buffer changed, a refused one leaves the buffer as it was; memo texts
// assigned wait in the table's pending memos until the record is written.
// Assignments change memory only: their failures are returned, never
// reported (the rule in table.h).
// Storage of each type: docs/formats/dbf.md ("Field types and storage").
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "dbf/number_text.h"
#include "engine/date.h"
#include "engine/table.h"
#include "fpt/memo_file.h"

namespace engine {

namespace {

bool isTrueLetter(char c) { return c == 'T' || c == 't' || c == 'Y' || c == 'y'; }

}  // namespace

std::string_view Field::raw() const {
  return std::string_view(reinterpret_cast<const char*>(m_table->m_record.data()) + m_offset,
                          static_cast<std::size_t>(m_width));
}

std::string Field::str() const {
  if (m_memo) {
    // str() answers with text, never a Status: a memo that cannot be read
    // shows empty; memo() gives the failure.
    auto text = memo();
    return text.ok() ? text.take() : std::string();
  }
  return std::string(raw());
}

double Field::asDouble() const {
  std::string_view r = raw();
  // Binary types read their fixed width only when the field has it (the open
  // refuses other widths; this is the second line of defence).
  if ((m_type == 'I' && m_width != 4) || ((m_type == 'Y' || m_type == 'T') && m_width != 8)) return 0;
  switch (m_type) {
    case 'I': {
      std::int32_t v;
      std::memcpy(&v, r.data(), 4);
      return v;
    }
    case 'B':
      if (m_width == 8) {
        double d;
        std::memcpy(&d, r.data(), 8);
        return d;
      }
      return 0;
    case 'Y': {
      std::int64_t v;
      std::memcpy(&v, r.data(), 8);
      return static_cast<double>(v) / 10000.0;
    }
    case 'D': {
      auto j = date::dayNumber(r);
      return j > 0 ? j : 0;
    }
    case 'L':
      return asBool() ? 1 : 0;
    default:
      return dbf::parseNumber(r);
  }
}

long long Field::asLong() const {
  double d = asDouble();
  // Out of range (a damaged or huge number): the nearest value that exists.
  if (std::isnan(d)) return 0;
  if (d >= 9.2e18) return std::numeric_limits<long long>::max();
  if (d <= -9.2e18) return std::numeric_limits<long long>::min();
  // Decimals are cut, towards zero (-2.7 gives -2), as dBASE's INT() does;
  // callers that want rounding ask for asDouble().
  return static_cast<long long>(d);
}

bool Field::asBool() const {
  if (m_width < 1) return false;
  return isTrueLetter(raw()[0]);
}

Status Field::assign(std::string_view text) {
  if (m_memo) return assignMemo(text);
  std::uint8_t* dst = m_table->m_record.data() + m_offset;
  switch (m_type) {
    case 'N':
    case 'F': {
      std::string_view trimmed = text;
      while (!trimmed.empty() && trimmed.front() == ' ') trimmed.remove_prefix(1);
      while (!trimmed.empty() && trimmed.back() == ' ') trimmed.remove_suffix(1);
      std::string s = trimmed.empty() ? std::string(static_cast<std::size_t>(m_width), ' ')
                                       : dbf::formatNumber(dbf::parseNumber(trimmed), m_width, m_decimals);
      std::memcpy(dst, s.data(), static_cast<std::size_t>(m_width));
      break;
    }
    case 'D': {
      if (m_width != 8) return Status::invalid(kErrParameter, "field " + m_name + ": a date field needs width 8");
      std::string s(8, ' ');
      std::string_view v = text.substr(0, std::min<std::size_t>(8, text.size()));
      bool blank = std::all_of(v.begin(), v.end(), [](char c) { return c == ' '; });
      if (!blank) {
        if (!date::isValid(v))
          return Status::invalid(kErrParameter, "field " + m_name + ": \"" + std::string(text) +
                                                    "\" is not a CCYYMMDD date");
        s.assign(v);
      }
      std::memcpy(dst, s.data(), 8);
      break;
    }
    case 'L': {
      char c = text.empty() ? ' ' : text[0];
      dst[0] = static_cast<std::uint8_t>(isTrueLetter(c) ? 'T' : (c == ' ' || c == '?') ? ' ' : 'F');
      break;
    }
    case 'I':
    case 'Y':
    case 'B':
      return assignDouble(dbf::parseNumber(text));
    default: {
      std::size_t n = std::min<std::size_t>(text.size(), static_cast<std::size_t>(m_width));
      std::memcpy(dst, text.data(), n);
      std::memset(dst + n, ' ', static_cast<std::size_t>(m_width) - n);
      break;
    }
  }
  m_table->m_changed = true;
  return Status::success();
}

Status Field::assignDouble(double value) {
  std::uint8_t* dst = m_table->m_record.data() + m_offset;
  switch (m_type) {
    case 'N':
    case 'F': {
      std::string s = dbf::formatNumber(value, m_width, m_decimals);
      std::memcpy(dst, s.data(), static_cast<std::size_t>(m_width));
      break;
    }
    case 'I': {
      if (m_width != 4) return Status::invalid(kErrParameter, "field " + m_name + ": an integer field needs width 4");
      if (!(value > -2147483648.5 && value < 2147483647.5))
        return Status::invalid(kErrParameter, "field " + m_name + ": " + std::to_string(value) + " does not fit an integer");
      auto v = static_cast<std::int32_t>(value < 0 ? value - 0.5 : value + 0.5);
      std::memcpy(dst, &v, 4);
      break;
    }
    case 'Y': {
      if (m_width != 8) return Status::invalid(kErrParameter, "field " + m_name + ": a currency field needs width 8");
      if (!(std::fabs(value) < 9.2e14))
        return Status::invalid(kErrParameter, "field " + m_name + ": " + std::to_string(value) + " does not fit a currency");
      auto v = static_cast<std::int64_t>(value * 10000.0 + (value < 0 ? -0.5 : 0.5));
      std::memcpy(dst, &v, 8);
      break;
    }
    case 'B':
      if (m_width == 8) {
        std::memcpy(dst, &value, 8);
        break;
      }
      return Status::invalid(kErrParameter, "field " + m_name + " holds no number");
    case 'D':
      if (!(value > -2147483648.0 && value < 2147483647.0))
        return Status::invalid(kErrParameter, "field " + m_name + ": " + std::to_string(value) + " is no day number");
      return assign(date::fromDayNumber(static_cast<std::int32_t>(value)));
    case 'L':
      dst[0] = value != 0 ? 'T' : 'F';
      break;
    default:
      return assign(dbf::formatNumber(value, m_width, m_decimals));
  }
  m_table->m_changed = true;
  return Status::success();
}

Status Field::assignLong(long long value) { return assignDouble(static_cast<double>(value)); }

Status Field::assignField(const Field& source) {
  if (m_memo || source.m_memo) return source.m_memo ? assign(source.str()) : assign(source.raw());
  switch (m_type) {
    case 'N':
    case 'F':
    case 'I':
    case 'Y':
    case 'B':
      if (source.m_type == 'C') return assign(source.raw());
      return assignDouble(source.asDouble());
    case 'D':
      return assign(source.raw());
    case 'L':
      return assign(source.m_type == 'L' ? source.raw() : source.raw().substr(0, 1));
    default:
      if (source.m_type == 'N' || source.m_type == 'F' || source.m_type == 'C' || source.m_type == 'D' ||
          source.m_type == 'L')
        return assign(source.raw());
      return assign(dbf::formatNumber(source.asDouble(), m_width, 0));
  }
}

Result<std::string> Field::memo() const {
  const Table& t = *m_table;
  if (!m_memo) return Status::invalid(kErrParameter, "field " + m_name + " is not a memo field");
  if (t.m_memoAssigned[static_cast<std::size_t>(m_number)]) return t.m_pendingMemos[static_cast<std::size_t>(m_number)];
  if (!t.m_memo || t.m_eof) return std::string();
  return t.m_memo->read(memoBlock());
}

Status Field::assignMemo(std::string_view bytes) {
  Table& t = *m_table;
  if (!m_memo) return Status::invalid(kErrParameter, "field " + m_name + " is not a memo field");
  t.m_pendingMemos[static_cast<std::size_t>(m_number)].assign(bytes);
  t.m_memoAssigned[static_cast<std::size_t>(m_number)] = true;
  t.m_changed = true;
  return Status::success();
}

std::uint32_t Field::memoBlock() const {
  std::string_view r = raw();
  if (m_width == 4) {
    std::uint32_t block = 0;
    std::memcpy(&block, r.data(), 4);
    return block;
  }
  return static_cast<std::uint32_t>(dbf::parseNumber(r));
}

void Field::setMemoBlock(std::uint32_t block) {
  std::uint8_t* dst = m_table->m_record.data() + m_offset;
  if (m_width == 4) {
    std::memcpy(dst, &block, 4);
    return;
  }
  std::string s = block == 0 ? std::string(static_cast<std::size_t>(m_width), ' ') : dbf::formatNumber(block, m_width, 0);
  std::memcpy(dst, s.data(), static_cast<std::size_t>(m_width));
}

}  // namespace engine
