// info_lists.h: FIELD4INFO / TAG4INFO lists (ending at a null name) turned
// into the engine's create definitions. Private to the library.
#pragma once

#include <vector>

#include "dbtool/legacy_types.h"
#include "engine/engine.h"

namespace dbtool {

std::vector<engine::FieldSpec> fieldSpecs(const FIELD4INFO* fields);
// Empty for a null list.
std::vector<engine::TagSpec> tagSpecs(const TAG4INFO* tags);

}  // namespace dbtool
