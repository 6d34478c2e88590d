// center_str.cpp: CenterStr (see dbtool/legacy_text.h).
// Invariant: m_text holds at most 79 bytes; process() keeps its length.
#include <cstring>
#include <string>

#include "dbtool/legacy_text.h"
#include "dbtool/text/fixed_width.h"
#include "text/result_buffer.h"

CenterStr::CenterStr() : m_text{} {}

void CenterStr::assign(const char* text) {
  dbtool::text::detail::storeResult(m_text, sizeof m_text, text == nullptr ? "" : text,
                                    {"strlen(str1) >= 80", "center_str.cpp", __LINE__});
}

char* CenterStr::process() {
  const std::string centred = dbtool::text::centered(m_text);
  std::memcpy(m_text, centred.data(), centred.size());
  return m_text;
}
