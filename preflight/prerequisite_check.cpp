// prerequisite_check.cpp: the order of the check's steps.
#include "preflight/prerequisite_check.h"

#include "preflight/component_registration.h"
#include "preflight/process_start.h"
#include "preflight/runtime_probe.h"
#include "preflight/sound_player.h"

namespace preflight {

bool SystemActions::isRuntimePresent() { return RuntimeProbe::forLauncher().isPresent(); }

void SystemActions::playSound(const std::string& fileName) { playSoundFile(fileName); }

bool SystemActions::runToEnd(const std::string& program) { return runProgramToEnd(program); }

bool SystemActions::startWithoutWaiting(const std::string& program) { return startProgram(program) >= 0; }

bool SystemActions::registerComponent(const std::string& fileName) {
  return preflight::registerComponent(fileName) == RegistrationOutcome::Registered;
}

int PrerequisiteCheck::run(CheckWindow& window) {
  const std::string launcher(kLauncherProgram);
  if (m_actions.isRuntimePresent()) {
    // A launcher that does not start is not reported: there is nothing to show it in.
    (void)m_actions.startWithoutWaiting(launcher);
    return 0;
  }
  m_actions.playSound(std::string(kErrorSound));
  std::optional<int> exitCode = window.runUntilClosed([this] { installRuntime(); });
  (void)m_actions.startWithoutWaiting(launcher);
  return exitCode.value_or(kNoWindowExitCode);
}

std::size_t PrerequisiteCheck::installRuntime() {
  // The installer's failure is not reported and does not stop the
  // registrations: the components may be installed already.
  (void)m_actions.runToEnd(std::string(kRuntimeInstaller));
  std::size_t registered = 0;
  for (std::string_view component : kComponents) {
    if (!m_actions.registerComponent(std::string(component))) break;
    ++registered;
  }
  return registered;
}

}  // namespace preflight
