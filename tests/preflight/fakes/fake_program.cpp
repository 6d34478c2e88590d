// fake_program.cpp: the stand-in for every program preflight starts (the
// runtime installer, the launcher, the sound players), copied into a test's
// program folder under their names. It appends to the file named by
// PREFLIGHT_FAKE_LOG one line when it starts:
//   NAME start argc=N argv=ARG0|ARG1|... fds=M
// (M = open descriptors above standard error) and "NAME end" when it ends.
// PREFLIGHT_FAKE_SLOW=NAME: that program takes 300 ms before it ends.
// PREFLIGHT_FAKE_HOLD=NAME: that program ends only once a file "release"
// shows in its current directory (it gives up after 20 s).
// PREFLIGHT_FAKE_FAIL=NAME: that program exits with status 1.
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace {

void logLine(const std::string& line) {
  const char* log = std::getenv("PREFLIGHT_FAKE_LOG");
  if (log == nullptr) return;
  int fd = ::open(log, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return;
  std::string text = line + "\n";
  (void)!::write(fd, text.data(), text.size());
  ::close(fd);
}

int openDescriptorsAboveStandardError() {
  DIR* directory = ::opendir("/proc/self/fd");
  if (directory == nullptr) return -1;
  int count = 0;
  while (dirent* entry = ::readdir(directory)) {
    int fd = std::atoi(entry->d_name);
    if (entry->d_name[0] != '.' && fd > 2 && fd != ::dirfd(directory)) ++count;
  }
  ::closedir(directory);
  return count;
}

bool named(const char* variable, const std::string& name) {
  const char* value = std::getenv(variable);
  return value != nullptr && name == value;
}

}  // namespace

int main(int argc, char** argv) {
  std::string name = argv[0];
  if (std::size_t slash = name.rfind('/'); slash != std::string::npos) name = name.substr(slash + 1);
  std::string line = name + " start argc=" + std::to_string(argc) + " argv=";
  for (int i = 0; i < argc; ++i) line += (i > 0 ? "|" : "") + std::string(argv[i]);
  line += " fds=" + std::to_string(openDescriptorsAboveStandardError());
  logLine(line);
  if (named("PREFLIGHT_FAKE_SLOW", name)) std::this_thread::sleep_for(std::chrono::milliseconds(300));
  if (named("PREFLIGHT_FAKE_HOLD", name)) {
    for (int i = 0; i < 2000 && ::access("release", F_OK) != 0; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  logLine(name + " end");
  return named("PREFLIGHT_FAKE_FAIL", name) ? 1 : 0;
}
