// pkzip_test.cpp: the archiver keeps every entry a plain file name and does
// not follow links out of the folder it archives: a file named with a
// backslash path ("..\evil.dbf") is not stored, a link to a file elsewhere is
// skipped, a link to a table beside it is stored under the link's name.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zip.h>

#include <cstdio>
#include <fstream>
#include <set>
#include <string>

#include "support/temp_dir.h"

namespace {

void writeBytes(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

std::set<std::string> entryNames(const std::string& zipPath) {
  std::set<std::string> names;
  int error = 0;
  zip_t* archive = ::zip_open(zipPath.c_str(), ZIP_RDONLY, &error);
  if (archive == nullptr) return names;
  for (zip_int64_t i = 0; i < ::zip_get_num_entries(archive, 0); ++i)
    names.insert(::zip_get_name(archive, static_cast<zip_uint64_t>(i), 0));
  ::zip_close(archive);
  return names;
}

int run(const std::string& command, std::string* output) {
  FILE* p = ::popen((command + " 2>&1").c_str(), "r");
  if (p == nullptr) return -1;
  char buf[4096];
  while (std::size_t n = std::fread(buf, 1, sizeof buf, p)) output->append(buf, n);
  const int status = ::pclose(p);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(PkzipNames, EntriesArePlainNamesAndLinksStayInsideTheFolder) {
  testsupport::TempDir dir;
  ASSERT_EQ(::mkdir(dir.file("data").c_str(), 0777), 0);
  ASSERT_EQ(::mkdir(dir.file("elsewhere").c_str(), 0777), 0);
  writeBytes(dir.file("data/VND_MAST.DBF"), "customers");
  writeBytes(dir.file("data/..\\evil.dbf"), "escapes on unpacking");
  writeBytes(dir.file("data/C:evil.dbf"), "a drive name");
  writeBytes(dir.file("elsewhere/secret.dbf"), "not the office's");
  ASSERT_EQ(::symlink(dir.file("elsewhere/secret.dbf").c_str(), dir.file("data/link_out.dbf").c_str()), 0);
  ASSERT_EQ(::symlink("VND_MAST.DBF", dir.file("data/link_in.dbf").c_str()), 0);

  std::string out;
  const std::string zip = dir.file("out.zip");
  ASSERT_EQ(run(testsupport::binDir() + "/pkzip -a " + zip + " '" + dir.file("data/*.dbf") + "'", &out), 0) << out;
  EXPECT_EQ(entryNames(zip), (std::set<std::string>{"VND_MAST.DBF", "link_in.dbf"}));
  EXPECT_NE(out.find("not a plain file name"), std::string::npos) << out;
  EXPECT_NE(out.find("a link out of"), std::string::npos) << out;
}

}  // namespace
