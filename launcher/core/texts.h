// texts.h: user-visible texts of the launcher work. They are written in
// UTF-8 here and handed on in the active code page (Big5, or GBK on a
// Simplified Chinese system), as the tables and message boxes hold them.
#pragma once

#include <string>
#include <string_view>

#include "dbtool/code_page.h"

namespace launcher {

inline std::string cpText(std::string_view utf8) { return dbtool::fromUtf8(utf8); }

}  // namespace launcher
