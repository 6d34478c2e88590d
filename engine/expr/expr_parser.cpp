// expr_parser.cpp: recursive-descent parser of dBASE expressions (see
// expr_parser.h). The parser only reads tokens and recurses; typing and
// lengths are the ProgramBuilder's and the function table's business.
// Invariant: recursion deeper than kMaxNesting is refused before it happens,
// so hostile input cannot exhaust the stack.
#include "expr/expr_parser.h"

#include <string>
#include <utility>
#include <vector>

#include "expr/expr_functions.h"
#include "expr/expr_lexer.h"
#include "expr/expr_program_builder.h"

namespace engine::expr {

namespace {

// All comparison operators share one level, so parseComparison chains them left to right: "a < b =
// c" is (a < b) = c.
bool isComparison(TokenKind kind) {
  switch (kind) {
    case TokenKind::Equal:
    case TokenKind::ExactEqual:
    case TokenKind::NotEqual:
    case TokenKind::Less:
    case TokenKind::LessEqual:
    case TokenKind::Greater:
    case TokenKind::GreaterEqual:
    case TokenKind::Dollar:
      return true;
    default:
      return false;
  }
}

class Parser {
 public:
  Parser(std::string_view source, const FieldCatalog& fields, std::vector<Token> tokens)
      : m_source(source), m_fields(fields), m_tokens(std::move(tokens)), m_builder(source) {}

  // Tokens left after a complete expression are an error: in "A B" the root is A and 'B' is
  // reported. An error recorded by the builder is returned instead of the program.
  Result<Program> run() {
    const int root = parseOr();
    if (root != kNoNode && peek().kind != TokenKind::End) unexpected();
    if (m_builder.failed()) return m_builder.status();
    return m_builder.takeProgram(root);
  }

 private:
  // Clamps to the last token, the End token the lexer always appends, so looking past the end
  // reads End.
  const Token& peek(std::size_t ahead = 0) const {
    return m_tokens[std::min(m_next + ahead, m_tokens.size() - 1)];
  }
  // Never advances beyond End, so repeated takes at the end keep returning it; the reference stays
  // valid because m_tokens is not changed after construction.
  const Token& take() {
    const Token& token = peek();
    if (m_next < m_tokens.size() - 1) ++m_next;
    return token;
  }

  int unexpected() {
    const Token& token = peek();
    if (token.kind == TokenKind::End)
      return m_builder.fail(kErrExpression, token.position, "unexpected end of expression");
    // Names and numbers are quoted whole; any other token is quoted by its first character, so
    // "<=" reports '<'.
    const bool named = token.kind == TokenKind::Identifier || token.kind == TokenKind::Number;
    const std::size_t length = named ? token.text.size() : 1;
    return m_builder.fail(kErrExpression, token.position,
                          "unexpected '" + std::string(m_source.substr(token.position, length)) + "'");
  }

  // Entered once per level of recursion through parentheses, calls and
  // prefix operators.
  bool enter(std::size_t position) {
    if (++m_depth <= kMaxNesting) return true;
    m_builder.fail(kErrExpression, position, "expression nested more than " + std::to_string(kMaxNesting) + " levels deep");
    return false;
  }

  int parseOr() {
    int left = parseAnd();
    // The loop makes .OR. left-associative: "a .OR. b .OR. c" builds (a .OR. b) .OR. c.
    while (left != kNoNode && peek().kind == TokenKind::Or) {
      const std::size_t position = take().position;
      left = m_builder.binary(TokenKind::Or, left, parseAnd(), position);
    }
    return left;
  }

  int parseAnd() {
    int left = parseNot();
    while (left != kNoNode && peek().kind == TokenKind::And) {
      const std::size_t position = take().position;
      left = m_builder.binary(TokenKind::And, left, parseNot(), position);
    }
    return left;
  }

  // .NOT. binds looser than comparisons at this level, so ".NOT. A = B" negates the whole
  // comparison; each repeated .NOT. recurses one level.
  int parseNot() {
    if (peek().kind != TokenKind::Not) return parseComparison();
    const std::size_t position = take().position;
    if (!enter(position)) return kNoNode;
    const int operand = parseNot();
    --m_depth;
    return operand == kNoNode ? kNoNode : m_builder.unary(TokenKind::Not, operand, position);
  }

  int parseComparison() {
    int left = parseAdditive();
    while (left != kNoNode && isComparison(peek().kind)) {
      const Token& op = take();
      const int right = parseAdditive();
      left = right == kNoNode ? kNoNode : m_builder.binary(op.kind, left, right, op.position);
    }
    return left;
  }

  int parseAdditive() {
    int left = parseMultiplicative();
    while (left != kNoNode && (peek().kind == TokenKind::Plus || peek().kind == TokenKind::Minus)) {
      const Token& op = take();
      const int right = parseMultiplicative();
      left = right == kNoNode ? kNoNode : m_builder.binary(op.kind, left, right, op.position);
    }
    return left;
  }

  int parseMultiplicative() {
    int left = parseUnary();
    while (left != kNoNode && (peek().kind == TokenKind::Star || peek().kind == TokenKind::Slash)) {
      const Token& op = take();
      const int right = parseUnary();
      left = right == kNoNode ? kNoNode : m_builder.binary(op.kind, left, right, op.position);
    }
    return left;
  }

  int parseUnary() {
    const TokenKind kind = peek().kind;
    // Not is also accepted here, below the arithmetic operators, so inside an operand "A = !B"
    // parses as A = (!B).
    if (kind != TokenKind::Minus && kind != TokenKind::Plus && kind != TokenKind::Not) return parsePrimary();
    const std::size_t position = take().position;
    if (!enter(position)) return kNoNode;
    // Each prefix operator recurses and costs one nesting level: "- - -x" uses three.
    const int operand = parseUnary();
    --m_depth;
    return operand == kNoNode ? kNoNode : m_builder.unary(kind, operand, position);
  }

  int parsePrimary() {
    const Token& token = peek();
    switch (token.kind) {
      case TokenKind::Number:
        take();
        return m_builder.numberLiteral(token.number, token.decimals, token.position);
      case TokenKind::String:
        take();
        return m_builder.characterLiteral(token.text, token.position);
      case TokenKind::Logical:
        take();
        return m_builder.logicalLiteral(token.logical, token.position);
      // Parentheses create no node; the inner expression's node index is returned as it is.
      case TokenKind::LeftParen: {
        take();
        if (!enter(token.position)) return kNoNode;
        const int inner = parseOr();
        --m_depth;
        if (inner == kNoNode) return kNoNode;
        if (peek().kind != TokenKind::RightParen)
          return m_builder.fail(kErrExpression, peek().position, "')' expected");
        take();
        return inner;
      }
      case TokenKind::Identifier:
        // One token of lookahead decides: an identifier followed by '(' is a call, otherwise a
        // field.
        if (peek(1).kind == TokenKind::LeftParen) return parseCall();
        return parseField();
      default:
        return unexpected();
    }
  }

  // With ALIAS->FIELD only the name after the arrow is looked up; the alias token is skipped.
  int parseField() {
    const Token* name = &take();
    if (peek().kind == TokenKind::Arrow) {
      take();
      if (peek().kind != TokenKind::Identifier)
        return m_builder.fail(kErrExpression, peek().position, "field name expected after '->'");
      name = &take();
    }
    const FieldInfo* field = m_fields.findField(name->text);
    if (field == nullptr)
      return m_builder.fail(kErrFieldName, name->position, "unknown field " + std::string(name->text));
    return m_builder.field(*field, name->position);
  }

  int parseCall() {
    const Token& name = take();
    take();  // '('
    if (!enter(name.position)) return kNoNode;
    std::vector<int> args;
    std::vector<std::size_t> argPositions;
    // An empty list, as in "F()", leaves args empty. argPositions keeps where each argument starts
    // so the function table can point at the offending one.
    if (peek().kind != TokenKind::RightParen) {
      while (true) {
        argPositions.push_back(peek().position);
        const int arg = parseOr();
        if (arg == kNoNode) return kNoNode;
        args.push_back(arg);
        if (peek().kind != TokenKind::Comma) break;
        take();
      }
    }
    // The nesting level ends once the arguments are parsed, before the closing parenthesis is
    // checked.
    --m_depth;
    if (peek().kind != TokenKind::RightParen)
      return m_builder.fail(kErrExpression, peek().position, "',' or ')' expected");
    take();
    // Name lookup, argument checking and the call node are left to buildFunctionCall.
    return buildFunctionCall(m_builder, name.text, name.position, args, argPositions);
  }

  std::string_view m_source;
  const FieldCatalog& m_fields;
  std::vector<Token> m_tokens;
  std::size_t m_next = 0;
  int m_depth = 0;
  ProgramBuilder m_builder;
};

}  // namespace

Result<Program> parseProgram(std::string_view source, const FieldCatalog& fields) {
  Result<std::vector<Token>> tokens = tokenize(source);
  if (!tokens.ok()) return tokens.status();
  // The tokens move into the Parser; their text views still point into source, which must outlive
  // this call.
  return Parser(source, fields, tokens.take()).run();
}

}  // namespace engine::expr
