// process_start.h: starting the installer and the launcher. No shell takes
// part: the program is found by findProgram and started with posix_spawn and
// the argument vector {name}, the name alone, as it was given. The child
// inherits no descriptor beyond standard input, output and error (the
// window's display connection stays with this program).
#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace preflight {

// Starts `name` in a session of its own and returns its process id at once,
// or -1 when it is not found or cannot be started. The caller may reap it;
// this program ends right after the start, so it normally does not.
pid_t startProgram(const std::string& name);

// Starts `name` and waits for its end. True when it was started and ended;
// its exit status is not judged.
bool runProgramToEnd(const std::string& name);

// Starts `path` with `arguments` (argument 0 included) and waits at most
// `limit` for its end; a child still running then is killed. The exit
// status, or std::nullopt when it could not start or was killed.
std::optional<int> runWithLimit(const std::string& path, const std::vector<std::string>& arguments,
                                std::chrono::milliseconds limit);

}  // namespace preflight
