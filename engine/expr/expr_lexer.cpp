// expr_lexer.cpp: the tokenizer of dBASE expressions (see expr_lexer.h).
// Names and dotted words are case-insensitive; blanks, tabs and line breaks
// may stand between any two tokens.
#include "expr/expr_lexer.h"

#include <string>

#include "expr/expr_text.h"

namespace engine::expr {

namespace {

// Only ASCII letters and the underscore start a name; any other byte, including bytes above 127,
// starts no token and ends tokenizing with an error.
bool isNameStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isNameChar(char c) { return isNameStart(c) || isDigit(c); }
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Folds only the first argument to upper case, so the second must already be upper case, as every
// literal passed to it here is.
bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i];
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
    if (x != b[i]) return false;
  }
  return true;
}

// Every lexer error is kErrExpression, worded like the parser's errors through describeParseError.
Status lexError(std::string_view what, std::size_t position, std::string_view source) {
  return Status::invalid(kErrExpression, describeParseError(what, position, source));
}

// Reads a dotted word (.T. .AND. ...) starting at source[pos] == '.'.
// Returns false when the text there is no such word.
bool readDottedWord(std::string_view source, std::size_t pos, Token& token, std::size_t& end) {
  // Scans letters only, so a dotted word must be one or more letters closed by a second '.': ".T."
  // qualifies, while ".T" at the end of the text or ".AB1." does not.
  std::size_t i = pos + 1;
  while (i < source.size() && isNameStart(source[i])) ++i;
  if (i == pos + 1 || i >= source.size() || source[i] != '.') return false;
  const std::string_view word = source.substr(pos + 1, i - pos - 1);
  // end points just past the closing point, where the next token begins.
  end = i + 1;
  if (equalsIgnoringCase(word, "T") || equalsIgnoringCase(word, "Y")) {
    token.kind = TokenKind::Logical;
    token.logical = true;
  } else if (equalsIgnoringCase(word, "F") || equalsIgnoringCase(word, "N")) {
    token.kind = TokenKind::Logical;
    token.logical = false;
  } else if (equalsIgnoringCase(word, "AND")) {
    token.kind = TokenKind::And;
  } else if (equalsIgnoringCase(word, "OR")) {
    token.kind = TokenKind::Or;
  } else if (equalsIgnoringCase(word, "NOT")) {
    token.kind = TokenKind::Not;
  } else {
    return false;
  }
  return true;
}

}  // namespace

// position is 0-based, so the message adds one: an error at the first character reads "at position
// 1".
std::string describeParseError(std::string_view what, std::size_t position, std::string_view source) {
  std::string message(what);
  message += " at position ";
  message += std::to_string(position + 1);
  message += " of expression \"";
  message += source;
  message += '"';
  return message;
}

Result<std::vector<Token>> tokenize(std::string_view source) {
  std::vector<Token> tokens;
  std::size_t pos = 0;
  // Each pass skips blanks, then reads one token; reaching the end pushes the End token, placed
  // after any trailing blanks, and returns.
  while (true) {
    while (pos < source.size() && isSpace(source[pos])) ++pos;
    Token token;
    token.position = pos;
    if (pos >= source.size()) {
      tokens.push_back(token);
      return tokens;
    }
    const char c = source[pos];
    // '\0' past the end makes every two-character check below fail on the last character.
    const char next = pos + 1 < source.size() ? source[pos + 1] : '\0';
    std::size_t end = pos + 1;
    if (isNameStart(c)) {
      while (end < source.size() && isNameChar(source[end])) ++end;
      token.kind = TokenKind::Identifier;
      token.text = source.substr(pos, end - pos);
    } else if (isDigit(c) || (c == '.' && isDigit(next))) {
      // Restarting at pos lets ".5" read no integer digits and then take its point and fraction,
      // giving decimals 1.
      end = pos;
      while (end < source.size() && isDigit(source[end])) ++end;
      // "5.AND." is 5 followed by .AND., not 5. followed by AND.
      const bool pointStartsWord = end + 1 < source.size() && isNameStart(source[end + 1]);
      // A point is consumed only when no letter follows it: in "5.AND." source[2] is 'A', so the
      // number is "5" and the point starts .AND.; "3.25" gives decimals 2 and "3." gives 0.
      if (end < source.size() && source[end] == '.' && !pointStartsWord) {
        const std::size_t point = end++;
        while (end < source.size() && isDigit(source[end])) ++end;
        token.decimals = static_cast<int>(end - point - 1);
      }
      token.kind = TokenKind::Number;
      token.text = source.substr(pos, end - pos);
      token.number = parseNumberText(token.text);
    } else if (c == '.') {
      if (!readDottedWord(source, pos, token, end))
        return lexError("unknown word after '.'", pos, source);
    } else if (c == '"' || c == '\'' || c == '[') {
      const char close = c == '[' ? ']' : c;
      // There are no escapes: the text ends at the first closing character, so a string cannot
      // contain its own delimiter, and "[a]" closes with ']'.
      const std::size_t closing = source.find(close, pos + 1);
      if (closing == std::string_view::npos) return lexError("unterminated string", pos, source);
      token.kind = TokenKind::String;
      token.text = source.substr(pos + 1, closing - pos - 1);
      end = closing + 1;
    } else {
      switch (c) {
        case '(': token.kind = TokenKind::LeftParen; break;
        case ')': token.kind = TokenKind::RightParen; break;
        case ',': token.kind = TokenKind::Comma; break;
        case '+': token.kind = TokenKind::Plus; break;
        case '*': token.kind = TokenKind::Star; break;
        case '/': token.kind = TokenKind::Slash; break;
        case '$': token.kind = TokenKind::Dollar; break;
        case '#': token.kind = TokenKind::NotEqual; break;
        case '-':
          token.kind = next == '>' ? TokenKind::Arrow : TokenKind::Minus;
          break;
        case '=':
          token.kind = next == '=' ? TokenKind::ExactEqual : TokenKind::Equal;
          break;
        case '!':
          token.kind = next == '=' ? TokenKind::NotEqual : TokenKind::Not;
          break;
        case '<':
          token.kind = next == '=' ? TokenKind::LessEqual : next == '>' ? TokenKind::NotEqual : TokenKind::Less;
          break;
        case '>':
          token.kind = next == '=' ? TokenKind::GreaterEqual : TokenKind::Greater;
          break;
        default:
          return lexError(std::string("unexpected character '") + c + "'", pos, source);
      }
      // Repeats the switch's lookahead so a two-character operator such as "<=" or "->" advances
      // end by two.
      const bool twoCharacters = (c == '-' && next == '>') || (c == '=' && next == '=') ||
                                 (c == '!' && next == '=') || (c == '<' && (next == '=' || next == '>')) ||
                                 (c == '>' && next == '=');
      if (twoCharacters) end = pos + 2;
    }
    tokens.push_back(token);
    pos = end;
  }
}

}  // namespace engine::expr
