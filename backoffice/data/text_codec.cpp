// text_codec.cpp: see text_codec.h. Conversions go through glibc iconv
// (CP950 / CP936), which round-trips every byte pair of both code pages.
#include "backoffice/data/text_codec.h"

#include "engine/code_page.h"

#include <iconv.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace backoffice::data {

namespace {

// Every code page other than 936 maps to CP950. The constructor only ever stores 950 or 936.
const char* iconvName(int codePage) { return codePage == 936 ? "CP936" : "CP950"; }

bool isAscii(std::string_view bytes) {
  for (char c : bytes)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

// This wraps one iconv descriptor and closes it on scope exit. iconv_open signals failure with
// (iconv_t)-1, which valid() tests.
class IconvHandle {
 public:
  IconvHandle(const char* to, const char* from) : m_cd(iconv_open(to, from)) {}
  ~IconvHandle() {
    if (valid()) iconv_close(m_cd);
  }
  IconvHandle(const IconvHandle&) = delete;
  IconvHandle& operator=(const IconvHandle&) = delete;
  bool valid() const { return m_cd != reinterpret_cast<iconv_t>(-1); }
  iconv_t get() const { return m_cd; }

 private:
  iconv_t m_cd;
};

}  // namespace

int TextCodec::processCodePage() { return engine::processCodePage(); }

// Any value other than 950 or 936 falls back to the process code page, so m_codePage is always one
// of the two.
TextCodec::TextCodec(int codePage) : m_codePage(codePage == 950 || codePage == 936 ? codePage : processCodePage()) {}

QString TextCodec::decode(std::string_view bytes) const {
  // ASCII bytes are identical in Latin-1 and Unicode, so iconv is skipped.
  if (isAscii(bytes)) return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
  IconvHandle cd("UTF-8", iconvName(m_codePage));
  // Without a converter the bytes are taken one by one as Latin-1, so decode still returns a
  // string.
  if (!cd.valid()) return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
  std::string out(bytes.size() * 3 + 8, '\0');
  char* src = const_cast<char*>(bytes.data());
  std::size_t srcLeft = bytes.size();
  char* dst = out.data();
  std::size_t dstLeft = out.size();
  // On an invalid sequence, U+FFFD is written, one byte is skipped and conversion resumes. For
  // example, a lead byte with a bad trail byte yields U+FFFD, then the trail byte is converted on
  // its own.
  while (srcLeft > 0) {
    if (iconv(cd.get(), &src, &srcLeft, &dst, &dstLeft) != static_cast<std::size_t>(-1)) break;
    if (errno == E2BIG) break;  // cannot happen: 3 UTF-8 bytes per input byte suffice
    // An invalid or truncated pair: one replacement character, skip one byte.
    if (dstLeft < 3) break;
    std::memcpy(dst, "\xEF\xBF\xBD", 3);
    dst += 3;
    dstLeft -= 3;
    ++src;
    --srcLeft;
  }
  // The buffer is shrunk to the bytes actually written.
  out.resize(out.size() - dstLeft);
  return QString::fromUtf8(out.data(), static_cast<qsizetype>(out.size()));
}

std::optional<std::string> TextCodec::encode(const QString& text, QString* firstUnencodable) const {
  const QByteArray utf8 = text.toUtf8();
  std::string_view in(utf8.constData(), static_cast<std::size_t>(utf8.size()));
  // Input that is all ASCII is returned as is, with no converter opened.
  if (isAscii(in)) return std::string(in);
  IconvHandle cd(iconvName(m_codePage), "UTF-8");
  if (!cd.valid()) return std::nullopt;
  std::string out(in.size() * 2 + 8, '\0');
  char* src = const_cast<char*>(in.data());
  std::size_t srcLeft = in.size();
  char* dst = out.data();
  std::size_t dstLeft = out.size();
  // Any failure returns nullopt, so nothing is substituted. On failure src points at the character
  // that could not be converted.
  if (iconv(cd.get(), &src, &srcLeft, &dst, &dstLeft) == static_cast<std::size_t>(-1)) {
    if (firstUnencodable != nullptr) {
      // The offending character starts at `src`; name it whole (surrogate pairs included).
      const std::size_t at = static_cast<std::size_t>(src - in.data());
      std::size_t len = 1;
      while (at + len < in.size() && (static_cast<unsigned char>(in[at + len]) & 0xC0) == 0x80) ++len;
      *firstUnencodable = QString::fromUtf8(in.data() + at, static_cast<qsizetype>(len));
    }
    return std::nullopt;
  }
  out.resize(out.size() - dstLeft);
  return out;
}

}  // namespace backoffice::data
