// directory_test.cpp: ch_dir and get_dbfpath with the platform's paths. On
// Linux a path has no drive letter: a "D:" path names nothing and fails.
#include "dbtool/text/directory.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "dbtool/legacy_text.h"
#include "support/temp_dir.h"

namespace {

std::string currentDirectory() { return std::filesystem::current_path().string(); }

// Members are built in declaration order, so m_start records the starting directory before m_dir
// exists. The destructor body runs before the members are destroyed, so the process leaves the
// temporary directory before TempDir is torn down, and later tests run from where they began.
class ChDir : public ::testing::Test {
 protected:
  ~ChDir() override { std::filesystem::current_path(m_start); }
  const std::string m_start = currentDirectory();
  testsupport::TempDir m_dir;
};

TEST_F(ChDir, EntersAnExistingDirectory) {
  EXPECT_EQ(ch_dir(m_dir.path().c_str()), 0);
  EXPECT_TRUE(std::filesystem::equivalent(currentDirectory(), m_dir.path()));
}

TEST_F(ChDir, FailsAndStaysPutForMissingOrDrivePaths) {
  ASSERT_EQ(ch_dir(m_dir.path().c_str()), 0);
  const std::string before = currentDirectory();
  // Three paths that must fail: a missing entry, an empty name, and a drive-style path. Where
  // paths have drives, "1:" uses a digit, which is no drive letter; elsewhere "Q:\DATA" names
  // nothing.
  const std::string paths[] = {m_dir.file("missing"), "", dbtool::text::pathsHaveDrives() ? "1:\\DATA" : "Q:\\DATA"};
  for (const auto& path : paths) {
    SCOPED_TRACE(path);
    EXPECT_EQ(ch_dir(path.c_str()), -1);
    EXPECT_EQ(currentDirectory(), before);
  }
}

// get_dbfpath hands the name back unchanged, and an empty name stays empty.
TEST(GetDbfPath, CopiesTheName) {
  EXPECT_STREQ(get_dbfpath("/data/SAL_MAST.dbf"), "/data/SAL_MAST.dbf");
  EXPECT_STREQ(get_dbfpath(""), "");
}

}  // namespace
