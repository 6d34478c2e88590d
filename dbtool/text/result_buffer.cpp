// result_buffer.cpp: see result_buffer.h.
#include "text/result_buffer.h"

#include <cstring>

#include "dbtool/legacy_report.h"
#include "dbtool/text/double_byte.h"

namespace dbtool::text::detail {

char* storeResult(char* buffer, std::size_t capacity, std::string_view result, const OverflowReport& report) {
  std::size_t n = result.size();
  // A result of exactly capacity bytes also overflows, since the terminator needs a byte; the
  // fault is raised only after the cut result is stored.
  const bool overflow = n >= capacity;
  if (overflow) n = wholeCharacterLength(result, capacity - 1);
  std::memmove(buffer, result.data(), n);
  buffer[n] = '\0';
  if (overflow && report.condition != nullptr) internalFault(report.condition, report.source, report.line);
  return buffer;
}

}  // namespace dbtool::text::detail
