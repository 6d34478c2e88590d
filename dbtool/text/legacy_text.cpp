// legacy_text.cpp: the exported text utilities (see dbtool/legacy_text.h) and
// their static result buffers. Each function copies its input before it
// writes a buffer, so an input that aliases the buffer is reported but still
// gives the right result.
#include "dbtool/legacy_text.h"

#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <span>
#include <string>
#include <string_view>

#include "dbtool/code_page.h"
#include "dbtool/legacy_report.h"
#include "dbtool/text/directory.h"
#include "dbtool/text/double_byte.h"
#include "dbtool/text/fixed_width.h"
#include "dbtool/text/full_width.h"
#include "dbtool/text/number_picture.h"
#include "text/result_buffer.h"

// Exported 304-byte result buffers: space, replicate, descend, sub_str and pic_num write string1
// and ltrim writes string2, so each call overwrites the previous result held in the same buffer.
char string1[304];
char string2[304];

namespace {

using dbtool::text::detail::OverflowReport;
using dbtool::text::detail::storeResult;

// g_concat has room for 519 bytes, but add_str reports any result over kConcatLimit as a fault.
constexpr std::size_t kConcatCapacity = 520;
constexpr std::size_t kConcatLimit = 254;
constexpr std::size_t kFullWidthCapacity = 256;
constexpr std::size_t kPathCapacity = 272;

char g_concat[kConcatCapacity];
// trim's result lives here; the pointer it returns stays valid only until the next trim call.
std::string g_trim;
char g_fullWidth[kFullWidthCapacity];
char g_paddedFullWidth[kFullWidthCapacity];
char g_path[kPathCapacity];

// The source names and lines the fault report shows for the documented
// internal faults; never change them, users quote them to the developers.
constexpr const char* kStrSource = "..\\P0str";
constexpr const char* kStr1Source = "..\\P0str1";
constexpr unsigned kReplicateLine = 70;
constexpr unsigned kLtrimLine = 109;
constexpr unsigned kDescendLine = 134;
constexpr unsigned kPicNumLine = 201;
constexpr unsigned kSubStrLine = 201;
constexpr unsigned kAddStrLine = 94;

// A null pointer reads as empty text, so the functions built on it treat null like "".
std::string_view view(const char* text) { return text == nullptr ? std::string_view() : std::string_view(text); }

// The bytes of a caller's text changed in place (none for a null pointer).
std::span<char> inPlace(char* text) {
  return text == nullptr ? std::span<char>() : std::span<char>(text, std::strlen(text));
}

// Reports an input that is the buffer the function is about to write.
// Returns true when reported, so that one call reports at most one fault.
bool reportSameBuffer(const char* input, const char* buffer, const char* condition, unsigned line) {
  if (input != buffer) return false;
  dbtool::internalFault(condition, kStrSource, line);
  return true;
}

// Stores a string1 result; an overlong one is reported unless this call has
// already reported a fault.
char* storeString1(std::string_view result, bool alreadyReported, unsigned line) {
  const OverflowReport report =
      alreadyReported ? OverflowReport{} : OverflowReport{"strlen(string1) >= 304", "legacy_text.cpp", line};
  return storeResult(string1, sizeof string1, result, report);
}

std::string concatenate(const char* first, va_list args) {
  std::string out;
  // Reads const char* arguments until a null one, so the caller's list must end with a null
  // pointer.
  for (const char* t = first; t != nullptr; t = va_arg(args, const char*)) out += t;
  return out;
}

}  // namespace

// n of 0 or less gives an empty string; 304 or more blanks are cut to 303 and reported.
char* space(int n) { return storeString1(std::string(n > 0 ? static_cast<std::size_t>(n) : 0, ' '), false, __LINE__); }

char* space(char* buffer, int n) {
  if (buffer == nullptr) return nullptr;
  const std::size_t count = n > 0 ? static_cast<std::size_t>(n) : 0;
  // buffer must hold n + 1 bytes; nothing checks its size.
  std::memset(buffer, ' ', count);
  buffer[count] = '\0';
  return buffer;
}

char* replicate(const char* text, int n) {
  const bool reported = reportSameBuffer(text, string1, "str1==string1", kReplicateLine);
  // Example: replicate("ab", 3) gives "ababab"; a count of 0 or less gives an empty string.
  return storeString1(dbtool::text::repeated(view(text), n), reported, __LINE__);
}

char* descend(const char* text) {
  const bool reported = reportSameBuffer(text, string1, "str1==string1", kDescendLine);
  return storeString1(dbtool::text::descendingKey(view(text)), reported, __LINE__);
}

char* trim(const char* text) {
  g_trim = std::string(dbtool::text::withoutTrailingBlanks(view(text)));
  return g_trim.data();
}

char* trim1(char* destination, const char* text) {
  if (destination == nullptr) return nullptr;
  const std::string_view trimmed = dbtool::text::withoutTrailingBlanks(view(text));
  // memmove, so destination may overlap text; destination needs room for the trimmed length plus a
  // terminator.
  std::memmove(destination, trimmed.data(), trimmed.size());
  destination[trimmed.size()] = '\0';
  return destination;
}

char* ltrim(const char* text) {
  const bool reported = reportSameBuffer(text, string2, "str1==string2", kLtrimLine);
  const OverflowReport report =
      reported ? OverflowReport{} : OverflowReport{"strlen(string2) >= 304", "legacy_text.cpp", __LINE__};
  storeResult(string2, sizeof string2, view(text), report);
  // The whole text is stored, then the returned pointer skips its leading blanks inside string2: "
  // ab" returns string2 + 2.
  return string2 + (std::strlen(string2) - dbtool::text::withoutLeadingBlanks(string2).size());
}

// Null, empty and all-blank texts give 1.
int empty(const char* text) { return dbtool::text::isBlank(view(text)) ? 1 : 0; }

void zro_str(char* text) { dbtool::text::blanksToZeros(inPlace(text)); }

void zro_spc(char* text) { dbtool::text::blanksToLeadingZeros(inPlace(text)); }

char* l_adjust(char* text) {
  dbtool::text::leftJustify(inPlace(text));
  return text;
}

char* r_adjust(char* text) {
  dbtool::text::rightJustify(inPlace(text));
  return text;
}

char* sub_str(const char* text, int start, int length) {
  const bool reported = reportSameBuffer(text, string1, "str1==string1", kSubStrLine);
  const std::string_view input = view(text);
  // start is 1-based and values below 1 count as 1: sub_str("abcdef", 2, 3) gives "bcd"; a start
  // past the end or a length of 0 or less gives "".
  const std::size_t from = start > 1 ? static_cast<std::size_t>(start - 1) : 0;
  std::string part;
  if (from < input.size() && length > 0) part = std::string(input.substr(from, static_cast<std::size_t>(length)));
  return storeString1(part, reported, __LINE__);
}

void u4ncpy1(char* destination, const char* source, int size) {
  if (destination == nullptr || size <= 0) return;
  // size counts the terminator: size 5 with "ab" writes "ab", two blanks and a terminator.
  dbtool::text::copyFixedWidth(destination, view(source), static_cast<std::size_t>(size - 1));
}

void p0cpy(char* destination, const char* source) {
  if (destination == nullptr) return;
  const std::string_view input = view(source);
  // The destination's current string length serves as its capacity: holding "xxxx" with source
  // "abcdef", it becomes "abcd".
  const std::size_t n = std::min(std::strlen(destination), input.size());
  std::memmove(destination, input.data(), n);
  destination[n] = '\0';
}

char* add_str(const char* first, ...) {
  // A null first text yields a single blank.
  if (first == nullptr) return storeResult(g_concat, sizeof g_concat, " ", {});
  va_list args;
  va_start(args, first);
  const std::string joined = concatenate(first, args);
  va_end(args);
  // The documented report below covers a cut at the buffer's end as well.
  storeResult(g_concat, sizeof g_concat, joined, {});
  if (joined.size() > kConcatLimit) dbtool::internalFault("strlen(str1) >= 255", kStr1Source, kAddStrLine);
  return g_concat;
}

char* add_str1(char* destination, ...) {
  static char blank[] = " ";
  // A null destination gets a shared static blank string instead.
  if (destination == nullptr) return blank;
  va_list args;
  va_start(args, destination);
  const char* first = va_arg(args, const char*);
  const std::string joined = concatenate(first, args);
  va_end(args);
  // The join is copied with its terminator and no bound, so destination must hold every text's
  // bytes plus one.
  std::memcpy(destination, joined.c_str(), joined.size() + 1);
  return destination;
}

char* pic_num(const char* numberText, int decimals) {
  const bool reported = reportSameBuffer(numberText, string1, "str1==string1", kPicNumLine);
  return storeString1(dbtool::text::withThousandsSeparators(view(numberText), decimals), reported, __LINE__);
}

void fixSpilChi(char* text, int position) {
  if (text == nullptr || position < 0) return;
  // position is the cut k of keepCharacterWhole; negative values do nothing.
  dbtool::text::keepCharacterWhole(text, static_cast<std::size_t>(position));
}

void turTabChar(char* text) {
  // A null text ends the loop at once; bytes 1..6, 14, 15 and 20 become '+', 19 becomes '|' and 21
  // becomes '-', and every other byte stays.
  for (char* p = text; p != nullptr && *p != '\0'; ++p) {
    switch (*p) {
      case 1:
      case 2:
      case 3:
      case 4:
      case 5:
      case 6:
      case 14:
      case 15:
      case 20: *p = '+'; break;
      case 19: *p = '|'; break;
      case 21: *p = '-'; break;
      default: break;
    }
  }
}

int chkDBCSstr(const char* text, int position) {
  const std::string_view input = view(text);
  // Empty or null text gives 1; a negative position reads byte 0 and one past the end reads the
  // last byte.
  if (input.empty()) return 1;
  return static_cast<int>(dbtool::text::byteKindAt(input, position > 0 ? static_cast<std::size_t>(position) : 0));
}

int chkSBCS(const char* text) { return dbtool::text::pairBalance(view(text)); }

char* to_dup(const char* text) {
  // to_dup and to_haf share g_fullWidth, so either call overwrites the other's last result.
  return storeResult(g_fullWidth, sizeof g_fullWidth, dbtool::text::toFullWidth(view(text), dbtool::activeCodePage()),
                     {"strlen(dup_str) >= 256", "legacy_text.cpp", __LINE__});
}

char* to_haf(const char* text) {
  return storeResult(g_fullWidth, sizeof g_fullWidth, dbtool::text::toHalfWidth(view(text), dbtool::activeCodePage()),
                     {"strlen(dup_str) >= 256", "legacy_text.cpp", __LINE__});
}

char* to_dup1(const char* text) {
  const std::string_view input = view(text);
  // Trailing blanks are dropped before converting, and fitToWidth then cuts or pads to the input's
  // byte length: for "abc " the converted "abc" is cut at a character boundary to at most four
  // bytes.
  const std::string converted =
      dbtool::text::toFullWidth(dbtool::text::withoutTrailingBlanks(input), dbtool::activeCodePage());
  return storeResult(g_paddedFullWidth, sizeof g_paddedFullWidth, dbtool::text::fitToWidth(converted, input.size()),
                     {"strlen(dup1_str) >= 256", "legacy_text.cpp", __LINE__});
}

// Shares g_paddedFullWidth with to_dup1; the result again has the input's byte length when that is
// under 256.
char* to_haf1(const char* text) {
  const std::string_view input = view(text);
  const std::string converted =
      dbtool::text::toHalfWidth(dbtool::text::withoutTrailingBlanks(input), dbtool::activeCodePage());
  return storeResult(g_paddedFullWidth, sizeof g_paddedFullWidth, dbtool::text::fitToWidth(converted, input.size()),
                     {"strlen(dup1_str) >= 256", "legacy_text.cpp", __LINE__});
}

// Returns 0 when the directory changed, -1 otherwise.
int ch_dir(const char* path) { return dbtool::text::changeDirectory(view(path)).ok() ? 0 : -1; }

char* get_dbfpath(const char* fileName) {
  // Copies the name unchanged; names of 272 bytes or more are cut to 271 and reported.
  return storeResult(g_path, sizeof g_path, std::string(view(fileName)),
                     {"strlen(path_buf) >= 272", "legacy_text.cpp", __LINE__});
}
