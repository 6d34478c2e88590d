// tag_header.h: the 1024-byte header of a tag (and of the file, whose "tag" is
// the directory of tag names): root pointer, key length, options, descending
// flag and the expression pool holding the key text and the filter text.
// Invariants of what we write: signature 0x01, zeros at 16..27 and in the
// collation name (MACHINE), key expression at pool offset 0 followed by its
// NUL, the filter right after it (a lone NUL when there is none), lengths
// counting the NUL; the file header has empty expressions.
// Byte layout: docs/formats/cdx.md ("File and tag headers", "Index options").
#pragma once

#include <cstdint>
#include <string>

#include "engine/status.h"

namespace engine::cdx {

struct TagHeaderFields {
  std::uint32_t rootOffset = 0;
  std::uint16_t keyLength = 0;
  std::uint8_t options = 0;
  std::uint8_t signature = 0;
  bool descending = false;
  std::string keyExpression;
  std::string filterExpression;
};

// False when key text + NUL + filter text + NUL exceeds the pool.
bool expressionsFitPool(const std::string& keyExpression, const std::string& filterExpression);

// Writes the header into out[0..1024). Bytes 4..11 (free list, counter) are
// left zero; the caller sets them for the file header.
void encodeTagHeader(const TagHeaderFields& fields, std::uint8_t* out);

// Reads a header found at `offset` of index `path`. Key lengths outside
// 1..240 and pool references outside the pool give Corruption (kErrIndex).
Status decodeTagHeader(const std::uint8_t* raw, std::uint32_t offset, const std::string& path,
                       TagHeaderFields* fields);

}  // namespace engine::cdx
