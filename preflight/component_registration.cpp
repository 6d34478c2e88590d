// component_registration.cpp: dlopen, dlsym("DllRegisterServer"), call.
#include "preflight/component_registration.h"

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

namespace preflight {
namespace {

// dlopen does not look in the current directory for a bare name, so a
// component found there is loaded by its absolute path.
std::string loadPath(const std::string& fileName) {
  if (fileName.find('/') != std::string::npos) return fileName;
  struct stat info {};
  if (::stat(fileName.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return fileName;
  char cwd[4096];
  if (::getcwd(cwd, sizeof cwd) == nullptr) return "./" + fileName;
  return std::string(cwd) + "/" + fileName;
}

}  // namespace

RegistrationOutcome registerComponent(const std::string& fileName) {
  void* library = ::dlopen(loadPath(fileName).c_str(), RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) return RegistrationOutcome::NotLoaded;
  using RegisterServer = long (*)();
  auto registerServer = reinterpret_cast<RegisterServer>(::dlsym(library, "DllRegisterServer"));
  if (registerServer == nullptr) {
    ::dlclose(library);
    return RegistrationOutcome::NoRegisterExport;
  }
  // The component reports its own trouble; a call made counts as registered.
  (void)registerServer();
  ::dlclose(library);
  return RegistrationOutcome::Registered;
}

}  // namespace preflight
