// call_site.cpp: see call_site.h.
#include "tables/call_site.h"

#include <cstring>

#include "dbtool/legacy_settings.h"

namespace dbtool {

// Stops before a character that would cross the limit, counting a lead byte 0x81-0xFE as two
// bytes: with limit 3 and bytes lead, trail, lead, trail, it returns 2.
std::size_t boundedLength(std::string_view text, std::size_t limit) {
  if (text.size() <= limit) return text.size();
  std::size_t i = 0;
  while (i < limit) {
    const auto c = static_cast<unsigned char>(text[i]);
    const std::size_t step = (c >= 0x81 && c <= 0xFE) ? 2 : 1;
    if (i + step > limit) break;
    i += step;
  }
  return i;
}

// A zero capacity writes nothing and reports success only for empty text; memmove allows text that
// overlaps the buffer.
bool copyBounded(char* buffer, std::size_t capacity, std::string_view text) {
  if (buffer == nullptr || capacity == 0) return text.empty();
  const std::size_t n = boundedLength(text, capacity - 1);
  std::memmove(buffer, text.data(), n);
  buffer[n] = '\0';
  return n == text.size();
}

void recordCallSite(const char* sourceFile, unsigned line) {
  copyBounded(cur_file, sizeof cur_file, sourceFile == nullptr ? std::string_view() : std::string_view(sourceFile));
  cur_line = line;
}

void setDebugInfo(std::string_view text) { copyBounded(debug_info, sizeof debug_info, text); }

// The single blank follows the convention that a buffer beginning with blanks holds nothing set.
void clearDebugInfo() { copyBounded(debug_info, sizeof debug_info, " "); }

}  // namespace dbtool
