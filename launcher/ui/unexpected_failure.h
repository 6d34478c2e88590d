// unexpected_failure.h: the one way a window reports a failure that nothing
// below it expected (an exception out of a user command): an error box with
// the failure's text, after which the window goes on.
#pragma once

#include <exception>

namespace launcher::ui {

void showUnexpectedFailure(const std::exception& failure);

}  // namespace launcher::ui
