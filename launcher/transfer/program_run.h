// program_run.h: starting other programs from the transfer work, always with
// an argument vector (never through a command interpreter, so no file name
// or setting can turn into a command).
#pragma once

#include <string>
#include <vector>

namespace launcher {

// Runs `program` with `arguments` (argument 1 onwards) in the current
// directory and waits for it: its exit code, -1 when it could not be started
// or did not end normally.
int runAndWait(const std::string& program, const std::vector<std::string>& arguments);
// Starts `program` without arguments and does not wait; false when it could
// not be started.
bool startWithoutWaiting(const std::string& program);

}  // namespace launcher
