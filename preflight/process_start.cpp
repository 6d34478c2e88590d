// process_start.cpp: posix_spawn with an argument vector, never a shell.
#include "preflight/process_start.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

#include "preflight/program_search.h"

// The child gets this program's own environment, passed to posix_spawn below.
extern char** environ;

namespace preflight {
namespace {

// Builds a null-terminated argv that points into `arguments`, so they must outlive the call.
// Returns the child's pid, or -1 when the spawn objects cannot be set up or posix_spawn reports an
// error.
pid_t spawn(const std::string& path, const std::vector<std::string>& arguments, bool ownSession) {
  std::vector<char*> argv;
  // posix_spawn takes char* const[] but does not write through it, so casting away const leads to
  // no writes.
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  if (posix_spawn_file_actions_init(&actions) != 0) return -1;
  if (posix_spawnattr_init(&attributes) != 0) {
    posix_spawn_file_actions_destroy(&actions);
    return -1;
  }
  // Descriptors 3 and up (the display connection above all) stay here.
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  // An empty mask makes the child start with no signals blocked, whatever this thread had blocked.
  sigset_t noSignals;
  sigemptyset(&noSignals);
  posix_spawnattr_setsigmask(&attributes, &noSignals);
  short flags = POSIX_SPAWN_SETSIGMASK;
  // The launcher outlives this program and its terminal, if it had one.
  if (ownSession) flags |= POSIX_SPAWN_SETSID;
  posix_spawnattr_setflags(&attributes, flags);

  pid_t child = -1;
  // posix_spawn returns its error number instead of setting errno; only 0 means the child exists.
  int error = posix_spawn(&child, path.c_str(), &actions, &attributes, argv.data(), environ);
  // Both spawn objects are destroyed whether or not the spawn succeeded.
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  return error == 0 ? child : -1;
}

// waitpid that rides out signals; the status, or std::nullopt on failure.
std::optional<int> waitFor(pid_t child, int options, bool* stillRunning = nullptr) {
  int status = 0;
  pid_t result;
  do {
    result = ::waitpid(child, &status, options);
  } while (result < 0 && errno == EINTR);
  // With WNOHANG a result of 0 means the child has not ended yet; that is the only case reported
  // as still running.
  if (stillRunning != nullptr) *stillRunning = result == 0;
  // Both 0 (still running) and -1 (failure) give nullopt; callers tell them apart through
  // stillRunning.
  if (result <= 0) return std::nullopt;
  return status;
}

}  // namespace

pid_t startProgram(const std::string& name) {
  std::optional<std::string> path = findProgram(name);
  if (!path) return -1;
  return spawn(*path, {name}, true);
}

bool runProgramToEnd(const std::string& name) {
  std::optional<std::string> path = findProgram(name);
  if (!path) return false;
  // No new session: this child is waited for, not left behind.
  pid_t child = spawn(*path, {name}, false);
  if (child < 0) return false;
  // Options 0 block until the child ends; any reaped status counts as ended, a death by signal
  // included.
  return waitFor(child, 0).has_value();
}

std::optional<int> runWithLimit(const std::string& path, const std::vector<std::string>& arguments,
                                std::chrono::milliseconds limit) {
  pid_t child = spawn(path, arguments, false);
  if (child < 0) return std::nullopt;
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    bool stillRunning = false;
    std::optional<int> status = waitFor(child, WNOHANG, &stillRunning);
    if (status) {
      // Only a normal exit gives a status; a death by signal gives nullopt, like a timeout.
      if (WIFEXITED(*status)) return WEXITSTATUS(*status);
      return std::nullopt;
    }
    // waitpid failed for a reason other than EINTR, so there is nothing left to wait for.
    if (!stillRunning) return std::nullopt;
    if (std::chrono::steady_clock::now() >= deadline) {
      ::kill(child, SIGKILL);
      // Reaps the killed child so it does not stay a zombie; this blocks until SIGKILL has taken
      // effect.
      waitFor(child, 0);
      return std::nullopt;
    }
    // Polls every 10 ms, e.g. a 10000 ms limit allows about 1000 checks before the kill.
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

}  // namespace preflight
