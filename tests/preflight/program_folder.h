// program_folder.h: what preflight's tests stand on. A ProgramFolder is a
// fresh directory with the stand-ins for the programs and components the
// check uses, copied in under their names, and one log they all write to
// (PREFLIGHT_FAKE_LOG, set for the test's life). Child processes are started
// and awaited with a limit, and killed when they overstay it.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/temp_dir.h"

extern char** environ;

namespace preflighttest {

// An environment variable set (or unset, for nullptr) for one scope.
class ScopedEnvironment {
 public:
  ScopedEnvironment(const char* name, const char* value) : m_name(name) {
    if (const char* old = std::getenv(name)) m_old = old;
    if (value != nullptr) {
      ::setenv(name, value, 1);
    } else {
      ::unsetenv(name);
    }
  }
  ~ScopedEnvironment() {
    if (m_old) {
      ::setenv(m_name.c_str(), m_old->c_str(), 1);
    } else {
      ::unsetenv(m_name.c_str());
    }
  }
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

 private:
  std::string m_name;
  std::optional<std::string> m_old;
};

class ProgramFolder {
 public:
  ProgramFolder() : m_log("PREFLIGHT_FAKE_LOG", m_dir.file("fake.log").c_str()) {}

  const std::string& path() const { return m_dir.path(); }
  std::string file(const std::string& name) const { return m_dir.file(name); }

  // The fake program under `name`, in this folder or in `subfolder` of it.
  void addProgram(const std::string& name, const std::string& subfolder = "") {
    copy(PREFLIGHT_FAKE_PROGRAM, name, subfolder);
  }
  void addComponent(const std::string& name) { copy(PREFLIGHT_FAKE_COMPONENT, name, ""); }
  void addLibraryWithoutExport(const std::string& name) { copy(PREFLIGHT_FAKE_PLAIN_LIBRARY, name, ""); }
  void addText(const std::string& name, const std::string& text) { std::ofstream(file(name)) << text; }

  // The log's lines so far, with the descriptor counts left out unless asked.
  std::vector<std::string> log(bool withDescriptors = false) const {
    std::vector<std::string> lines;
    std::ifstream in(file("fake.log"));
    for (std::string line; std::getline(in, line);) {
      if (!withDescriptors) line = line.substr(0, line.find(" fds="));
      lines.push_back(line);
    }
    return lines;
  }

  // Waits (at most 10 s) until the log holds `line`.
  bool waitForLogLine(const std::string& line) const {
    for (int i = 0; i < 1000; ++i) {
      for (const std::string& seen : log())
        if (seen == line) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }

 private:
  void copy(const char* from, const std::string& name, const std::string& subfolder) {
    std::filesystem::path to = std::filesystem::path(path()) / subfolder;
    std::filesystem::create_directories(to);
    // A new file, never rewritten in place: a library once loaded from the
    // old one may still be mapped.
    std::filesystem::remove(to / name);
    std::filesystem::copy_file(from, to / name);
  }

  testsupport::TempDir m_dir;
  ScopedEnvironment m_log;
};

// Starts `arguments` (searched on PATH when argument 0 has no slash) in
// `directory`, without a shell. -1 when it cannot start.
inline pid_t startChild(const std::vector<std::string>& arguments, const std::string& directory = "",
                        int outputFd = -1) {
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (!directory.empty()) posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());
  if (outputFd >= 0) posix_spawn_file_actions_adddup2(&actions, outputFd, STDOUT_FILENO);
  pid_t child = -1;
  int error = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return error == 0 ? child : -1;
}

// The child's exit status once it ends; after `limit` it is killed and the
// result is std::nullopt.
inline std::optional<int> waitForChild(pid_t child, std::chrono::milliseconds limit = std::chrono::seconds(20)) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    int status = 0;
    pid_t result = ::waitpid(child, &status, WNOHANG);
    if (result == child) return WIFEXITED(status) ? std::optional<int>(WEXITSTATUS(status)) : std::nullopt;
    if (result < 0) return std::nullopt;
    if (std::chrono::steady_clock::now() >= deadline) {
      ::kill(child, SIGKILL);
      ::waitpid(child, &status, 0);
      return std::nullopt;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

// Runs a tool (xdotool) to its end and returns what it printed, or
// std::nullopt when it failed or ran over 10 s.
inline std::optional<std::string> runTool(const std::vector<std::string>& arguments) {
  int pipeFds[2];
  if (::pipe2(pipeFds, O_CLOEXEC) != 0) return std::nullopt;
  pid_t child = startChild(arguments, "", pipeFds[1]);
  ::close(pipeFds[1]);
  std::string output;
  char buffer[256];
  // The tools write a few lines and end; the read ends with them.
  for (ssize_t n; (n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;) output.append(buffer, n);
  ::close(pipeFds[0]);
  if (child < 0) return std::nullopt;
  std::optional<int> status = waitForChild(child, std::chrono::seconds(10));
  if (!status || *status != 0) return std::nullopt;
  return output;
}

}  // namespace preflighttest
