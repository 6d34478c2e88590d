// status_list.h: the status list at the bottom of an edit window, as data:
// lines of text with their colour. The window's list box only paints it.
// Invariants: the list never holds two empty lines in a row at its end (an
// empty line is a separator, replaced by the next text); once it holds more
// than kMaxLines lines the next text starts it again empty.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include <QString>

namespace backoffice::framework {

// Colours of status lines: red errors, blue confirmations and hints, navy the
// silent separators (no beep).
enum class StatusColour { Red, Blue, Navy };

// The colour as 0xRRGGBB: red (255,0,0), blue (0,0,255), navy (0,0,128).
std::uint32_t rgbOf(StatusColour colour);

struct StatusLine {
  QString text;
  StatusColour colour = StatusColour::Navy;
  friend bool operator==(const StatusLine&, const StatusLine&) = default;
};

class StatusList {
 public:
  static constexpr int kMaxLines = 500;

  // Stores `text` as the last status text; clears the list when it holds more
  // than kMaxLines lines; beeps unless navy; then adds the line, or replaces
  // the last line when that one is empty. The view scrolls to the last line.
  void show(const QString& text, StatusColour colour);
  void clear() { m_lines.clear(); }

  const std::vector<StatusLine>& lines() const { return m_lines; }
  const QString& lastText() const { return m_lastText; }

  // Called for every beep (the window sounds the bell; tests count them).
  void setBeep(std::function<void()> beep) { m_beep = std::move(beep); }

 private:
  std::vector<StatusLine> m_lines;
  QString m_lastText;
  std::function<void()> m_beep;
};

}  // namespace backoffice::framework
