// code_page.h: the active code page of the running program (950 Big5 or 936
// GBK) and the conversions at the edge between it and UTF-8.
// The code page follows the process locale: Simplified Chinese locales
// (zh_CN, zh_SG) and GBK/GB18030 codesets mean 936, all others 950.
// Library texts are written in UTF-8 in the sources and converted once, when
// they are shown or stored.
#pragma once

#include <string>
#include <string_view>

namespace dbtool {

// 950 or 936.
int activeCodePage();
bool isGbkSystem();
// Tests and tools may fix the code page; 0 returns to the locale's choice.
void setActiveCodePage(int codePage);

// UTF-8 text into the active code page (characters it cannot hold become '?').
std::string fromUtf8(std::string_view utf8);
// Active code page bytes into UTF-8.
std::string toUtf8(std::string_view bytes);
// Code page bytes of a two-worded message: the GBK wording on a GBK system,
// the Big5 one otherwise. Both arguments are UTF-8 source texts.
std::string twin(std::string_view big5Wording, std::string_view gbkWording);

}  // namespace dbtool
