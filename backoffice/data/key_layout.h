// key_layout.h: how the key of a character index tag is made of fields, so
// that keys can be given field by field (find key, ranges, master-detail
// links, the provider's record look-ups).
// With tag expressions recognised, an expression that is a '+'-joined list
// of character field names ("SAL_NO+SEQ_NO") gives one segment per field,
// each as wide as its field; a value for a segment is cut or blank padded to
// that width. Any other expression (functions, numbers, dates) has no
// segments, and values are joined as they are.
// Invariants: the segment widths add up to at most the tag's key length.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace engine {
class Table;
class Tag;
}  // namespace engine

namespace backoffice::data {

class KeyLayout {
 public:
  struct Segment {
    std::string fieldName;  // as the table spells it
    int width = 0;
  };

  KeyLayout() = default;
  // The layout of `tag` of `table`; no segments when `recognise` is off or the
  // expression is not a plain list of character fields.
  static KeyLayout of(engine::Table& table, const engine::Tag& tag, bool recognise);

  const std::vector<Segment>& segments() const { return m_segments; }
  bool hasSegments() const { return !m_segments.empty(); }
  int keyLength() const { return m_keyLength; }
  // The fields of the first `count` segments.
  std::vector<std::string> leadingFields(std::size_t count) const;
  // Index of the segment of `fieldName` (any letter case), or -1.
  int segmentOf(std::string_view fieldName) const;

  // The key prefix for `values` given segment by segment: each value but the
  // last is padded to its segment width; the last one too when `padLast`
  // (an exact key), otherwise it stays as given (a nearest search).
  std::string prefix(const std::vector<std::string>& values, bool padLast) const;

 private:
  std::vector<Segment> m_segments;
  int m_keyLength = 0;
};

}  // namespace backoffice::data
