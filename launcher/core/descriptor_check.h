// descriptor_check.h: the look at an open table's field descriptors that
// tells damage from an old layout before maintenance rebuilds a table.
// A structure upgrade moves values by field name and converts them by type:
// fed a descriptor that one damaged byte has changed, it would blank or
// scramble a whole column and call that an upgrade. So a table whose
// descriptors no xBase program writes is damage, and is left alone:
//  - a type letter outside C N F D L M G P W B I Y T V Q and 0 (_NullFlags),
//    lower-case letters included;
//  - a width or decimals its type cannot have (C 1-254, or up to 65535
//    outside Visual FoxPro files, no decimals; N and F 1-20 with fewer
//    decimals than the width; D 8, L 1, I 4, T 8, Y 8; M G P 4 or 10;
//    W 4; B 4, 8 or 10; V Q 1-254);
//  - a name with a control byte, or a name used twice;
//  - a Visual FoxPro header whose length is not 32 + 32 x fields + 1 + 263.
// Layout: docs/formats/dbf.md ("Field descriptors", "Field types").
#pragma once

#include <string>

#include "engine/table.h"

namespace launcher {

// Empty when every descriptor could have been written by an xBase program;
// otherwise what is wrong, naming the field ("field 3 S_SUM: type 'n'").
std::string descriptorDamage(engine::Table& table);

}  // namespace launcher
