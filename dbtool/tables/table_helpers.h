// table_helpers.h: small pieces shared by the legacy table functions.
// Private to the library.
#pragma once

#include <string>

#include "dbtool/legacy_types.h"

namespace dbtool {

// The selected tag, else the first tag of the table's open indexes, else none.
TAG4St* defaultTag(DATA4St* table);
// `name` with ".dbf" added when its last path component has no extension.
std::string withTableExtension(const std::string& name);

}  // namespace dbtool
