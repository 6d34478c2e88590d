// tag_header.cpp: see tag_header.h.
#include "cdx/tag_header.h"

#include <cstring>

#include "cdx/cdx_layout.h"

namespace engine::cdx {

namespace {

// Text of a pool entry: up to its first NUL, within `length` bytes.
std::string poolText(const std::uint8_t* pool, std::size_t position, std::size_t length) {
  const char* start = reinterpret_cast<const char*>(pool + position);
  std::size_t n = 0;
  while (n < length && start[n] != '\0') ++n;
  return std::string(start, n);
}

}  // namespace

bool expressionsFitPool(const std::string& keyExpression, const std::string& filterExpression) {
  // Each expression needs its text plus a NUL: key NAME and an empty filter take 5 + 1 = 6 bytes.
  return keyExpression.size() + 1 + filterExpression.size() + 1 <= kPoolBytes;
}

void encodeTagHeader(const TagHeaderFields& fields, std::uint8_t* out) {
  // Zeroing first supplies the NUL after each expression and clears unused fields and pool bytes.
  std::memset(out, 0, kHeaderBytes);
  storeLe32(out + kHeaderRoot, fields.rootOffset);
  storeLe16(out + kHeaderKeyLength, fields.keyLength);
  out[kHeaderOptions] = fields.options;
  out[kHeaderSignature] = fields.signature;
  storeLe16(out + kHeaderDescending, fields.descending ? 1 : 0);
  const std::size_t keyBytes = fields.keyExpression.size() + 1;
  const std::size_t filterBytes = fields.filterExpression.size() + 1;
  // The key expression sits at pool position 0 and the filter right after its NUL, so the filter's
  // position equals the key's stored length; both lengths include the terminator.
  storeLe16(out + kHeaderFilterPos, static_cast<std::uint16_t>(keyBytes));
  storeLe16(out + kHeaderFilterLength, static_cast<std::uint16_t>(filterBytes));
  storeLe16(out + kHeaderKeyPos, 0);
  storeLe16(out + kHeaderKeyExprLength, static_cast<std::uint16_t>(keyBytes));
  std::uint8_t* pool = out + kHeaderPool;
  std::memcpy(pool, fields.keyExpression.data(), fields.keyExpression.size());
  std::memcpy(pool + keyBytes, fields.filterExpression.data(), fields.filterExpression.size());
}

Status decodeTagHeader(const std::uint8_t* raw, std::uint32_t offset, const std::string& path,
                       TagHeaderFields* fields) {
  fields->rootOffset = loadLe32(raw + kHeaderRoot);
  fields->keyLength = loadLe16(raw + kHeaderKeyLength);
  fields->options = raw[kHeaderOptions];
  fields->signature = raw[kHeaderSignature];
  fields->descending = loadLe16(raw + kHeaderDescending) != 0;
  // A key length outside 1..kMaxKeyLength is reported as corruption before the pool is read.
  if (fields->keyLength == 0 || fields->keyLength > kMaxKeyLength) {
    return indexCorruption(path, offset, "tag header key length " + std::to_string(fields->keyLength) +
                                             " outside 1..240");
  }
  const std::size_t filterPos = loadLe16(raw + kHeaderFilterPos);
  const std::size_t filterLength = loadLe16(raw + kHeaderFilterLength);
  const std::size_t keyPos = loadLe16(raw + kHeaderKeyPos);
  const std::size_t keyLength = loadLe16(raw + kHeaderKeyExprLength);
  // Positions and lengths are 16-bit values from the file, so their sums cannot overflow; checking
  // them against kPoolBytes keeps poolText() inside the pool.
  if (keyPos + keyLength > kPoolBytes || filterPos + filterLength > kPoolBytes) {
    return indexCorruption(path, offset, "tag header expressions overrun the expression pool");
  }
  const std::uint8_t* pool = raw + kHeaderPool;
  fields->keyExpression = poolText(pool, keyPos, keyLength);
  fields->filterExpression = poolText(pool, filterPos, filterLength);
  return Status::success();
}

}  // namespace engine::cdx
