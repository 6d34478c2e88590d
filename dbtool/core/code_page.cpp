// code_page.cpp: see dbtool/code_page.h.
#include "dbtool/code_page.h"

#include "engine/code_page.h"

#include <iconv.h>
#include <langinfo.h>

#include <atomic>
#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <string>

namespace dbtool {

namespace {

// Zero means no code page is forced, and activeCodePage() falls back to the locale.
std::atomic<int> g_forcedCodePage{0};

// If iconv cannot open this pair, the input is returned unchanged. Output starts at four times the
// input plus 16 bytes, and on E2BIG the buffer doubles while keeping the bytes already written.
std::string convert(std::string_view in, const char* to, const char* from) {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::string(in);
  std::string out;
  out.resize(in.size() * 4 + 16);
  char* src = const_cast<char*>(in.data());
  std::size_t srcLeft = in.size();
  char* dst = out.data();
  std::size_t dstLeft = out.size();
  while (srcLeft > 0) {
    std::size_t rc = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    // Any result other than −1 means iconv consumed the whole input, which ends the loop.
    if (rc != static_cast<std::size_t>(-1)) break;
    if (errno == E2BIG) {
      std::size_t used = out.size() - dstLeft;
      out.resize(out.size() * 2);
      dst = out.data() + used;
      dstLeft = out.size() - used;
      continue;
    }
    // A byte sequence the other side cannot hold: mark it and go on.
    if (dstLeft == 0) continue;
    *dst++ = '?';
    --dstLeft;
    ++src;
    --srcLeft;
    // For UTF-8 input, the continuation bytes (10xxxxxx) are skipped too, so a three-byte
    // character yields a single '?'.
    if (std::strcmp(from, "UTF-8") == 0)
      while (srcLeft > 0 && (static_cast<unsigned char>(*src) & 0xC0) == 0x80) {
        ++src;
        --srcLeft;
      }
  }
  iconv_close(cd);
  // Drops the unused tail of the buffer.
  out.resize(out.size() - dstLeft);
  return out;
}

// Every code page other than 936 converts as CP950.
const char* iconvName(int codePage) { return codePage == 936 ? "CP936" : "CP950"; }

}  // namespace

int activeCodePage() {
  int forced = g_forcedCodePage.load();
  if (forced != 0) return forced;
  // The locale's code page is read once, on the first call without a forced page, and reused after
  // that.
  static const int fromLocale = engine::processCodePage();
  return fromLocale;
}

bool isGbkSystem() { return activeCodePage() == 936; }

// Only 936 or 950 is kept; any other value, such as 1252, clears the override and returns to the
// locale's page.
void setActiveCodePage(int codePage) { g_forcedCodePage.store(codePage == 936 || codePage == 950 ? codePage : 0); }

std::string fromUtf8(std::string_view utf8) { return convert(utf8, iconvName(activeCodePage()), "UTF-8"); }

std::string toUtf8(std::string_view bytes) { return convert(bytes, "UTF-8", iconvName(activeCodePage())); }

// Chooses the wording by the active code page and converts it from UTF-8 to that page.
std::string twin(std::string_view big5Wording, std::string_view gbkWording) {
  return fromUtf8(isGbkSystem() ? gbkWording : big5Wording);
}

}  // namespace dbtool
