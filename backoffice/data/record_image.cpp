// record_image.cpp: see record_image.h.
#include "backoffice/data/record_image.h"

#include <strings.h>

namespace backoffice::data {

int RecordImage::indexOf(std::string_view name) const {
  for (std::size_t i = 0; i < m_fields->size(); ++i) {
    const std::string& n = (*m_fields)[i].name;
    // Names must have equal length and match ignoring case; the first matching field wins.
    if (n.size() == name.size() && ::strncasecmp(n.data(), name.data(), n.size()) == 0) return static_cast<int>(i);
  }
  return -1;
}

const FieldValue& RecordImage::value(std::string_view name) const {
  static const FieldValue kNull;
  const int i = indexOf(name);
  // The static null outlives the call, so callers may keep the reference. A found value is read at
  // the field's index, which needs values to match fields one to one.
  return i < 0 ? kNull : (*m_values)[static_cast<std::size_t>(i)];
}

}  // namespace backoffice::data
