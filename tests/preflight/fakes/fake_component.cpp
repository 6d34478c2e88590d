// fake_component.cpp: a component library for preflight's tests, copied into
// a program folder as "MTR4.OCX" and the like. Its DllRegisterServer appends
// "FILE registered" (FILE = the name it was loaded under) to the file named
// by PREFLIGHT_FAKE_LOG and reports failure, which preflight must not judge.
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

extern "C" __attribute__((visibility("default"))) long DllRegisterServer() {
  Dl_info info{};
  std::string name = "?";
  if (::dladdr(reinterpret_cast<void*>(&DllRegisterServer), &info) != 0 && info.dli_fname != nullptr) {
    name = info.dli_fname;
    if (std::size_t slash = name.rfind('/'); slash != std::string::npos) name = name.substr(slash + 1);
  }
  if (const char* log = std::getenv("PREFLIGHT_FAKE_LOG")) {
    int fd = ::open(log, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd >= 0) {
      std::string line = name + " registered\n";
      (void)!::write(fd, line.data(), line.size());
      ::close(fd);
    }
  }
  return static_cast<long>(0x80004005L);  // a failure code
}
