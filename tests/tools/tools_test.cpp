// tools_test.cpp: the demo data generator and the table inspector run as
// programs: demo tables are consistent, --keys lists keys in index order, and
// a damaged index is reported with a non-zero exit.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/table.h"
#include "support/temp_dir.h"

namespace {

struct ToolRun {
  int exitCode;
  std::string output;
};

ToolRun runTool(const std::string& command) {
  ToolRun r{-1, {}};
  if (FILE* p = ::popen((command + " 2>&1").c_str(), "r")) {
    char buf[4096];
    while (std::size_t n = std::fread(buf, 1, sizeof buf, p)) r.output.append(buf, n);
    int status = ::pclose(p);
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  return r;
}

std::string tool(const char* name) { return testsupport::binDir() + "/" + name; }

TEST(Tools, DemoDataTablesAreConsistentAndTheirOrdersMatchTheirLines) {
  testsupport::TempDir dir;
  ToolRun gen = runTool(tool("demo-data") + " " + dir.path() + " --days 5 --orders-per-day 20");
  ASSERT_EQ(gen.exitCode, 0) << gen.output;
  for (const char* table : {"ADD_MAST", "AUT_MAST", "DRV_MAST", "GLO_MAST", "PRD_MAST", "SAH_MAST", "SAL_MAST",
                            "SYS_MAST", "VND_MAST"}) {
    ToolRun check = runTool(tool("dbfcheck") + " " + dir.file(std::string(table) + ".dbf"));
    EXPECT_EQ(check.exitCode, 0) << check.output;
    EXPECT_NE(check.output.find("OK:"), std::string::npos) << check.output;
  }
  // Each order's amount is the sum of its lines, and its summary agrees.
  engine::Engine e;
  engine::Table* sah = e.open(dir.file("SAH_MAST"));
  engine::Table* sal = e.open(dir.file("SAL_MAST"));
  engine::Table* glo = e.open(dir.file("GLO_MAST"));
  ASSERT_TRUE(sah && sal && glo);
  EXPECT_EQ(sah->recordCount(), 100u);
  sal->select(sal->tag("SAL_MAST"));
  glo->select(glo->tag("GLO_MAST"));
  for (std::uint32_t r = 1; r <= sah->recordCount(); ++r) {
    ASSERT_TRUE(sah->go(r).ok());
    const std::string salNo = sah->field("SAL_NO")->str();
    long sum = 0;
    ASSERT_EQ(sal->seek(salNo).value(), engine::SeekOutcome::Found);
    while (!sal->eof() && sal->field("SAL_NO")->str() == salNo) {
      sum += sal->field("S_SUM")->asLong();
      ASSERT_TRUE(sal->skip(1).ok());
    }
    EXPECT_EQ(sum, sah->field("E_TOT_SUM")->asLong()) << salNo;
    EXPECT_EQ(sah->field("E_MST_SUM")->asLong(), sah->field("E_YET_SUM")->asLong() + sum);
    ASSERT_EQ(glo->seek(salNo).value(), engine::SeekOutcome::Found);
    EXPECT_EQ(glo->field("TOT")->asLong(), sah->field("E_MST_SUM")->asLong()) << salNo;
    EXPECT_EQ(glo->field("B")->asLong() + glo->field("G")->asLong(), glo->field("TOT")->asLong());
  }
  ToolRun bad = runTool(tool("demo-data") + " " + dir.path() + " --days 0");
  EXPECT_NE(bad.exitCode, 0);
}

TEST(Tools, DbfcheckListsKeysAndReportsADamagedIndex) {
  testsupport::TempDir dir;
  {
    engine::Engine e;
    engine::Table* t = e.create(dir.file("T"), {{"K", 'C', 4, 0}, {"N", 'N', 5, 0}},
                                {{"K", "K", ".NOT. DELETED()", false, false}, {"NUM", "N", "", false, true}});
    ASSERT_NE(t, nullptr);
    for (const char* k : {"bb", "aa", "cc"}) {
      ASSERT_TRUE(t->appendStart().ok());
      t->blank();
      ASSERT_TRUE(t->field("K")->assign(k).ok());
      ASSERT_TRUE(t->field("N")->assign(std::to_string(k[0] - 'a')).ok());
      ASSERT_TRUE(t->append().ok());
    }
    ASSERT_TRUE(t->go(3).ok());
    t->markDeleted();
    ASSERT_EQ(e.closeAll(), 0);
  }
  ToolRun keys = runTool(tool("dbfcheck") + " --keys K " + dir.file("T.dbf"));
  ASSERT_EQ(keys.exitCode, 0) << keys.output;
  EXPECT_EQ(keys.output, "aa  \t2\nbb  \t1\n");
  ToolRun inspect = runTool(tool("dbfcheck") + " " + dir.file("T.dbf"));
  EXPECT_EQ(inspect.exitCode, 0) << inspect.output;
  for (const char* expected : {"version        0x30", "K          C        4", "Tag K", "filter \".NOT. DELETED()\"",
                               "descending", "OK: 2 tags consistent with 3 records"})
    EXPECT_NE(inspect.output.find(expected), std::string::npos) << expected << "\n" << inspect.output;

  // Change a key in the data file behind the index's back.
  {
    std::fstream f(dir.file("T.dbf"), std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(32 + 2 * 32 + 1 + 263 + 1);  // record 1, field K
    f.write("zz", 2);
  }
  ToolRun damaged = runTool(tool("dbfcheck") + " " + dir.file("T.dbf"));
  EXPECT_EQ(damaged.exitCode, 1) << damaged.output;
  EXPECT_NE(damaged.output.find("record 1 (key \"zz  \") is missing from the tag"), std::string::npos) << damaged.output;
  EXPECT_NE(damaged.output.find("FAILED"), std::string::npos);

  ToolRun missing = runTool(tool("dbfcheck") + " " + dir.file("none.dbf"));
  EXPECT_EQ(missing.exitCode, 2);
  ToolRun usage = runTool(tool("dbfcheck"));
  EXPECT_EQ(usage.exitCode, 2);
}

}  // namespace
