// internal_fault_recorder.h: a test scope that answers the library's message
// boxes by script and records the internal faults it reports, with the code
// page fixed for the test. A second fault in one scope would end the program;
// here it throws instead, so that the test fails visibly.
#pragma once

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "dbtool/code_page.h"
#include "dbtool/legacy_report.h"
#include "dbtool/legacy_settings.h"
#include "dbtool/message_box.h"
#include "support/scripted_prompts.h"

namespace dbtooltest {

class InternalFaultRecorder {
 public:
  explicit InternalFaultRecorder(int codePage = 950) {
    dbtool::setActiveCodePage(codePage);
    dbtool::setMessageBox(&m_box);
    dbtool::resetFaultCount();
    dbtool::setFatalExitHook([](int) { throw std::runtime_error("second internal fault: the program would end"); });
  }
  ~InternalFaultRecorder() {
    dbtool::setFatalExitHook(nullptr);
    dbtool::resetFaultCount();
    dbtool::setMessageBox(nullptr);
    dbtool::setActiveCodePage(0);
  }
  InternalFaultRecorder(const InternalFaultRecorder&) = delete;
  InternalFaultRecorder& operator=(const InternalFaultRecorder&) = delete;

  // The failed conditions reported so far (the report's "除錯資訊2:" line).
  std::vector<std::string> conditions() const {
    static const std::string kLabel = "除錯資訊2:";
    std::vector<std::string> out;
    for (const auto& shown : m_box.shown()) {
      const std::size_t at = shown.text.find(kLabel);
      if (at == std::string::npos) continue;
      const std::size_t from = at + kLabel.size();
      out.push_back(shown.text.substr(from, shown.text.find('\n', from) - from));
    }
    return out;
  }

  // Expects exactly one fault since the scope began (or the last forget()),
  // with this condition, reported from this source and line.
  void expectOneFault(const std::string& condition, const std::string& source, unsigned line) {
    ASSERT_EQ(conditions().size(), 1u);
    EXPECT_EQ(conditions()[0], condition);
    EXPECT_EQ(std::string(cur_file), source);
    if (line != 0) {
      EXPECT_EQ(cur_line, line);
    }
    forget();
  }
  void expectNoFault() const { EXPECT_TRUE(conditions().empty()) << conditions()[0]; }
  void forget() {
    m_box.clear();
    dbtool::resetFaultCount();
  }

 private:
  testsupport::ScriptedPrompts m_box;
};

}  // namespace dbtooltest
