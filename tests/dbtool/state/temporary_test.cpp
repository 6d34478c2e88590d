// temporary_test.cpp: temporary names claimed on the disk, temporary files,
// tables and indexes removed by their maker, and file copies.
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>

#include "dbtool/file_copy.h"
#include "dbtool/library_fixture.h"
#include "dbtool/temporary_names.h"

namespace {

using dbtooltest::LibraryTest;
namespace fs = std::filesystem;

// True only for a non-empty string of decimal digits.
bool allDigits(const std::string& s) { return !s.empty() && s.find_first_not_of("0123456789") == std::string::npos; }

// Names directly inside dir. A set sorts them, so two listings are equal only when they hold the
// same names.
std::set<std::string> filesIn(const std::string& dir) {
  std::set<std::string> out;
  for (const auto& e : fs::directory_iterator(dir)) out.insert(e.path().filename().string());
  return out;
}

// From the cases: k is how many leading characters are kept as prefix, up to the buffer's length
// ("AB" with k 5 keeps "AB"). A negative k gives "##" and 0 gives none. Digits fill the rest up to
// 8 characters, and a file of that name is created.
TEST_F(LibraryTest, MkTempDrawsAnEightCharacterNameAndClaimsIt) {
  const struct {
    const char* buffer;
    int k;
    const char* prefix;
  } cases[] = {{"TMPX", 3, "TMP"}, {"", -1, "##"}, {"", 0, ""}, {"AB", 5, "AB"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.k);
    // Nine bytes: eight name characters and the terminator.
    char buffer[9] = {};
    std::snprintf(buffer, sizeof buffer, "%s", c.buffer);
    ASSERT_EQ(mk_temp(buffer, c.k), buffer);
    const std::string name = buffer;
    EXPECT_EQ(name.size(), 8u);
    EXPECT_EQ(name.rfind(c.prefix, 0), 0u);
    EXPECT_TRUE(allDigits(name.substr(std::strlen(c.prefix))));
    EXPECT_TRUE(fs::exists(dir.file(name))) << "the name is claimed on the disk";
  }
}

// The existing file differs in case and has an extension, yet still blocks the only name an
// 8-character prefix allows.
TEST_F(LibraryTest, MkTempGivesUpWhenEveryDrawIsTaken) {
  // With an 8-character prefix there is one name to draw.
  std::ofstream(dir.file("abcdefgh.DBF")) << "x";
  char buffer[9] = "ABCDEFGH";
  EXPECT_EQ(mk_temp(buffer, 8), nullptr) << "a file of that name with an extension counts";
  fs::remove(dir.file("abcdefgh.DBF"));
  // Once that file is gone the draw succeeds and creates the name on disk, so the next draw finds
  // it taken.
  ASSERT_EQ(mk_temp(buffer, 8), buffer);
  EXPECT_EQ(mk_temp(buffer, 8), nullptr) << "a claimed name is never handed out twice";
}

// addTag before any table reports a fault. Once the maker has its Code4, tmpfile() opens a "##"
// file in tmpfile_dir, tmpfile(fields) creates a "##" table, and addTag builds an index on that
// table. Destroying the maker must remove every file and close every table.
TEST_F(LibraryTest, TmpMakRemovesEverythingItMade) {
  const std::string tmp = dir.file("tmp");
  fs::create_directory(tmp);
  // tmpfile_dir is a global setting, so it is set here and blanked again at the end.
  std::snprintf(tmpfile_dir, sizeof tmpfile_dir, "%s", tmp.c_str());
  const auto before = filesIn(dir.path());
  {
    TmpMak maker;
    EXPECT_EQ(maker.addTag(nullptr), nullptr);
    EXPECT_TRUE(reportedFault("has_tmp !=1", "..\\P0tmpmk", 136));
    maker.assignCB(&code);
    std::FILE* f = maker.tmpfile();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(std::fputs("scratch", f), 1);
    ASSERT_EQ(filesIn(tmp).size(), 1u);
    EXPECT_EQ(filesIn(tmp).begin()->rfind("##", 0), 0u);

    // Both lists end with an entry whose name is null.
    const FIELD4INFO fields[] = {{"K", 'C', 4, 0, 0}, {"M", 'M', 4, 0, 0}, {nullptr, 0, 0, 0, 0}};
    DATA4St* t = maker.tmpfile(fields);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->alias().rfind("##", 0), 0u);
    const TAG4INFO tags[] = {{"K", "K", nullptr, 0, 0}, {nullptr, nullptr, nullptr, 0, 0}};
    INDEX4St* index = maker.addTag(tags);
    ASSERT_NE(index, nullptr);
    EXPECT_EQ(&index->table(), t);
    EXPECT_GT(filesIn(dir.path()).size(), before.size());
  }
  EXPECT_EQ(filesIn(dir.path()), before);
  EXPECT_TRUE(filesIn(tmp).empty());
  EXPECT_TRUE(code.engine().openTables().empty());
  std::snprintf(tmpfile_dir, sizeof tmpfile_dir, "%s", "  ");
}

// The cases fit a fifth of the size, at least 2 and at most 4096: 20479 / 5 = 4095, 20480 / 5 =
// 4096, and 1 / 5 = 0 rises to 2.
TEST(CopyBlocks, BlockSizeFollowsTheFileSize) {
  const struct {
    std::uint64_t size;
    std::size_t block;
  } cases[] = {{0, 2}, {1, 2}, {10, 2}, {14, 2}, {15, 3}, {20479, 4095}, {20480, 4096}, {1000000, 4096}};
  for (const auto& c : cases) EXPECT_EQ(dbtool::copyBlockSize(c.size), c.block) << c.size;
}

TEST_F(LibraryTest, Copy2CopiesEveryByteAndRefusesItself) {
  // Sizes include zero and values around the 4096-byte block cap.
  for (std::size_t size : {0u, 1u, 10u, 20479u, 20480u, 50001u}) {
    SCOPED_TRACE(size);
    std::string bytes(size, '\0');
    // Bytes follow i * 7 + 3, so a block written to the wrong place changes the result.
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 7 + 3);
    std::ofstream(dir.file("src.bin"), std::ios::binary) << bytes;
    // The destination starts 100 bytes longer than the source, so an equal result also shows the
    // target is cut to the source's length.
    std::ofstream(dir.file("dst.bin"), std::ios::binary) << std::string(size + 100, 'z');
    ASSERT_EQ(copy2("src.bin", "dst.bin"), 0);
    std::ifstream in(dir.file("dst.bin"), std::ios::binary);
    const std::string copied((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(copied, bytes);
  }
  EXPECT_EQ(copy2("missing.bin", "dst.bin"), 1);
  // Two spellings of one file are refused with 1 and no message, and the source keeps its size.
  // The exact same name also reports a fault.
  EXPECT_EQ(copy2("./src.bin", "src.bin"), 1) << "two names of one file";
  EXPECT_EQ(fs::file_size(dir.file("src.bin")), 50001u);
  EXPECT_TRUE(box.shown().empty());
  EXPECT_EQ(copy2("src.bin", "src.bin"), 1);
  EXPECT_TRUE(reportedFault("strcmp(src_file,tar_file)==0", "..\\P0copy2", 291));
}

}  // namespace
