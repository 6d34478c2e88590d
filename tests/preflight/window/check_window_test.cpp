// check_window_test.cpp: the window of the built program on a real X
// display with a window manager (run through run_under_xvfb.sh), driven with
// xdotool as a user would: keys, the menu, a click, the about box.
#include <gtest/gtest.h>

#include <sstream>

#include "preflight/program_folder.h"

namespace {

using preflighttest::ProgramFolder;
using preflighttest::runTool;
using preflighttest::ScopedEnvironment;

// The log lines expected when the check installs: the runtime installer starts and ends, the three
// components are registered, then the launcher runs. Tests compare whole vectors, so both the
// order and the count of lines matter.
const std::vector<std::string> kInstalled = {"vcredist_x86 start argc=1 argv=vcredist_x86", "vcredist_x86 end",
                                             "MTR4.OCX registered", "EDT4.OCX registered", "csXImage.ocx registered",
                                             "qmtA start argc=1 argv=qmtA", "qmtA end"};
// The log when the window is closed without confirming: only the launcher's start and end, with
// nothing installed or registered.
const std::vector<std::string> kLauncherOnly = {"qmtA start argc=1 argv=qmtA", "qmtA end"};

class CheckWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    // A negated optional from runTool means xdotool could not run, so the whole fixture is skipped
    // rather than failed when there is no display or no xdotool.
    if (std::getenv("DISPLAY") == nullptr || !runTool({"xdotool", "version"}))
      GTEST_SKIP() << "needs a display and xdotool (run through run_under_xvfb.sh)";
    // The folder's programs and components carry the same names that the expected log lines in
    // kInstalled report.
    m_folder.addProgram("qmtA");
    m_folder.addProgram("vcredist_x86");
    m_folder.addComponent("MTR4.OCX");
    m_folder.addComponent("EDT4.OCX");
    m_folder.addComponent("csXImage.ocx");
    openWindow();
  }

  void openWindow() {
    // Starts the built preflight program with the prepared folder's path, before any window is
    // looked for.
    m_preflight = preflighttest::startChild({PREFLIGHT_PROGRAM}, m_folder.path());
    ASSERT_GT(m_preflight, 0);
    // The anchors make the class match exactly PREFLIGHT, so no other window with that word in its
    // class is taken.
    m_window = waitForWindow({"--class", "^PREFLIGHT$"});
    ASSERT_FALSE(m_window.empty()) << "the window did not show";
    // xdotool key goes to the focused window, so the window must be active before any test sends
    // keys to it.
    activate(m_window);
  }

  void TearDown() override {
    // finish() sets m_preflight to -1, so this wait runs only when a test ended before finishing,
    // and then for just 1 ms.
    if (m_preflight > 0) preflighttest::waitForChild(m_preflight, std::chrono::milliseconds(1));
  }

  // The id of the first window matching `search` (xdotool search terms),
  // waiting up to 10 s for it; empty when none shows.
  static std::string waitForWindow(const std::vector<std::string>& search) {
    std::vector<std::string> command = {"xdotool", "search", "--onlyvisible"};
    command.insert(command.end(), search.begin(), search.end());
    // 100 tries 100 ms apart make the 10 s limit.
    for (int i = 0; i < 100; ++i) {
      // xdotool prints one id per line, so only the first line is kept: "4194311\n4194320\n" gives
      // "4194311".
      if (std::optional<std::string> found = runTool(command); found && !found->empty())
        return found->substr(0, found->find('\n'));
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return {};
  }

  static void activate(const std::string& window) {
    runTool({"xdotool", "windowactivate", window});
    // Up to 100 checks 50 ms apart, about 5 s, for the window manager to hand over focus. The
    // newline after getactivewindow's id is cut before comparing.
    for (int i = 0; i < 100; ++i) {
      std::optional<std::string> active = runTool({"xdotool", "getactivewindow"});
      if (active && active->substr(0, active->find('\n')) == window) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // A non-fatal failure, so the test goes on and reports whatever it checks next.
    ADD_FAILURE() << "window " << window << " did not become active";
  }

  static void keys(const std::vector<std::string>& names) {
    for (const std::string& name : names) {
      runTool({"xdotool", "key", name});
      // The pause lets the program handle each key before the next one arrives, for example
      // letting a menu open before its item letter is sent.
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  }

  // preflight's exit code once it has ended, the launcher's end awaited too.
  std::optional<int> finish() {
    // Waits for preflight without a limit. Clearing the pid keeps TearDown from waiting for it
    // again.
    std::optional<int> exitCode = preflighttest::waitForChild(m_preflight);
    m_preflight = -1;
    // Every expected log ends with "qmtA end", so the launcher's last line must be present before
    // any test compares the log.
    EXPECT_TRUE(m_folder.waitForLogLine("qmtA end")) << "the launcher was not started";
    return exitCode;
  }

  ProgramFolder m_folder;
  // Members are made before SetUp, so both variables are already set when the first window opens,
  // and they stay set for every window reopened in the same test.
  ScopedEnvironment m_runtimeMissing{"PREFLIGHT_RUNTIME_LIBRARIES", "libpreflight-absent-runtime.so.9"};
  ScopedEnvironment m_slowInstaller{"PREFLIGHT_FAKE_SLOW", "vcredist_x86"};
  pid_t m_preflight = -1;
  std::string m_window;
};

TEST_F(CheckWindow, CentredFixedSizeWithItsTitle) {
  // getdisplaygeometry prints the width, then the height, which the stream reads in that order.
  std::optional<std::string> screen = runTool({"xdotool", "getdisplaygeometry"});
  std::optional<std::string> geometry = runTool({"xwininfo", "-id", m_window});
  // Left, right, top and bottom of the window manager's frame.
  std::optional<std::string> frame = runTool({"xprop", "-id", m_window, "_NET_FRAME_EXTENTS"});
  ASSERT_TRUE(screen && geometry && frame);
  int screenWidth = 0;
  int screenHeight = 0;
  std::istringstream(*screen) >> screenWidth >> screenHeight;
  // Reads the integer after "label:" in xwininfo's output, or gives -1 when the label is absent.
  // For example, "  Width: 400" yields 400, because atoi skips the leading blanks.
  auto value = [&](const std::string& label) {
    std::size_t at = geometry->find(label + ":");
    return at == std::string::npos ? -1 : std::atoi(geometry->c_str() + at + label.size() + 1);
  };
  int left = 0;
  int right = 0;
  int top = 0;
  char comma;
  // Reads the numbers after '=' as left, right and top; bottom is not needed. For example, "= 2,
  // 2, 30, 2" gives left 2 and top 30.
  std::istringstream(frame->substr(frame->find('=') + 1)) >> left >> comma >> right >> comma >> top;
  // The outer corner, frame included, is at the centred position.
  EXPECT_EQ(value("Absolute upper-left X") - left, (screenWidth - 400) / 2) << *geometry << *frame;
  EXPECT_EQ(value("Absolute upper-left Y") - top, (screenHeight - 300) / 2) << *geometry << *frame;
  // Width and Height are the client area alone, without the frame.
  EXPECT_EQ(value("Width"), 400);
  EXPECT_EQ(value("Height"), 300);
  // The expected title includes the newline that xdotool prints after the name.
  EXPECT_EQ(runTool({"xdotool", "getwindowname", m_window}), "VC按裝元件檢查\n");
  keys({"alt+F4"});
  // Closing through the window manager must still end with exit code 0.
  EXPECT_EQ(finish(), 0);
}

TEST_F(CheckWindow, EachWayOfClosingStartsTheLauncherAndOnlyConfirmInstalls) {
  struct Case {
    const char* name;
    std::vector<std::string> keys;
    // A reference to one of the namespace-scope constants, which outlive every case.
    const std::vector<std::string>& log;
  };
  const std::vector<Case> cases = {
      {"Enter on 確定", {"Return"}, kInstalled},
      {"menu File, Exit by its letters", {"alt+f", "x"}, kLauncherOnly},
      {"menu File, Exit by arrows and Enter", {"alt+f", "Down", "Return"}, kLauncherOnly},
      {"the window manager's close (Alt+F4)", {"alt+F4"}, kLauncherOnly},
      {"Escape leaves the menu, then Enter is 確定", {"alt+h", "Escape", "Return"}, kInstalled},
  };
  // SetUp already opened a window, so only later cases open their own.
  bool first = true;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The fixture opened the window for the first case.
    if (!first) {
      // Removing the log first leaves only this case's lines in it when it is compared.
      std::filesystem::remove(m_folder.file("fake.log"));
      openWindow();
    }
    first = false;
    keys(c.keys);
    EXPECT_EQ(finish(), 0);
    EXPECT_EQ(m_folder.log(), c.log);
  }
}

TEST_F(CheckWindow, ClickOn確定Installs) {
  // With --window the point is taken relative to the window, and (190, 185) is the spot the test
  // takes to be on 確定 inside the 400×300 client area.
  runTool({"xdotool", "mousemove", "--window", m_window, "190", "185", "click", "1"});
  EXPECT_EQ(finish(), 0);
  EXPECT_EQ(m_folder.log(), kInstalled);
}

TEST_F(CheckWindow, AboutBoxByEitherAcceleratorClosesByOkOrCancel) {
  // Each accelerator is paired with one way of closing the box: Return for OK, Escape for Cancel.
  for (const auto& [open, close] : {std::pair{"alt+slash", "Return"}, std::pair{"alt+question", "Escape"}}) {
    SCOPED_TRACE(open);
    keys({open});
    std::string about = waitForWindow({"--name", "^About preflight$"});
    ASSERT_FALSE(about.empty()) << "the about box did not show";
    keys({close});
    // Polls up to 5 s while the search still finds the box, because it may take a moment to close.
    for (int i = 0; i < 50 && runTool({"xdotool", "search", "--onlyvisible", "--name", "^About preflight$"}); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(runTool({"xdotool", "search", "--onlyvisible", "--name", "^About preflight$"}));
    // Focus must return to the main window before the next accelerator or alt+F4 is sent.
    activate(m_window);
  }
  // Opening and closing the about box must not have written anything to the log.
  EXPECT_TRUE(m_folder.log().empty()) << "the about box installs nothing";
  keys({"alt+F4"});
  EXPECT_EQ(finish(), 0);
  EXPECT_EQ(m_folder.log(), kLauncherOnly);
}

}  // namespace
