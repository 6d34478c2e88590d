// preflight_program_test.cpp: the built program without a display, as a
// desktop shortcut would start it in a program folder of stand-ins.
#include <gtest/gtest.h>

#include "preflight/program_folder.h"

namespace {

using preflighttest::ProgramFolder;
using preflighttest::ScopedEnvironment;

class PreflightProgram : public ::testing::Test {
 protected:
  PreflightProgram() {
    m_folder.addProgram("qmtA");
    m_folder.addProgram("vcredist_x86");
    m_folder.addComponent("MTR4.OCX");
    m_folder.addComponent("EDT4.OCX");
    m_folder.addComponent("csXImage.ocx");
    m_folder.addText("ERR.wav", "RIFF");
    m_folder.addProgram("aplay", "bin");
  }

  std::optional<int> runPreflight() {
    pid_t child = preflighttest::startChild({PREFLIGHT_PROGRAM}, m_folder.path());
    if (child < 0) return std::nullopt;
    return preflighttest::waitForChild(child);
  }

  ProgramFolder m_folder;
  // No window can be shown: a window that opened would need a display.
  ScopedEnvironment m_noDisplay{"DISPLAY", nullptr};
  ScopedEnvironment m_path{"PATH", m_folder.file("bin").c_str()};
};

TEST_F(PreflightProgram, RuntimePresentStartsTheLauncherWithoutWaitingAndShowsNothing) {
  ScopedEnvironment present("PREFLIGHT_RUNTIME_LIBRARIES", PREFLIGHT_FAKE_COMPONENT);
  ScopedEnvironment hold("PREFLIGHT_FAKE_HOLD", "qmtA");
  EXPECT_EQ(runPreflight(), 0);
  // preflight has ended while the launcher still waits to be released.
  ASSERT_TRUE(m_folder.waitForLogLine("qmtA start argc=1 argv=qmtA"));
  EXPECT_EQ(m_folder.log().size(), 1u) << "no sound, no installer, no component before the launcher";
  m_folder.addText("release", "");
  EXPECT_TRUE(m_folder.waitForLogLine("qmtA end"));
}

TEST_F(PreflightProgram, RuntimeMissingWithoutDisplayPlaysTheSoundAndStillStartsTheLauncher) {
  ScopedEnvironment missing("PREFLIGHT_RUNTIME_LIBRARIES", "libpreflight-absent-runtime.so.9");
  EXPECT_EQ(runPreflight(), 1);
  ASSERT_TRUE(m_folder.waitForLogLine("qmtA end"));
  EXPECT_EQ(m_folder.log(), (std::vector<std::string>{"aplay start argc=3 argv=aplay|-q|" + m_folder.file("ERR.wav"),
                                                      "aplay end", "qmtA start argc=1 argv=qmtA", "qmtA end"}));
}

}  // namespace
