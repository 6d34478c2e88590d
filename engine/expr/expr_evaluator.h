// expr_evaluator.h: evaluates the nodes of a Program for one record.
// Invariants: evaluation allocates nothing on the heap, cannot fail, and
// reads only the first program.recordBytesRead bytes of the record; every
// Character evaluation writes exactly the node's length bytes.
#pragma once

#include <cstdint>

#include "expr/expr_program.h"

namespace engine::expr {

class Evaluator {
 public:
  // `record` must hold at least program.recordBytesRead bytes and, with
  // `program`, outlive the evaluator.
  Evaluator(const Program& program, const std::uint8_t* record, std::uint32_t recordNumber)
      : m_nodes(program.nodes.data()),
        m_literals(program.literals.data()),
        m_record(record),
        m_recordNumber(recordNumber) {}

  // Writes the node's length bytes at `out` and returns the length of the
  // value itself; the bytes after it are blanks that only pad the value to
  // its fixed length (TRIM moves blanks there, LEN counts without them, and
  // a concatenation places its right operand right after them).
  int character(int index, char* out) const;
  double number(int index) const;
  // Julian day number; 0 for the empty date.
  std::int32_t dayNumber(int index) const;
  bool logical(int index) const;

 private:
  bool compare(const Node& node) const;
  int characterChoice(const Node& node, char* out) const;

  const Node* m_nodes;
  const char* m_literals;
  const std::uint8_t* m_record;
  std::uint32_t m_recordNumber;
};

}  // namespace engine::expr
