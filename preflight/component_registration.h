// component_registration.h: registering one of the launcher's components.
// A component is a shared library that exports `DllRegisterServer`, a
// function without arguments that records the component with the system.
// Registering = loading the library (from the current directory when it is
// there, else through the loader's search path), calling that export once
// and unloading it again.
#pragma once

#include <string>

namespace preflight {

enum class RegistrationOutcome {
  Registered,        // the export was called; what it returned is not judged
  NotLoaded,         // missing, not a library, or its dependencies do not load
  NoRegisterExport,  // loaded, but it exports no DllRegisterServer
};

RegistrationOutcome registerComponent(const std::string& fileName);

}  // namespace preflight
