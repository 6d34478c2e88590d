// enter_key_rule.h: the fast-entry rule for the Enter key in the edit states
// that take typing (add, inquiry, modify): a second Enter within 250 ms of
// the previous one saves; otherwise Enter moves to the next field, or is left
// to a data grid that has the focus. A pure function of timestamps, so the
// rule is tested without a clock.
#pragma once

#include <cstdint>
#include <optional>

namespace backoffice::framework {

// Why 250: a quarter second separates a deliberate double press from two
// presses that move through two fields.
inline constexpr std::int64_t kDoubleEnterMilliseconds = 250;

enum class EnterOutcome {
  Save,           // run the save sequence; the key is handled
  LeaveToGrid,    // the focused grid handles the key itself
  MoveToNextTab,  // focus the next tab stop across containers; handled
};

// `previousMs`: when the previous Enter was pressed (none yet: nullopt).
// The caller stores `nowMs` as the previous Enter whatever the outcome.
EnterOutcome decideEnter(std::optional<std::int64_t> previousMs, std::int64_t nowMs, bool focusInGrid);

}  // namespace backoffice::framework
