// error_log_table.h: the layout of the error-log table ERR_LOG1 (a table in
// the current directory, no index) that programs append their error records
// to. Column names and widths are stored in the file: never change them.
#pragma once

#include <string_view>
#include <vector>

#include "engine/engine.h"

namespace dbtool {

inline constexpr std::string_view kErrorLogTable = "ERR_LOG1";

// The 14 columns in table order: system id, error day (a date), time,
// program file, source line, table, index, error code, error text, three
// description lines, current directory and debug text.
const std::vector<engine::FieldSpec>& errorLogColumns();

}  // namespace dbtool
