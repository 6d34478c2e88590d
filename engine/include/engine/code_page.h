// code_page.h: the code page the running process works in, for the tables it
// creates and the text it converts: 936 (GBK) under a Simplified Chinese
// locale (zh_CN, zh_SG) or a GBK/GB18030/GB2312 codeset, 950 (Big5) under
// every other locale. The first of LC_ALL, LC_CTYPE and LANG that is set decides.
#pragma once

namespace engine {

int processCodePage();

}  // namespace engine
