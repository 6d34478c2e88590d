// expr_parser.h: reads expression text into a Program.
// Precedence, loosest first: .OR.; .AND.; .NOT. and !; comparisons
// (= == <> # != < <= > >= $); + and -; * and /; unary - and +; then
// literals, fields (ALIAS->FIELD accepted, the alias ignored), calls and
// parentheses. Binary operators of one level group left to right.
#pragma once

#include <string_view>

#include "engine/status.h"
#include "expr/expr_program.h"
#include "expr/expression.h"

namespace engine::expr {

// Errors: kErrExpression (syntax), kErrFieldName (unknown field),
// kErrUnknownFunction, kErrParameter (types, counts, lengths); each message
// names the 1-based position and quotes the source.
Result<Program> parseProgram(std::string_view source, const FieldCatalog& fields);

}  // namespace engine::expr
