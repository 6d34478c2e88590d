// status_list.cpp: the status list's line rules (see status_list.h).
#include "backoffice/shell/framework/status_list.h"

namespace backoffice::framework {

// The closing return 0 is reached only by a value outside the three enumerators.
std::uint32_t rgbOf(StatusColour colour) {
  switch (colour) {
    case StatusColour::Red:
      return 0xFF0000;
    case StatusColour::Blue:
      return 0x0000FF;
    case StatusColour::Navy:
      return 0x000080;
  }
  return 0;
}

void StatusList::show(const QString& text, StatusColour colour) {
  m_lastText = text;
  // The check comes before the add, so the list grows to 501 lines; the next show clears it and
  // leaves one line.
  if (static_cast<int>(m_lines.size()) > kMaxLines) m_lines.clear();
  if (colour != StatusColour::Navy && m_beep) m_beep();
  // Only an empty last line is overwritten; an empty text is appended itself and becomes the
  // separator the next text replaces.
  if (m_lines.empty() || !m_lines.back().text.isEmpty())
    m_lines.push_back({text, colour});
  else
    m_lines.back() = {text, colour};
}

}  // namespace backoffice::framework
