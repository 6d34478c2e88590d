// expr_lexer.h: splits expression text into tokens.
// Invariants: tokens come in source order, each with the 0-based byte
// position where it starts; the list always ends with one End token; token
// texts are views into the source, which must outlive them.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "engine/status.h"

namespace engine::expr {

enum class TokenKind {
  End,
  Identifier,
  Number,
  String,
  Logical,  // .T. .F. .Y. .N.
  And,      // .AND.
  Or,       // .OR.
  Not,      // .NOT. or !
  LeftParen,
  RightParen,
  Comma,
  Plus,
  Minus,
  Star,
  Slash,
  Equal,         // =
  ExactEqual,    // ==
  NotEqual,      // <> # !=
  Less,
  LessEqual,
  Greater,
  GreaterEqual,
  Dollar,        // $ (contained in)
  Arrow,         // -> between an alias and a field name
};

struct Token {
  TokenKind kind = TokenKind::End;
  std::size_t position = 0;
  std::string_view text;  // Identifier: the name; String: the text between the quotes
  double number = 0;      // Number
  int decimals = 0;       // Number: digits written after the point
  bool logical = false;   // Logical
};

// Tokenizes `source`. A character that starts no token, an unterminated
// string or an unknown .WORD. gives kErrExpression.
Result<std::vector<Token>> tokenize(std::string_view source);

// The message every parse error carries: what went wrong, the 1-based
// position and the source text.
std::string describeParseError(std::string_view what, std::size_t position, std::string_view source);

}  // namespace engine::expr
