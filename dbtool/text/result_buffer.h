// result_buffer.h (library-internal): storing results in the library's
// static result buffers.
// Invariant: nothing is ever written past a buffer. A result that does not
// fit is cut at a character boundary (a double-byte character is never
// split) and reported as an internal fault, after which the caller goes on
// with the cut result.
#pragma once

#include <cstddef>
#include <string_view>

namespace dbtool::text::detail {

// Where an overlong result is reported: the condition text and the place.
// A null condition cuts without a report (the call has already reported its
// fault, and a second report in one run would end the program).
struct OverflowReport {
  const char* condition = nullptr;
  const char* source = nullptr;
  unsigned line = 0;
};

// Copies `result` (cut when needed) into `buffer` of `capacity` bytes,
// terminated; returns `buffer`.
char* storeResult(char* buffer, std::size_t capacity, std::string_view result, const OverflowReport& report);

}  // namespace dbtool::text::detail
