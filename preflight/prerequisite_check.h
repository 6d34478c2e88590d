// prerequisite_check.h: the whole check, from the runtime probe to the start
// of the launcher, without the window itself.
//
//   start ─ runtime present ─────────────────────────────► start qmtA, exit 0
//     └──── runtime missing ─► ERR.wav ─► window ─┬─ 確定 ─► installRuntime ─┐
//                                                 └─ any other close ────────┤
//                                                          window closed ◄───┘
//                                                             └─► start qmtA, exit 0
//
// The launcher is started on every path, whatever failed before it. Failures
// are not reported: the check has no one to report them to but the launcher.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace preflight {

// Names of the programs and files the check uses, all in the current
// directory (programs also on PATH). The platform's executable suffix stands
// in for the ".exe" of the originals: none on Linux.
inline constexpr std::string_view kLauncherProgram = "qmtA";
inline constexpr std::string_view kRuntimeInstaller = "vcredist_x86";
inline constexpr std::string_view kErrorSound = "ERR.wav";
// Registered in this order; the first failure ends the chain.
inline constexpr std::string_view kComponents[] = {"MTR4.OCX", "EDT4.OCX", "csXImage.ocx"};

// What the check does to the system. SystemActions does it for real; tests
// record it instead.
class PreflightActions {
 public:
  virtual ~PreflightActions() = default;
  virtual bool isRuntimePresent() = 0;
  virtual void playSound(const std::string& fileName) = 0;
  // Starts a program and waits for its end; false when it could not start.
  virtual bool runToEnd(const std::string& program) = 0;
  // Starts a program without waiting; false when it could not start.
  virtual bool startWithoutWaiting(const std::string& program) = 0;
  virtual bool registerComponent(const std::string& fileName) = 0;
};

class SystemActions : public PreflightActions {
 public:
  bool isRuntimePresent() override;
  void playSound(const std::string& fileName) override;
  bool runToEnd(const std::string& program) override;
  bool startWithoutWaiting(const std::string& program) override;
  bool registerComponent(const std::string& fileName) override;
};

// The window shown while the runtime is missing.
class CheckWindow {
 public:
  virtual ~CheckWindow() = default;
  // Shows the window and runs until it is closed, calling `confirm` when the
  // user presses "確定" (the window closes itself after it). Returns the
  // program's exit code (0), or std::nullopt when no window could be shown.
  virtual std::optional<int> runUntilClosed(const std::function<void()>& confirm) = 0;
};

// Exit code when the window could not be shown (no display): the launcher
// is started all the same.
inline constexpr int kNoWindowExitCode = 1;

class PrerequisiteCheck {
 public:
  explicit PrerequisiteCheck(PreflightActions& actions) : m_actions(actions) {}

  // The whole check; returns the program's exit code.
  int run(CheckWindow& window);

  // The "確定" button: the runtime installer to its end, then the components
  // in order until one fails. Returns how many were registered.
  std::size_t installRuntime();

 private:
  PreflightActions& m_actions;
};

}  // namespace preflight
