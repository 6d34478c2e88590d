// library_fixture.h: the common ground of the dbtool tests: a fresh data
// directory made current for the test, a scripted message box, a fatal-exit
// hook that throws instead of ending the test program, the fault counter
// reset, and an engine handle set up by d0init. Also small helpers to build
// tables and read the fault report back.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <stdexcept>
#include <memory>
#include <string>
#include <vector>

#include "dbtool/code_page.h"
#include "dbtool/legacy_exports.h"
#include "dbtool/message_box.h"
#include "support/scripted_prompts.h"
#include "support/temp_dir.h"
#include "support/current_directory.h"

namespace dbtooltest {

struct FatalExit : std::runtime_error {
  explicit FatalExit(int code) : std::runtime_error("fatal exit"), exitCode(code) {}
  int exitCode;
};

inline void throwOnFatalExit(int code) { throw FatalExit(code); }

class LibraryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_inDataDirectory = std::make_unique<testsupport::CurrentDirectory>(dir.path());
    dbtool::setMessageBox(&box);
    dbtool::setFatalExitHook(&throwOnFatalExit);
    dbtool::resetFaultCount();
    d0init(code);
  }
  void TearDown() override {
    (void)code.closeAll();
    dbtool::resetFaultCount();
    dbtool::setFatalExitHook(nullptr);
    dbtool::setMessageBox(nullptr);
    m_inDataDirectory.reset();
  }

  // The UTF-8 texts of the boxes shown so far.
  std::vector<std::string> shownTexts() const {
    std::vector<std::string> out;
    for (const auto& m : box.shown()) out.push_back(m.text);
    return out;
  }
  // True when the last box is a fault report naming the condition, the
  // source and the line.
  ::testing::AssertionResult reportedFault(const std::string& condition, const std::string& source,
                                           unsigned line) const {
    if (box.shown().empty()) return ::testing::AssertionFailure() << "no box shown";
    const std::string& t = box.shown().back().text;
    const bool ok = t.find("除錯資訊2:" + condition + "\n") != std::string::npos &&
                    t.find("程序名稱 :" + source + "\n") != std::string::npos &&
                    t.find("行    號 :" + std::to_string(line) + "\n") != std::string::npos;
    if (ok) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "last box:\n" << t;
  }

  testsupport::TempDir dir;
  Code4 code;
  testsupport::ScriptedPrompts box;

 private:
  std::unique_ptr<testsupport::CurrentDirectory> m_inDataDirectory;
};

// Creates `name` with a character key field K (width 4) and a number N, the
// given keys in order (a key starting with '*' makes a deleted record), and
// the tags; then closes it.
inline void makeKeyTable(const std::string& name, const std::vector<std::string>& keys,
                         const std::vector<engine::TagSpec>& tags = {}) {
  engine::Engine e;
  engine::Table* t = e.create(name, {{"K", 'C', 4, 0}, {"N", 'N', 5, 0}}, tags);
  ASSERT_NE(t, nullptr) << e.lastErrorMessage();
  int n = 0;
  for (const std::string& k : keys) {
    ASSERT_TRUE(t->appendStart().ok());
    t->blank();
    const bool deleted = !k.empty() && k[0] == '*';
    ASSERT_TRUE(t->field("K")->assign(deleted ? k.substr(1) : k).ok());
    ASSERT_TRUE(t->field("N")->assignLong(++n).ok());
    if (deleted) t->markDeleted();
    ASSERT_TRUE(t->append().ok());
  }
  ASSERT_EQ(e.closeAll(), 0);
}

inline std::string trimmed(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

inline std::string keyOf(DATA4St* t) { return t->eof() ? "<eof>" : trimmed(t->field("K")->str()); }

}  // namespace dbtooltest
