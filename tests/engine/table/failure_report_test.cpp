// failure_report_test.cpp: which failures of a table reach the engine handle
// (error code and error log) and which are only returned: the rule at the top
// of engine/table.h ("Failures"), one case for each kind of failure.
// Each case runs on a fresh table in shared use (writes go straight to the
// file, so an io FaultPlan can make them fail) with two records.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "engine/engine.h"
#include "engine/table.h"
#include "io/file.h"
#include "support/temp_dir.h"

namespace {

using engine::io::FaultOp;
using engine::io::FaultPlan;
using engine::io::ScopedFaultPlan;

std::size_t lineCount(const std::string& path) {
  std::ifstream in(path);
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

// Makes the first `op` on the data file fail, as a lost share would.
void failFirstOnDataFile(FaultPlan& plan, FaultOp op) {
  plan.op = op;
  plan.failAt = 1;
  plan.pathPart = ".dbf";
}

TEST(FailureReport, ChangesThatMissTheFilesAreReportedOnceTheRestOnlyReturned) {
  struct Case {
    const char* name;
    // Does the failing thing on `t` (`other`: the same table opened by a second station).
    std::function<engine::Status(engine::Table& t, engine::Table& other)> act;
    bool reported;
  } cases[] = {
      {"a date that is no date",
       [](engine::Table& t, engine::Table&) { return t.field("BORN")->assign("20230229"); }, false},
      {"a record that does not exist", [](engine::Table& t, engine::Table&) { return t.go(9); }, false},
      {"a seek without a tag",
       [](engine::Table& t, engine::Table&) {
         t.select(nullptr);
         return t.seek("00001").status();
       },
       false},
      {"pack in shared use", [](engine::Table& t, engine::Table&) { return t.pack(); }, false},
      {"a record lock another station holds",
       [](engine::Table& t, engine::Table& other) {
         EXPECT_TRUE(other.lockRecord(1).ok());
         t.engine().settings().lockAttempts = 1;
         return t.lockRecord(1);
       },
       false},
      {"a record lock the share refuses",
       [](engine::Table& t, engine::Table&) {
         FaultPlan plan;
         failFirstOnDataFile(plan, FaultOp::Lock);
         ScopedFaultPlan scoped(plan);
         return t.lockRecord(1);
       },
       true},
      {"a record write",
       [](engine::Table& t, engine::Table&) {
         EXPECT_TRUE(t.field("V_NAME")->assign("changed").ok());
         FaultPlan plan;
         failFirstOnDataFile(plan, FaultOp::Write);
         ScopedFaultPlan scoped(plan);
         return t.write();
       },
       true},
      {"the pending write of a positioning",
       [](engine::Table& t, engine::Table&) {
         EXPECT_TRUE(t.field("V_NAME")->assign("changed").ok());
         FaultPlan plan;
         failFirstOnDataFile(plan, FaultOp::Write);
         ScopedFaultPlan scoped(plan);
         return t.go(2);
       },
       true},
      {"the pending write of close",
       [](engine::Table& t, engine::Table&) {
         EXPECT_TRUE(t.field("V_NAME")->assign("changed").ok());
         FaultPlan plan;
         failFirstOnDataFile(plan, FaultOp::Write);
         ScopedFaultPlan scoped(plan);
         return t.close();
       },
       true},
      {"an append",
       [](engine::Table& t, engine::Table&) {
         EXPECT_TRUE(t.appendStart().ok());
         FaultPlan plan;
         failFirstOnDataFile(plan, FaultOp::Write);
         ScopedFaultPlan scoped(plan);
         return t.append();
       },
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testsupport::TempDir dir;
    engine::Engine e;
    engine::Table* t = e.create(dir.file("PEOPLE"), {{"V_NO", 'C', 5, 0}, {"V_NAME", 'C', 14, 0}, {"BORN", 'D', 8, 0}},
                                {{"BYNO", "V_NO", "", false, false}});
    ASSERT_NE(t, nullptr) << e.lastErrorMessage();
    for (const char* no : {"00001", "00002"}) {
      ASSERT_TRUE(t->appendStart().ok());
      t->blank();
      ASSERT_TRUE(t->field("V_NO")->assign(no).ok());
      ASSERT_TRUE(t->append().ok());
    }
    ASSERT_TRUE(t->go(1).ok());
    engine::Engine otherStation;
    engine::Table* other = otherStation.open(dir.file("PEOPLE"));
    ASSERT_NE(other, nullptr) << otherStation.lastErrorMessage();
    const std::string log = dir.file("errors.log");
    e.setErrorLog(log);
    e.setErrorCode(0);

    const engine::Status st = c.act(*t, *other);
    ASSERT_FALSE(st.ok());
    EXPECT_EQ(e.errorCode(), c.reported ? st.engineError() : 0) << st.message();
    EXPECT_EQ(lineCount(log), c.reported ? 1u : 0u);
  }
}

}  // namespace
