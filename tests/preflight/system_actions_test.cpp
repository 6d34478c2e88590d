// system_actions_test.cpp: the check's actions on the real system, in a
// program folder of stand-ins: where programs are found, how they are
// started, how components register, what the runtime probe loads, how the
// sound is played.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "preflight/component_registration.h"
#include "preflight/prerequisite_check.h"
#include "preflight/process_start.h"
#include "preflight/program_search.h"
#include "preflight/runtime_probe.h"
#include "preflight/sound_player.h"
#include "preflight/program_folder.h"
#include "support/current_directory.h"

namespace {

using preflighttest::ProgramFolder;
using preflighttest::ScopedEnvironment;

// A program folder made the current directory, with its subfolder "bin" as
// the only PATH directory.
class InProgramFolder : public ::testing::Test {
 protected:
  // Members are built in declaration order, so m_folder exists before m_here makes it current and
  // before m_path points PATH at its bin; they are undone in reverse when the test ends.
  InProgramFolder() : m_here(m_folder.path()), m_path("PATH", m_folder.file("bin").c_str()) {
    // PATH names bin even in tests that add nothing to it, so the directory is created here.
    std::filesystem::create_directories(m_folder.file("bin"));
  }
  ProgramFolder m_folder;

 private:
  testsupport::CurrentDirectory m_here;
  ScopedEnvironment m_path;
};

using ProgramSearch = InProgramFolder;

TEST_F(ProgramSearch, CurrentDirectoryFirstThenPath) {
  m_folder.addProgram("both");
  m_folder.addProgram("both", "bin");
  m_folder.addProgram("onPath", "bin");
  m_folder.addText("notExecutable", "");
  m_folder.addProgram("notExecutable", "bin");
  std::filesystem::create_directories(m_folder.file("aDirectory"));
  m_folder.addProgram("aDirectory", "bin");
  m_folder.addProgram("onlyHere");

  // A program in the current directory wins over one on PATH, and it comes back as a relative "./"
  // path.
  EXPECT_EQ(preflight::findProgram("both"), "./both");
  EXPECT_EQ(preflight::findProgram("onPath"), m_folder.file("bin/onPath"));
  // In the folder itself, notExecutable is a plain text file and aDirectory is a directory, so the
  // search skips both and finds their PATH copies.
  EXPECT_EQ(preflight::findProgram("notExecutable"), m_folder.file("bin/notExecutable"));
  EXPECT_EQ(preflight::findProgram("aDirectory"), m_folder.file("bin/aDirectory"));
  // A name found neither in the current directory nor on PATH gives nullopt.
  EXPECT_EQ(preflight::findProgram("nowhere"), std::nullopt);
  // The system's tools are never taken from the program folder.
  EXPECT_EQ(preflight::findOnPath("onlyHere"), std::nullopt);
  EXPECT_EQ(preflight::findOnPath("onPath"), m_folder.file("bin/onPath"));
}

using ProgramStart = InProgramFolder;

TEST_F(ProgramStart, RunToEndWaitsAndPassesTheNameAlone) {
  m_folder.addProgram("vcredist_x86");
  // The 300 ms delay means an "end" line after "start" shows that the call waited for the child to
  // finish.
  ScopedEnvironment slow("PREFLIGHT_FAKE_SLOW", "vcredist_x86");
  // A descriptor this program leaves open must not reach the child.
  int leaked = ::open(m_folder.path().c_str(), O_RDONLY);
  ASSERT_GE(leaked, 0);
  EXPECT_TRUE(preflight::runProgramToEnd("vcredist_x86"));
  ::close(leaked);
  // log(true) keeps the descriptor counts that the other checks drop.
  EXPECT_EQ(m_folder.log(true), (std::vector<std::string>{"vcredist_x86 start argc=1 argv=vcredist_x86 fds=0",
                                                           "vcredist_x86 end"}));
  // A program that cannot be found gives false rather than an error.
  EXPECT_FALSE(preflight::runProgramToEnd("missing_installer"));
}

TEST_F(ProgramStart, StartReturnsWhileTheProgramRuns) {
  m_folder.addProgram("qmtA");
  ScopedEnvironment hold("PREFLIGHT_FAKE_HOLD", "qmtA");
  // startProgram returns the child's pid at once. The hold keeps the launcher alive until
  // "release" appears, so a log with only the start line shows the call did not wait.
  pid_t launcher = preflight::startProgram("qmtA");
  ASSERT_GT(launcher, 0);
  ASSERT_TRUE(m_folder.waitForLogLine("qmtA start argc=1 argv=qmtA"));
  EXPECT_EQ(m_folder.log().size(), 1u) << "the launcher ended before it was released";
  m_folder.addText("release", "");
  // The test reaps the child itself here, and expects exit status 0 once the release file exists.
  EXPECT_EQ(preflighttest::waitForChild(launcher), 0);
  EXPECT_EQ(m_folder.log().back(), "qmtA end");
  // A launcher that cannot be found gives -1.
  EXPECT_EQ(preflight::startProgram("missing_launcher"), -1);
}

using ComponentRegistration = InProgramFolder;

TEST_F(ComponentRegistration, OutcomeByKindOfFile) {
  // Three kinds of file: a library whose export runs, a library without the export, and text that
  // cannot load. An absent file is checked too.
  m_folder.addComponent("MTR4.OCX");
  m_folder.addLibraryWithoutExport("EDT4.OCX");
  m_folder.addText("csXImage.ocx", "not a library");
  struct Case {
    const char* file;
    preflight::RegistrationOutcome outcome;
  };
  using preflight::RegistrationOutcome;
  // MTR4.OCX's export reports failure: the call still counts as registered.
  for (const Case& c : {Case{"MTR4.OCX", RegistrationOutcome::Registered},
                        Case{"EDT4.OCX", RegistrationOutcome::NoRegisterExport},
                        Case{"csXImage.ocx", RegistrationOutcome::NotLoaded},
                        Case{"ABSENT.OCX", RegistrationOutcome::NotLoaded}}) {
    SCOPED_TRACE(c.file);
    EXPECT_EQ(preflight::registerComponent(c.file), c.outcome);
  }
  // Only the library with the export ran it, so the log holds one line.
  EXPECT_EQ(m_folder.log(), std::vector<std::string>{"MTR4.OCX registered"});
}

TEST_F(ComponentRegistration, InstallerEndsBeforeTheFirstComponentAndTheChainStopsAtAFailure) {
  m_folder.addProgram("vcredist_x86");
  ScopedEnvironment slow("PREFLIGHT_FAKE_SLOW", "vcredist_x86");
  m_folder.addComponent("MTR4.OCX");
  m_folder.addLibraryWithoutExport("EDT4.OCX");
  m_folder.addComponent("csXImage.ocx");
  preflight::SystemActions actions;
  // EDT4.OCX has no export at first, so the chain stops after MTR4.OCX. The count is 1, and
  // csXImage.ocx's export never runs.
  EXPECT_EQ(preflight::PrerequisiteCheck(actions).installRuntime(), 1u);
  EXPECT_EQ(m_folder.log(), (std::vector<std::string>{"vcredist_x86 start argc=1 argv=vcredist_x86",
                                                      "vcredist_x86 end", "MTR4.OCX registered"}));

  // The export-less file is replaced with a fresh copy of the component, so a second run registers
  // all three. The first three log lines belong to the first run and are skipped.
  m_folder.addComponent("EDT4.OCX");
  EXPECT_EQ(preflight::PrerequisiteCheck(actions).installRuntime(), 3u);
  std::vector<std::string> log = m_folder.log();
  EXPECT_EQ(std::vector<std::string>(log.begin() + 3, log.end()),
            (std::vector<std::string>{"vcredist_x86 start argc=1 argv=vcredist_x86", "vcredist_x86 end",
                                      "MTR4.OCX registered", "EDT4.OCX registered", "csXImage.ocx registered"}));
}

TEST(RuntimeProbe, PresentOnlyWhenEveryLibraryLoads) {
  ProgramFolder folder;
  folder.addText("broken.so", "not a library");
  const std::string loads = PREFLIGHT_FAKE_COMPONENT;
  const std::string absent = "libpreflight-absent-runtime.so.9";
  struct Case {
    std::vector<std::string> libraries;
    bool present;
  };
  // An empty list counts as not present. One library that is absent, or that is a file that cannot
  // load, makes the whole probe false.
  for (const Case& c : {Case{{loads}, true}, Case{{"libc.so.6", loads}, true}, Case{{absent}, false},
                        Case{{loads, absent}, false}, Case{{folder.file("broken.so")}, false}, Case{{}, false}}) {
    SCOPED_TRACE(::testing::PrintToString(c.libraries));
    EXPECT_EQ(preflight::RuntimeProbe(c.libraries).isPresent(), c.present);
  }
}

TEST(RuntimeProbe, LauncherLibrariesFromTheBuildOrTheEnvironment) {
  {
    ScopedEnvironment unset("PREFLIGHT_RUNTIME_LIBRARIES", nullptr);
    std::vector<std::string> built = preflight::RuntimeProbe::forLauncher().libraries();
    // Without the variable, the list comes from the build, and it must include the Qt widgets
    // library.
    EXPECT_NE(std::find(built.begin(), built.end(), "libQt6Widgets.so.6"), built.end());
  }
  // The value is split on ':' and empty entries are dropped, so "libA.so.1::/opt/libB.so" gives
  // exactly two names.
  ScopedEnvironment set("PREFLIGHT_RUNTIME_LIBRARIES", "libA.so.1::/opt/libB.so");
  EXPECT_EQ(preflight::RuntimeProbe::forLauncher().libraries(),
            (std::vector<std::string>{"libA.so.1", "/opt/libB.so"}));
}

using SoundPlayer = InProgramFolder;

TEST_F(SoundPlayer, FileGoesByAbsolutePathToTheFirstPlayerThatPlaysIt) {
  // No file: no player is started.
  m_folder.addProgram("paplay", "bin");
  m_folder.addProgram("aplay", "bin");
  // No sound file exists yet, so no player is started and the log stays empty.
  preflight::playSoundFile("ERR.wav");
  EXPECT_TRUE(m_folder.log().empty());

  m_folder.addText("ERR.wav", "RIFF");
  preflight::playSoundFile("ERR.wav");
  const std::string path = m_folder.file("ERR.wav");
  // paplay comes first and plays the file. It gets only the absolute path, while aplay, below,
  // also gets -q.
  EXPECT_EQ(m_folder.log(), (std::vector<std::string>{"paplay start argc=2 argv=paplay|" + path, "paplay end"}));

  // When paplay exits with status 1, aplay is tried next. The first two log lines come from the
  // earlier play.
  ScopedEnvironment failing("PREFLIGHT_FAKE_FAIL", "paplay");
  preflight::playSoundFile("ERR.wav");
  std::vector<std::string> log = m_folder.log();
  EXPECT_EQ(std::vector<std::string>(log.begin() + 2, log.end()),
            (std::vector<std::string>{"paplay start argc=2 argv=paplay|" + path, "paplay end",
                                      "aplay start argc=3 argv=aplay|-q|" + path, "aplay end"}));
}

TEST_F(SoundPlayer, NoPlayerMeansNoSound) {
  m_folder.addText("ERR.wav", "RIFF");
  // A player in the program folder is not a system player.
  m_folder.addProgram("aplay");
  // Players are looked up on PATH only, and PATH's bin holds none, so nothing is played.
  preflight::playSoundFile("ERR.wav");
  EXPECT_TRUE(m_folder.log().empty());
}

}  // namespace
