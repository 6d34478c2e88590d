// code_page.cpp: see engine/code_page.h.
#include "engine/code_page.h"

#include <cstdlib>
#include <string>

namespace engine {

int processCodePage() {
  const char* names[] = {std::getenv("LC_ALL"), std::getenv("LC_CTYPE"), std::getenv("LANG")};
  // Only the first non-empty variable counts, in the order LC_ALL, LC_CTYPE, LANG.
  for (const char* n : names) {
    if (n == nullptr || *n == '\0') continue;
    std::string s(n);
    // ASCII lower case is raised, so "zh_cn.gbk" matches like "ZH_CN.GBK".
    for (auto& c : s) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
    if (s.rfind("ZH_CN", 0) == 0 || s.rfind("ZH_SG", 0) == 0 || s.find("GBK") != std::string::npos ||
        s.find("GB18030") != std::string::npos || s.find("GB2312") != std::string::npos)
      return 936;
    // A set value matching none of those prefixes or code-set names gives 950, as does no variable
    // set at all.
    return 950;
  }
  return 950;
}

}  // namespace engine
