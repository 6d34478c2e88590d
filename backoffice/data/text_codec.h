// text_codec.h: conversion between the tables' code page (Big5 / CP950 or
// GBK / CP936) and Unicode, at the one edge where table bytes become the
// client dataset's QString values and back (the provider and the table
// cursor's string accessors).
// Invariants: encode() never substitutes: a character the code page cannot
// hold makes it fail and is reported; decode() never fails (a byte sequence
// that is not valid becomes U+FFFD). Pure ASCII passes through unchanged.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <QString>

namespace backoffice::data {

class TextCodec {
 public:
  // 950 or 936 from the process locale: Simplified Chinese locales (zh_CN,
  // zh_SG) and GBK/GB2312/GB18030 codesets mean 936, all others 950.
  static int processCodePage();

  // `codePage` 950 or 936; anything else (0 included) means processCodePage().
  explicit TextCodec(int codePage = 0);
  int codePage() const { return m_codePage; }

  QString decode(std::string_view bytes) const;
  // The bytes of `text` in this code page, or nullopt when some character has
  // no form in it; *firstUnencodable then receives that character.
  std::optional<std::string> encode(const QString& text, QString* firstUnencodable = nullptr) const;

 private:
  int m_codePage;
};

}  // namespace backoffice::data
