// key_layout.cpp: see key_layout.h.
#include "backoffice/data/key_layout.h"

#include <strings.h>

#include "engine/table.h"

namespace backoffice::data {

namespace {

// Strips spaces and tabs at both ends, so "SAL_NO + SEQ_NO" names the same fields as
// "SAL_NO+SEQ_NO".
std::string trim(std::string_view s) {
  std::size_t b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t')) --e;
  return std::string(s.substr(b, e - b));
}

}  // namespace

KeyLayout KeyLayout::of(engine::Table& table, const engine::Tag& tag, bool recognise) {
  KeyLayout layout;
  // The key length is kept even when no segments are found, so prefix can still cut keys to it.
  layout.m_keyLength = tag.keyLength();
  if (!recognise || !tag.characterKey()) return layout;
  std::vector<Segment> segments;
  int total = 0;
  const std::string& expression = tag.expression();
  std::size_t start = 0;
  // Each '+' ends one field name; the last name runs to the end of the expression.
  while (start <= expression.size()) {
    std::size_t plus = expression.find('+', start);
    std::string name =
        trim(std::string_view(expression).substr(start, plus == std::string::npos ? std::string::npos : plus - start));
    const int number = table.fieldNumber(name);
    // A name the table does not know, or a non-character field, leaves the layout without
    // segments.
    if (number == 0) return layout;
    engine::Field* field = table.field(number);
    if (field->type() != 'C') return layout;
    segments.push_back({field->name(), field->width()});
    total += field->width();
    if (plus == std::string::npos) break;
    start = plus + 1;
  }
  // Widths that add up past the key length mean the key is not just these fields, so no segments
  // are kept.
  if (total > tag.keyLength()) return layout;
  layout.m_segments = std::move(segments);
  return layout;
}

std::vector<std::string> KeyLayout::leadingFields(std::size_t count) const {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < count && i < m_segments.size(); ++i) out.push_back(m_segments[i].fieldName);
  return out;
}

int KeyLayout::segmentOf(std::string_view fieldName) const {
  for (std::size_t i = 0; i < m_segments.size(); ++i) {
    const std::string& n = m_segments[i].fieldName;
    if (n.size() == fieldName.size() && ::strncasecmp(n.data(), fieldName.data(), n.size()) == 0)
      return static_cast<int>(i);
  }
  return -1;
}

std::string KeyLayout::prefix(const std::vector<std::string>& values, bool padLast) const {
  std::string out;
  for (std::size_t i = 0; i < values.size(); ++i) {
    const bool last = i + 1 == values.size();
    if (i < m_segments.size() && (!last || padLast)) {
      // With widths 6 and 3, values {"A1","7"} give "A1    7" for a nearest search and "A1    7  "
      // with padLast.
      std::string v = values[i].substr(0, static_cast<std::size_t>(m_segments[i].width));
      v.resize(static_cast<std::size_t>(m_segments[i].width), ' ');
      out += v;
    } else if (i < m_segments.size()) {
      out += values[i].substr(0, static_cast<std::size_t>(m_segments[i].width));
    } else {
      // Values beyond the segments, or all values when there are none, are joined as they are.
      out += values[i];
    }
  }
  // A key length of 0 means the key is not cut.
  if (out.size() > static_cast<std::size_t>(m_keyLength) && m_keyLength > 0)
    out.resize(static_cast<std::size_t>(m_keyLength));
  return out;
}

}  // namespace backoffice::data
