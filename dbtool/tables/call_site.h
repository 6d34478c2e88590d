// call_site.h: the library's writes into the exported reporting context
// (cur_file, cur_line, debug_info) and into fixed text buffers in general.
// Every copy is bounded by the buffer's capacity and never splits a
// double-byte character. Private to the library.
#pragma once

#include <cstddef>
#include <string_view>

namespace dbtool {

// Copies `text` into `buffer` of `capacity` bytes (terminated; cut when
// longer). Returns true when all of it fitted.
bool copyBounded(char* buffer, std::size_t capacity, std::string_view text);
// The longest head of `text` of at most `limit` bytes that ends on a
// character boundary (a lead byte 0x81-0xFE takes the next byte with it).
std::size_t boundedLength(std::string_view text, std::size_t limit);

// cur_file = sourceFile, cur_line = line.
void recordCallSite(const char* sourceFile, unsigned line);
// debug_info = text (cut to its capacity); clearDebugInfo leaves one blank.
void setDebugInfo(std::string_view text);
void clearDebugInfo();

}  // namespace dbtool
