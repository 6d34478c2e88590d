// program_run.cpp: see program_run.h.
#include "launcher/transfer/program_run.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>

// environ is handed to posix_spawn so the child runs with this process's environment.
extern char** environ;

namespace launcher {

namespace {

// Builds a null-terminated argv whose first entry is the program path itself. posix_spawn does no
// PATH search, so `program` must be a path, either absolute or relative to the current directory.
// Returns true only when posix_spawn reports 0.
bool spawn(const std::string& program, const std::vector<std::string>& arguments, pid_t* pid) {
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  return ::posix_spawn(pid, program.c_str(), nullptr, nullptr, argv.data(), environ) == 0;
}

}  // namespace

int runAndWait(const std::string& program, const std::vector<std::string>& arguments) {
  pid_t pid = 0;
  if (!spawn(program, arguments, &pid)) return -1;
  int status = 0;
  // A wait interrupted by a signal is retried. Any other waitpid failure gives -1.
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  // A child killed by a signal gives -1. A normal end gives its exit code, 0..255.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool startWithoutWaiting(const std::string& program) {
  pid_t pid = 0;
  // The pid is dropped here: nothing in this file waits for the child.
  return spawn(program, {}, &pid);
}

}  // namespace launcher
