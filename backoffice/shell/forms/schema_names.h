// schema_names.h: the schema's table, field and tag names
// (schema/table_schema.h, the one place they are spelled) in the string types
// the windows' components take.
#pragma once

#include <QString>
#include <string>
#include <string_view>

#include "schema/table_schema.h"

namespace backoffice::forms {

inline QString qtName(std::string_view name) {
  return QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()));
}
inline std::string stdName(std::string_view name) { return std::string(name); }

}  // namespace backoffice::forms
