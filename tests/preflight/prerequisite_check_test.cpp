// prerequisite_check_test.cpp: the order of the check's steps, with the
// system's actions and the window recorded instead of done.
#include "preflight/prerequisite_check.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

using preflight::PrerequisiteCheck;

// Stands in for the system. Each action is recorded as a line in `calls` instead of being done,
// and the public flags decide the results the check sees.
class RecordingActions : public preflight::PreflightActions {
 public:
  bool runtimePresent = false;
  bool installerStarts = true;
  bool launcherStarts = true;
  std::set<std::string> failingComponents;
  std::vector<std::string> calls;

  bool isRuntimePresent() override { return runtimePresent; }
  void playSound(const std::string& fileName) override { calls.push_back("sound " + fileName); }
  // installerStarts is the result of running the installer to its end; false stands for an
  // installer that could not be run.
  bool runToEnd(const std::string& program) override {
    calls.push_back("run to end " + program);
    return installerStarts;
  }
  bool startWithoutWaiting(const std::string& program) override {
    calls.push_back("start " + program);
    return launcherStarts;
  }
  // Reports failure only for names in failingComponents, so one case can break the chain at any
  // component.
  bool registerComponent(const std::string& fileName) override {
    calls.push_back("register " + fileName);
    return failingComponents.count(fileName) == 0;
  }
};

// The user's answer to the window: close it, or press "確定" first; or no
// window can be shown at all.
enum class UserAnswer { Close, Confirm, NoDisplay };

// Stands in for the window. It writes into the actions' own call list, so its lines fall in one
// order with the actions it surrounds.
class ScriptedWindow : public preflight::CheckWindow {
 public:
  ScriptedWindow(UserAnswer answer, std::vector<std::string>& calls) : m_answer(answer), m_calls(calls) {}
  std::optional<int> runUntilClosed(const std::function<void()>& confirm) override {
    // NoDisplay records nothing and returns nullopt, the case where no window can be opened at
    // all.
    if (m_answer == UserAnswer::NoDisplay) return std::nullopt;
    m_calls.push_back("window shown");
    // confirm runs between "window shown" and "window closed", so the install steps must appear
    // inside the window's lifetime.
    if (m_answer == UserAnswer::Confirm) confirm();
    m_calls.push_back("window closed");
    return 0;
  }

 private:
  UserAnswer m_answer;
  std::vector<std::string>& m_calls;
};

struct CheckCase {
  const char* name;
  bool runtimePresent;
  UserAnswer answer;
  bool installerStarts;
  bool launcherStarts;
  std::set<std::string> failingComponents;
  std::vector<std::string> expectedCalls;
  int expectedExitCode;
};

TEST(PrerequisiteCheck, StepsInOrderAndLauncherOnEveryPath) {
  // The install steps in order. A failing component cuts this list short: "MTR4.OCX fails" keeps
  // two entries and "EDT4.OCX fails" keeps three, counting the installer.
  const std::vector<std::string> install = {"run to end vcredist_x86", "register MTR4.OCX", "register EDT4.OCX",
                                            "register csXImage.ocx"};
  // Every case ends with "start qmtA", even when the launcher fails or no window opens. The exit
  // code is 0 except in the no-display case.
  const std::vector<CheckCase> cases = {
      {"runtime present: no sound, no window", true, UserAnswer::Confirm, true, true, {},
       {"start qmtA"}, 0},
      {"runtime present, launcher fails to start: still exit code 0", true, UserAnswer::Close, true, false, {},
       {"start qmtA"}, 0},
      {"window closed without 確定: nothing installed", false, UserAnswer::Close, true, true, {},
       {"sound ERR.wav", "window shown", "window closed", "start qmtA"}, 0},
      {"確定: installer to its end, then the three components", false, UserAnswer::Confirm, true, true, {},
       {"sound ERR.wav", "window shown", install[0], install[1], install[2], install[3], "window closed",
        "start qmtA"}, 0},
      {"MTR4.OCX fails: neither EDT4.OCX nor csXImage.ocx", false, UserAnswer::Confirm, true, true, {"MTR4.OCX"},
       {"sound ERR.wav", "window shown", install[0], install[1], "window closed", "start qmtA"}, 0},
      {"EDT4.OCX fails: csXImage.ocx is not registered", false, UserAnswer::Confirm, true, true, {"EDT4.OCX"},
       {"sound ERR.wav", "window shown", install[0], install[1], install[2], "window closed", "start qmtA"}, 0},
      {"installer missing: the components are registered all the same", false, UserAnswer::Confirm, false, true,
       {}, {"sound ERR.wav", "window shown", install[0], install[1], install[2], install[3], "window closed",
            "start qmtA"}, 0},
      {"no display: the launcher starts, exit code 1", false, UserAnswer::NoDisplay, true, true, {},
       {"sound ERR.wav", "start qmtA"}, preflight::kNoWindowExitCode},
  };
  for (const CheckCase& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingActions actions;
    actions.runtimePresent = c.runtimePresent;
    actions.installerStarts = c.installerStarts;
    actions.launcherStarts = c.launcherStarts;
    actions.failingComponents = c.failingComponents;
    // A fresh actions object and window for each case, sharing one call list, so each expected
    // list checks the order across both.
    ScriptedWindow window(c.answer, actions.calls);
    EXPECT_EQ(PrerequisiteCheck(actions).run(window), c.expectedExitCode);
    EXPECT_EQ(actions.calls, c.expectedCalls);
  }
}

TEST(PrerequisiteCheck, InstallRuntimeCountsTheComponentsRegistered) {
  RecordingActions actions;
  EXPECT_EQ(PrerequisiteCheck(actions).installRuntime(), 3u);
  actions.failingComponents = {"csXImage.ocx"};
  EXPECT_EQ(PrerequisiteCheck(actions).installRuntime(), 2u);
  actions.failingComponents = {"MTR4.OCX", "csXImage.ocx"};
  EXPECT_EQ(PrerequisiteCheck(actions).installRuntime(), 0u);
}

}  // namespace
