// record_copy.h: copying field values between the current records of two
// tables, field by field under the same name. Memo contents (memo, general
// and binary memo fields) are copied whole; other fields through the
// engine's typed assignment. Only the target's record buffer changes; the
// caller writes it (or completes an append).
#pragma once

#include <string>
#include <vector>

#include "engine/status.h"
#include "engine/table.h"

namespace dbtool {

// Copies one field value.
engine::Status copyField(engine::Field& target, const engine::Field& source);
// Every source field whose name the target has (case-insensitive), except
// target fields whose names are in `excluded` (exact comparison). Fields
// the target lacks are passed over without an error report.
void copyFieldsByName(engine::Table& target, engine::Table& source, const std::vector<std::string>& excluded = {});

}  // namespace dbtool
