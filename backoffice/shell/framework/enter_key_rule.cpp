// enter_key_rule.cpp: the double-Enter rule (see enter_key_rule.h).
#include "backoffice/shell/framework/enter_key_rule.h"

namespace backoffice::framework {

// A save needs an earlier press and a gap from 0 up to 249 ms: 1000 then 1249 saves, 1000 then
// 1250 moves on, and a clock running backwards never saves.
EnterOutcome decideEnter(std::optional<std::int64_t> previousMs, std::int64_t nowMs, bool focusInGrid) {
  if (previousMs && nowMs - *previousMs >= 0 && nowMs - *previousMs < kDoubleEnterMilliseconds)
    return EnterOutcome::Save;
  return focusInGrid ? EnterOutcome::LeaveToGrid : EnterOutcome::MoveToNextTab;
}

}  // namespace backoffice::framework
