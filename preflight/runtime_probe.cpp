// runtime_probe.cpp: the probe loads each library with dlopen.
#include "preflight/runtime_probe.h"

#include <dlfcn.h>

#include <cstdlib>

namespace preflight {
namespace {

std::vector<std::string> splitList(const std::string& list) {
  std::vector<std::string> parts;
  std::size_t begin = 0;
  while (begin <= list.size()) {
    std::size_t end = list.find(':', begin);
    if (end == std::string::npos) end = list.size();
    if (end > begin) parts.push_back(list.substr(begin, end - begin));
    begin = end + 1;
  }
  return parts;
}

}  // namespace

RuntimeProbe::RuntimeProbe(std::vector<std::string> libraries) : m_libraries(std::move(libraries)) {}

RuntimeProbe RuntimeProbe::forLauncher() {
  const char* overridden = std::getenv("PREFLIGHT_RUNTIME_LIBRARIES");
  if (overridden != nullptr && *overridden != '\0') return RuntimeProbe(splitList(overridden));
  return RuntimeProbe(splitList(PREFLIGHT_LAUNCHER_LIBRARIES));
}

bool RuntimeProbe::isPresent() const {
  if (m_libraries.empty()) return false;
  for (const std::string& library : m_libraries) {
    // RTLD_NOW binds every symbol now, so a library of the wrong version
    // fails here rather than when the launcher calls into it.
    void* handle = ::dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) return false;
    ::dlclose(handle);
  }
  return true;
}

}  // namespace preflight
