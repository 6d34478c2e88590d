// conversion_loss.h: whether a value moved into a field of another type or
// width by the structure upgrade arrived whole.
// The engine's assignment stores a number too wide for its field as "*"s and
// cuts a text at the field's width, whatever it cuts through. The upgrade
// accepts neither loss except one: a text cut between whole characters where
// the schema narrows a text field. A double-byte (Big5/GBK) character split
// in two, a number turned into "*"s, digits or a date cut off a number or a
// date moved into a text field, a text that is no number moved into a
// number field (it would become 0), or a value the target type cannot take
// at all, is a loss, and the table is then not upgraded.
// Texts are bytes of the table's code page; double-byte characters follow
// dbtool/text/double_byte.h.
#pragma once

#include <string>

#include "engine/status.h"
#include "engine/table.h"

namespace launcher {

// True when moving values from `from` into `to` can lose anything (another
// type, a smaller width, other decimals); pairs that cannot lose need no
// look at each value.
bool conversionMayLose(const engine::Field& to, const engine::Field& from);

// After `to` was assigned from `from` with result `assigned`: empty when the
// value arrived whole (or as a text cut between whole characters), else what
// was lost, in the active code page (e.g. "數值 1000000 超過欄位寬度 6").
std::string conversionLoss(const engine::Field& to, const engine::Field& from, const engine::Status& assigned);

}  // namespace launcher
