// expr_functions.h: the functions an expression may call, their argument
// types and the fixed length of their Character results.
// Invariants: a call node is added only when its name, argument count and
// argument types are right and every length it depends on is known now.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "expr/expr_program_builder.h"

namespace engine::expr {

// Adds the node of the call `name(args...)`. Names are case-insensitive and
// may be shortened to four or more letters when that names one function.
// Errors: kErrUnknownFunction for an unknown name; kErrParameter for a wrong
// argument count or type, or a length argument that is not a constant.
int buildFunctionCall(ProgramBuilder& builder, std::string_view name, std::size_t position,
                      const std::vector<int>& args, const std::vector<std::size_t>& argPositions);

}  // namespace engine::expr
