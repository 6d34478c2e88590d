// open_select_test.cpp: opening tables shared (with the header record-count
// repair), selecting them by alias and position, and choosing the order.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>

#include "dbtool/library_fixture.h"

namespace {

using dbtooltest::LibraryTest;

// Reads the 4 bytes at offset 4, least significant first: bytes 12, 0, 0, 0 give 12. The last byte
// is widened before the 24-bit shift so a value of 128 or more does not overflow int.
std::uint32_t headerCount(const std::string& path) {
  std::uint8_t b[4] = {};
  const int fd = ::open(path.c_str(), O_RDONLY);
  EXPECT_EQ(::pread(fd, b, 4, 4), 4);
  ::close(fd);
  return b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<std::uint32_t>(b[3]) << 24);
}

// Writes the count back in the same least-significant-first order at offset 4.
void writeHeaderCount(const std::string& path, std::uint32_t count) {
  const std::uint8_t b[4] = {static_cast<std::uint8_t>(count), static_cast<std::uint8_t>(count >> 8),
                             static_cast<std::uint8_t>(count >> 16), static_cast<std::uint8_t>(count >> 24)};
  const int fd = ::open(path.c_str(), O_WRONLY);
  EXPECT_EQ(::pwrite(fd, b, 4, 4), 4);
  ::close(fd);
}

// checkResult is what checkDbfHeader returns, countAfter is the header count after net_use1, and
// openResult is net_use1's return value.
struct RepairCase {
  const char* name;
  std::uint32_t headerSays;
  int cutBytes;  // bytes cut from the end of the file (a partial last record)
  bool readOnly;
  short checkResult;
  std::uint32_t countAfter;
  int openResult;
};

// A table of 12 records: header length + 12 x record length + end-of-file byte.
TEST_F(LibraryTest, NetUseRepairsTheHeaderRecordCountUnlessReadOnly) {
  // A header of 10 over 12 full records is rewritten to 12; when read-only, check returns 1, the
  // header stays 10 and the open still succeeds. Cutting 5 bytes leaves 11 full records, so the
  // count becomes 11; read-only then refuses the open with -1.
  const RepairCase cases[] = {
      {"count below the records", 10, 0, false, 0, 12, 0},
      {"read-only leaves it", 10, 0, true, 1, 10, 0},
      {"consistent", 12, 0, false, 0, 12, 0},
      {"partial last record", 12, 5, false, 0, 11, 0},
      {"partial last record, read-only", 12, 5, true, 1, 12, -1},
  };
  for (const RepairCase& c : cases) {
    SCOPED_TRACE(c.name);
    dbtooltest::makeKeyTable("HDR", {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L"});
    const std::string path = dir.file("HDR.dbf");
    writeHeaderCount(path, c.headerSays);
    if (c.cutBytes > 0) std::filesystem::resize_file(path, std::filesystem::file_size(path) - c.cutBytes);
    code.setReadOnly(c.readOnly ? 1 : 0);

    EXPECT_EQ(checkDbfHeader(code, path.c_str()), c.checkResult);
    // checkDbfHeader may already have rewritten the count, so the test value is put back first.
    writeHeaderCount(path, c.headerSays);  // net_use1 checks again on its own
    DATA4St* t = nullptr;
    TAG4St* tag = nullptr;
    EXPECT_EQ(net_use1(&code, &t, &tag, "HDR", ".\\chk_hdr", 12), c.openResult);
    EXPECT_EQ(headerCount(path), c.countAfter);
    if (c.openResult == 0) {
      ASSERT_NE(t, nullptr);
      EXPECT_EQ(t->recordCount(), c.countAfter);
    } else {
      EXPECT_EQ(t, nullptr) << "outputs stay untouched";
    }
    (void)code.closeAll();
    code.setReadOnly(0);
    std::filesystem::remove(path);
  }
}

TEST_F(LibraryTest, NetUseNamesTheCallAndRestoresTheEngineSettings) {
  dbtooltest::makeKeyTable("SYS_MAST", {"A"});
  dbtooltest::makeKeyTable("X", {"B"});
  std::filesystem::rename(dir.file("X.dbf"), dir.file("X.DBF"));
  code.setLockAttempts(7);
  code.setErrOpen(0);
  DATA4St* t = nullptr;
  // Preset to non-null so the test can see that a tag-less open writes nullptr.
  TAG4St* tag = reinterpret_cast<TAG4St*>(&t);  // any non-null value: a tag-less open stores none
  ASSERT_EQ(net_use1(&code, &t, &tag, "SYS_MAST", ".\\MOR_VAT", 96), 0);
  EXPECT_EQ(t->alias(), "SYS_MAST");
  EXPECT_EQ(tag, nullptr);
  EXPECT_EQ(dbtooltest::keyOf(t), "A");
  EXPECT_STREQ(cur_file, ".\\MOR_VAT");
  EXPECT_EQ(cur_line, 96u);
  EXPECT_STREQ(debug_info, " ");
  // lockAttempts keeps its 7, while errOpen, set to 0 before the call, is 1 afterwards.
  EXPECT_EQ(code.lockAttempts(), 7);
  EXPECT_EQ(code.errOpen(), 1);

  ASSERT_EQ(net_use1(&code, &t, &tag, "X.DBF", ".\\MOR_VAT", 97), 0);
  EXPECT_EQ(dbtooltest::keyOf(t), "B");

  DATA4St* before = t;
  // A missing table returns -1 with t unchanged.
  EXPECT_EQ(net_use1(&code, &t, &tag, "MISSING", ".\\MOR_VAT", 98), -1);
  EXPECT_EQ(t, before);
  EXPECT_TRUE(box.shown().empty()) << "a failed open shows nothing";

  // Preset to non-null. The failed exclusive open of a table already open shared sets it to
  // nullptr.
  DATA4St* excl = reinterpret_cast<DATA4St*>(&t);
  EXPECT_EQ(d0use_excl(&code, &excl, "SYS_MAST"), -1) << "already open shared here";
  EXPECT_EQ(excl, nullptr);
}

TEST_F(LibraryTest, SelectByAliasAndPosition) {
  for (const char* n : {"VND_MAST", "DRV_MAST", "PRD_MAST"}) dbtooltest::makeKeyTable(n, {"A"}, {{"K", "K", "", false, false}});
  DATA4St* t = nullptr;
  TAG4St* tag = nullptr;
  // With no table open, selecting position 2 changes nothing and shows nothing.
  select1(&code, &t, &tag, 2, ".\\x", 1);
  EXPECT_EQ(t, nullptr) << "no table open: nothing changes";
  EXPECT_EQ(box.shown().size(), 0u);

  for (const char* n : {"VND_MAST", "DRV_MAST", "PRD_MAST"}) ASSERT_EQ(net_use1(&code, &t, &tag, n, ".\\x", 2), 0);
  ASSERT_TRUE(code.data("DRV_MAST")->openIndex("DRV_MAST").ok());
  // Three tables plus DRV_MAST's index give 4.
  EXPECT_EQ(cal_open2(&code), 4) << "three tables and one index";

  select1(&code, &t, &tag, "vnd_mast", ".\\x", 3);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->alias(), "VND_MAST");
  // get_are1 gives the 1-based position of an alias, in any letter case, or -1 for an alias not
  // open.
  EXPECT_EQ(get_are1(&code, "vnd_mast"), 1);
  EXPECT_EQ(get_are1(&code, "PRD_MAST"), 3);
  EXPECT_EQ(get_are1(&code, "SAL_MAST"), -1);

  // Position 2 is DRV_MAST. Its index is open, so its default tag K comes with it.
  select1(&code, &t, &tag, 2, ".\\x", 4);
  EXPECT_EQ(t->alias(), "DRV_MAST");
  ASSERT_NE(tag, nullptr) << "its default tag";
  EXPECT_EQ(tag->name(), "K");

  // Position 4 is past the three open tables: both outputs become nullptr and a fault is reported.
  select1(&code, &t, &tag, 4, ".\\x", 5);
  EXPECT_EQ(t, nullptr);
  EXPECT_EQ(tag, nullptr);
  EXPECT_TRUE(reportedFault("l!=k", "..\\p0order", 106));
}

TEST_F(LibraryTest, OrderByNumberAndName) {
  dbtooltest::makeKeyTable("ORD", {"B", "A"},
                           {{"BYKEY", "K", "", false, false}, {"BYNUM", "STR(N,5)", "", false, false},
                            {"BYKEYD", "K", "", false, true}});
  dbtooltest::makeKeyTable("PLAIN", {"A"});
  DATA4St* t = nullptr;
  TAG4St* tag = nullptr;
  ASSERT_EQ(net_use1(&code, &t, &tag, "PLAIN", ".\\x", 1), 0);
  // A table without tags gets nullptr and no message.
  EXPECT_EQ(order1(t, 1), nullptr) << "a table without tags keeps record order";
  EXPECT_TRUE(box.shown().empty());

  ASSERT_EQ(net_use1(&code, &t, &tag, "ORD", ".\\x", 2), 0);
  ASSERT_TRUE(t->openIndex("ORD").ok());
  // Numbers are 1-based, so 2 is BYNUM and it becomes the selected order. 0 clears the order.
  TAG4St* second = order1(t, 2);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->name(), "BYNUM");
  EXPECT_EQ(t->selected(), second);
  EXPECT_EQ(order1(t, 0), nullptr);
  EXPECT_EQ(t->selected(), nullptr);

  // Names match in any letter case.
  TAG4St* byName = order1(t, "bykeyd");
  ASSERT_NE(byName, nullptr);
  EXPECT_EQ(byName->name(), "BYKEYD");

  // Number 4 is past the three tags: a fault is reported and the earlier order stays selected.
  EXPECT_EQ(order1(t, 4), nullptr);
  EXPECT_TRUE(reportedFault("beg_tag==NULL", "..\\p0order", 49));
  EXPECT_EQ(t->selected(), byName) << "the order stays as it was";

  // Clears the earlier fault so the check below sees only the name lookup's fault.
  dbtool::resetFaultCount();
  EXPECT_EQ(order1(t, "NOPE"), nullptr);
  EXPECT_TRUE(reportedFault("tag == NULL", "..\\p0order", 71));
}

}  // namespace
