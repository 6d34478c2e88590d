// runtime_probe.h: is the launcher's GUI runtime installed? The launcher
// qmtA is a Qt program; its runtime counts as present when every shared
// library it needs (the Qt libraries it links and the X11 platform plugin)
// loads with all its symbols bound, the way the dynamic loader would load
// them when qmtA starts.
#pragma once

#include <string>
#include <vector>

namespace preflight {

class RuntimeProbe {
 public:
  // Library names as dlopen takes them: sonames searched by the loader, or
  // absolute paths.
  explicit RuntimeProbe(std::vector<std::string> libraries);

  // The launcher's libraries: the colon-separated list in
  // PREFLIGHT_RUNTIME_LIBRARIES when that is set and not empty, else the
  // list fixed when preflight was built.
  static RuntimeProbe forLauncher();

  // True when every library loads (each is unloaded again). An empty list
  // counts as missing: a probe that checks nothing proves nothing.
  bool isPresent() const;

  const std::vector<std::string>& libraries() const { return m_libraries; }

 private:
  std::vector<std::string> m_libraries;
};

}  // namespace preflight
