// damaged_table_test.cpp: data files whose header or field descriptors no
// xBase writer makes are refused at open (Corruption, -200, a message naming
// the file, the field and the fault), descriptors other tools do write are
// read, and where the records of a file end (engine/data_file.h) is measured
// the same way for a sound file, a stale count and bytes after the records.
// Each case flips a few bytes of a small table the test builds itself.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "engine/data_file.h"
#include "engine/engine.h"
#include "engine/table.h"
#include "support/temp_dir.h"

namespace {

using Bytes = std::vector<unsigned char>;

// Reads the whole file as raw bytes; a file that cannot be opened gives an empty vector, which the
// size check in SetUp would then catch.
Bytes readBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeBytes(const std::string& path, const Bytes& b) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  // Opening with trunc means a shorter image fully replaces a longer one left by an earlier case
  // under the same name.
  out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

// Stores v little-endian in two bytes, as the header keeps its lengths: put16(b, 10, 50) writes
// 0x32 then 0x00 at offsets 10 and 11 (the record length); offset 8 holds the header length.
void put16(Bytes& b, std::size_t at, unsigned v) {
  b[at] = static_cast<unsigned char>(v);
  b[at + 1] = static_cast<unsigned char>(v >> 8);
}

// Descriptor of field n (from 1).
std::size_t descriptor(int n) { return 32 + 32 * static_cast<std::size_t>(n - 1); }

// Fields of the table the cases start from: every type with a fixed width.
const std::vector<engine::FieldSpec> kFields = {
    {"CODE", 'C', 5, 0}, {"QTY", 'N', 6, 0},  {"PRICE", 'N', 8, 2}, {"DAY", 'D', 8, 0},  {"OK", 'L', 1, 0},
    {"CNT", 'I', 4, 0},  {"AMT", 'Y', 8, 0},  {"STAMP", 'T', 8, 0}, {"RATE", 'B', 8, 2}, {"NOTE", 'M', 4, 0}};

// Each test gets a new directory and a freshly written BASE table, so no case sees another's
// damage.
class DamagedTable : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Engine e;
    engine::Table* t = e.create(dir.file("BASE"), kFields);
    ASSERT_NE(t, nullptr) << e.lastErrorMessage();
    for (int i = 1; i <= 3; ++i) {
      ASSERT_TRUE(t->appendStart().ok());
      t->blank();
      ASSERT_TRUE(t->field("CODE")->assign("C" + std::to_string(i)).ok());
      ASSERT_TRUE(t->field("CNT")->assignLong(i * 100).ok());
      ASSERT_TRUE(t->field("AMT")->assignDouble(i * 1.5).ok());
      ASSERT_TRUE(t->field("RATE")->assignDouble(i / 4.0).ok());
      ASSERT_TRUE(t->append().ok());
    }
    // closeAll must return 0, and the bytes are read only after it, so base and memo hold what was
    // flushed to disk.
    ASSERT_EQ(e.closeAll(), 0);
    base = readBytes(dir.file("BASE.dbf"));
    memo = readBytes(dir.file("BASE.fpt"));
    // Pins the layout the damage offsets depend on: 32-byte header, 10 descriptors, a terminator
    // byte, a 263-byte backlink, then 3 records of 61 bytes (delete flag plus widths
    // 5+6+8+8+1+4+8+8+8+4 = 60) and one end mark, 800 bytes in all.
    ASSERT_EQ(base.size(), 32u + 32 * kFields.size() + 1 + 263 + 3 * 61 + 1);
  }

  // Writes `bytes` as NAME.dbf (with the memo file) and opens it.
  engine::Status open(const std::string& name, const Bytes& bytes) {
    // The unchanged memo file is written next to every damaged copy, so only the .dbf differs from
    // a sound table.
    writeBytes(dir.file(name + ".dbf"), bytes);
    writeBytes(dir.file(name + ".fpt"), memo);
    engine::Engine e;
    auto t = e.openTable(dir.file(name));
    // Folds the open result into a plain Status; the opened table is dropped with the engine on
    // return.
    return t.ok() ? engine::Status::success() : t.status();
  }

  testsupport::TempDir dir;
  Bytes base, memo;
};

TEST_F(DamagedTable, DescriptorsNoWriterMakesAreRefusedNamingTheFieldAndTheFault) {
  struct Case {
    const char* name;
    std::function<void(Bytes&)> damage;
    // Field offsets count the delete flag, so in the base table QTY starts at byte 6 (1 + CODE's
    // 5) and RATE at 49, ending at 57; that is why a displacement of 3 overlaps, 9 leaves a gap,
    // and a record length of 50 is too short.
    const char* expected;  // in the message, after "field N (NAME) has"
  } cases[] = {
      {"unknown type letter", [](Bytes& b) { b[descriptor(1) + 11] = 'X'; }, "field 1 (CODE) has unknown type letter 'X'"},
      {"lower-case type letter", [](Bytes& b) { b[descriptor(1) + 11] = 'c'; }, "field 1 (CODE) has unknown type letter 'c'"},
      {"type byte 0", [](Bytes& b) { b[descriptor(2) + 11] = 0; }, "field 2 (QTY) has unknown type byte 0"},
      {"I width 3", [](Bytes& b) { b[descriptor(6) + 16] = 3; }, "field 6 (CNT) has type I with width 3"},
      {"Y width 1", [](Bytes& b) { b[descriptor(7) + 16] = 1; }, "field 7 (AMT) has type Y with width 1"},
      {"T width 11", [](Bytes& b) { b[descriptor(8) + 16] = 11; }, "field 8 (STAMP) has type T with width 11"},
      {"B width 5", [](Bytes& b) { b[descriptor(9) + 16] = 5; }, "field 9 (RATE) has type B with width 5"},
      {"L width 8", [](Bytes& b) { b[descriptor(5) + 16] = 8; }, "field 5 (OK) has type L with width 8"},
      {"D width 6", [](Bytes& b) { b[descriptor(4) + 16] = 6; }, "field 4 (DAY) has type D with width 6"},
      {"179 decimals in N(6)", [](Bytes& b) { b[descriptor(2) + 17] = 179; }, "field 2 (QTY) has type N(6) with 179 decimals"},
      {"N(8,8)", [](Bytes& b) { b[descriptor(3) + 17] = 8; }, "field 3 (PRICE) has type N(8) with 8 decimals"},
      {"N width 21", [](Bytes& b) { b[descriptor(2) + 16] = 21; }, "field 2 (QTY) has type N with width 21"},
      {"C width 0", [](Bytes& b) { b[descriptor(1) + 16] = 0; }, "field 1 (CODE) has type C with width 0"},
      {"M width 7", [](Bytes& b) { b[descriptor(10) + 16] = 7; }, "field 10 (NOTE) has type M with width 7"},
      {"decimals in a date", [](Bytes& b) { b[descriptor(4) + 17] = 2; }, "field 4 (DAY) has type D with 2 decimals"},
      {"empty name", [](Bytes& b) { std::fill_n(b.begin() + descriptor(2), 11, 0); }, "field 2 () has no name"},
      {"control byte in a name", [](Bytes& b) { b[descriptor(3) + 1] = 0x01; },
       "field 3 (P\\x01ICE) has a character that no field name holds"},
      {"hyphen in a name", [](Bytes& b) { b[descriptor(3) + 1] = '-'; }, "field 3 (P-ICE) has a character that no"},
      {"blank inside a name", [](Bytes& b) { b[descriptor(3) + 1] = ' '; }, "field 3 (P ICE) has a character that no"},
      {"digit first", [](Bytes& b) { b[descriptor(2)] = '9'; }, "field 2 (9TY) has a name that does not start with a letter"},
      {"11 bytes without a NUL", [](Bytes& b) { std::fill_n(b.begin() + descriptor(1), 11, 'A'); },
       "field 1 (AAAAAAAAAAA) has a name of 11 bytes"},
      {"two fields of one name", [](Bytes& b) { std::copy_n("CODE\0", 5, b.begin() + descriptor(2)); },
       "field 2 (CODE) has the name of field 1"},
      {"same name in another case", [](Bytes& b) { std::copy_n("code\0", 5, b.begin() + descriptor(2)); },
       "field 2 (code) has the name of field 1"},
      {"overlapping displacement", [](Bytes& b) { b[descriptor(2) + 12] = 3; },
       "field 2 (QTY) starts at byte 3 of the record, but the fields before it end at byte 6 (they overlap)"},
      {"gap before a field", [](Bytes& b) { b[descriptor(2) + 12] = 9; }, "starts at byte 9 of the record, but the fields before it end at byte 6 (a gap)"},
      {"record length too short", [](Bytes& b) { put16(b, 10, 50); }, "field 9 (RATE) runs to byte 57, past the record length 50"},
      {"header length one more", [](Bytes& b) { put16(b, 8, 32 + 32 * 10 + 1 + 263 + 1); },
       "header length 617 does not fit its 10 fields (a Visual FoxPro table's is 616)"},
      {"header length 32 more", [](Bytes& b) { put16(b, 8, 32 + 32 * 10 + 1 + 263 + 32); }, "header length 648 does not fit"},
      {"header length without the backlink", [](Bytes& b) { put16(b, 8, 32 + 32 * 10 + 1); }, "header length 353 does not fit"},
  };
  // Numbering the cases gives each its own CASEn files, and the check on "CASEn.dbf: " then proves
  // the message names the file that was opened.
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case damages a fresh copy of base, so faults never pile up across cases.
    Bytes b = base;
    c.damage(b);
    const std::string name = "CASE" + std::to_string(++n);
    engine::Status st = open(name, b);
    ASSERT_FALSE(st.ok());
    EXPECT_EQ(st.code(), engine::StatusCode::Corruption);
    EXPECT_EQ(st.engineError(), engine::kErrData);
    EXPECT_NE(st.message().find(name + ".dbf: "), std::string::npos) << st.message();
    EXPECT_NE(st.message().find(c.expected), std::string::npos) << st.message();
    // The measure for maintenance refuses it the same way.
    auto extent = engine::measureDataFile(dir.file(name + ".dbf"));
    // measureDataFile reads the same descriptors, so it must fail with the same engine error
    // instead of measuring a file the open refuses.
    EXPECT_EQ(extent.status().engineError(), engine::kErrData);
  }
}

TEST_F(DamagedTable, DescriptorsOtherWritersMakeAreRead) {
  struct Case {
    const char* name;
    std::function<void(Bytes&)> change;
  } cases[] = {
      {"lower-case name", [](Bytes& b) { std::copy_n("qty", 3, b.begin() + descriptor(2)); }},
      {"name padded with blanks", [](Bytes& b) { std::copy_n("QTY    ", 7, b.begin() + descriptor(2)); }},
      {"name starting with _", [](Bytes& b) { std::copy_n("_QTY", 4, b.begin() + descriptor(2)); }},
      {"garbage after the name's NUL", [](Bytes& b) { b[descriptor(2) + 5] = 0xE9; }},
      {"displacements left 0", [](Bytes& b) {
         // Zeroes the four displacement bytes (offset 12) of all ten descriptors, so the reader
         // has to place fields by adding widths.
         for (int f = 1; f <= 10; ++f) std::fill_n(b.begin() + descriptor(f) + 12, 4, 0);
       }},
      {"N(6,5)", [](Bytes& b) { b[descriptor(2) + 17] = 5; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes b = base;
    c.change(b);
    // Every case overwrites the same OTHER files, which works because each open's engine is gone
    // before the next case.
    engine::Status st = open("OTHER", b);
    EXPECT_TRUE(st.ok()) << st.message();
  }
}

TEST_F(DamagedTable, OldDbaseTablesKeepTheirOwnWidthsForBinaryMemos) {
  // dBASE III: header without backlink, memo pointers of 10 digits; "B" is
  // a binary memo there (10 or 4), never a double.
  auto table = [](char type, int width) {
    // 32-byte header plus two descriptors plus the terminator, 97 bytes, with no 263-byte backlink
    // as dBASE III writes it.
    Bytes b(32 + 2 * 32 + 1, 0);
    b[0] = 0x83;
    // Byte 4 is the low byte of the record count: one record.
    b[4] = 1;
    put16(b, 8, static_cast<unsigned>(b.size()));
    // Record length is the delete flag, ID's 4 bytes and the BLOB width, e.g. 15 for width 10.
    put16(b, 10, static_cast<unsigned>(1 + 4 + width));
    std::copy_n("ID", 2, b.begin() + 32);
    b[32 + 11] = 'C';
    b[32 + 16] = 4;
    std::copy_n("BLOB", 4, b.begin() + 64);
    b[64 + 11] = static_cast<unsigned char>(type);
    b[64 + 16] = static_cast<unsigned char>(width);
    // The last header byte becomes the 0x0D terminator; the single record and the 0x1A end mark
    // follow.
    b[b.size() - 1] = 0x0D;
    b.push_back(' ');
    b.insert(b.end(), 4 + width, ' ');
    b.push_back(0x1A);
    return b;
  };
  // A single 512-byte memo block whose first byte is 1, the next free block of an empty .dbt.
  Bytes dbt(512, 0);
  dbt[0] = 1;
  for (int width : {10, 4}) {
    // The memo file is rewritten with each table, so both widths open against the same starting
    // state.
    writeBytes(dir.file("OLD.dbt"), dbt);
    writeBytes(dir.file("OLD.dbf"), table('B', width));
    engine::Engine e;
    auto t = e.openTable(dir.file("OLD"));
    ASSERT_TRUE(t.ok()) << width << ": " << t.status().message();
    EXPECT_TRUE((*t)->field("BLOB")->isMemo());
  }
  // OLD.dbt from the loop is still there, so only the width of 8 can cause the refusal.
  writeBytes(dir.file("OLD.dbf"), table('B', 8));
  engine::Engine e;
  auto t = e.openTable(dir.file("OLD"));
  ASSERT_FALSE(t.ok());
  EXPECT_EQ(t.status().engineError(), engine::kErrData);
  EXPECT_NE(t.status().message().find("field 2 (BLOB) has type B with width 8 (a binary memo: 10 or 4)"),
            std::string::npos)
      << t.status().message();
  // Types only Visual FoxPro writes are refused in old tables.
  writeBytes(dir.file("OLD.dbf"), table('W', 4));
  // A 'W' field is refused in a table whose version byte marks it as old.
  EXPECT_FALSE(e.openTable(dir.file("OLD")).ok());
}

TEST_F(DamagedTable, ACountBeyondTheFileStaysDistinguishableFromDamagedDescriptors) {
  Bytes b = base;
  // Count 9 with 3 records: the open must report the mismatch itself, not a descriptor fault, and
  // the measure must still succeed.
  b[4] = 9;  // nine records counted, three in the file
  engine::Status st = open("COUNT", b);
  ASSERT_FALSE(st.ok());
  EXPECT_EQ(st.code(), engine::StatusCode::Corruption);
  EXPECT_EQ(st.engineError(), engine::kErrData);
  EXPECT_NE(st.message().find("header says 9 records but the file holds 3"), std::string::npos) << st.message();
  auto extent = engine::measureDataFile(dir.file("COUNT.dbf"));
  ASSERT_TRUE(extent.ok()) << extent.status().message();
  EXPECT_EQ(extent->headerCount, 9u);
  EXPECT_EQ(extent->records, 3u);
  EXPECT_TRUE(extent->endMark);
  EXPECT_EQ(extent->trailingBytes, 0u);
}

TEST_F(DamagedTable, WhereTheRecordsEndIsMeasuredTheSameForEveryKindOfEnd) {
  // Header 616 = 32 + 320 + 1 + 263; record length 61, so records end at 616 + 3 * 61 = 799 and
  // the end mark sits at byte 799.
  const std::uint64_t header = 32 + 32 * 10 + 1 + 263, length = 61;
  struct Case {
    const char* name;
    std::function<void(Bytes&)> change;
    std::uint32_t headerCount;
    std::uint64_t records;
    bool endMark;
    std::uint64_t trailing;
  } cases[] = {
      {"sound", [](Bytes&) {}, 3, 3, true, 0},
      {"no end mark", [](Bytes& b) { b.pop_back(); }, 3, 3, false, 0},
      {"junk after the end mark", [](Bytes& b) { b.insert(b.end(), {'x', 'y', 'z'}); }, 3, 3, true, 3},
      {"junk longer than a record after the end mark", [](Bytes& b) { b.insert(b.end(), 100, ' '); }, 3, 3, true, 100},
      {"a partial record after the last", [](Bytes& b) { b.back() = ' '; b.insert(b.end(), 20, 'p'); }, 3, 3, false, 21},
      {"a record the count missed", [](Bytes& b) { b[4] = 2; }, 2, 3, true, 0},
      {"records the count missed, then junk", [](Bytes& b) { b[4] = 1; b.insert(b.end(), 7, 0); }, 1, 3, true, 7},
      {"the end mark right after the counted ones", [](Bytes& b) {
         // With the count at 2, the 0x1A at byte 616 + 122 = 738 ends the records early; bytes 739
         // to 799 (60 of record 3 and the old end mark) are the 61 trailing bytes.
         b[4] = 2;
         b[header + 2 * length] = 0x1A;  // record 3's flag byte
       }, 2, 2, true, 61},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes b = base;
    c.change(b);
    writeBytes(dir.file("END.dbf"), b);
    // The name is given in a different case than it was written in, so the test relies on
    // measureDataFile finding the file whatever the case of its name.
    auto e = engine::measureDataFile(dir.file("end.DBF"));
    ASSERT_TRUE(e.ok()) << e.status().message();
    EXPECT_EQ(e->headerCount, c.headerCount);
    EXPECT_EQ(e->records, c.records);
    EXPECT_EQ(e->endMark, c.endMark);
    EXPECT_EQ(e->trailingBytes, c.trailing);
    // recordsEnd depends on the records found, not the header count: with count 1 and three
    // records it is still 799.
    EXPECT_EQ(e->recordsEnd(), header + c.records * length);
    // The trailing bytes are counted from after the end mark when there is one: sound gives 800 +
    // 0, and without the mark 799 + 0.
    EXPECT_EQ(e->trailingOffset + e->trailingBytes, b.size());
    // The end mark does not affect sound(): "no end mark" has count 3, records 3 and no trailing
    // bytes, so it counts as sound.
    EXPECT_EQ(e->sound(), c.headerCount == c.records && c.trailing == 0);
  }
}

TEST_F(DamagedTable, TypedReadsAndAssignmentsStayInsideTheirWidthAndRange) {
  engine::Engine e;
  // open returns a raw pointer, null on failure, unlike openTable's result.
  engine::Table* t = e.open(dir.file("BASE"));
  ASSERT_NE(t, nullptr) << e.lastErrorMessage();
  // Record 2 was stored with CNT 200, AMT 2 * 1.5 and RATE 2 / 4.0.
  ASSERT_TRUE(t->go(2).ok());
  EXPECT_EQ(t->field("CNT")->asLong(), 200);
  EXPECT_DOUBLE_EQ(t->field("AMT")->asDouble(), 3.0);
  EXPECT_DOUBLE_EQ(t->field("RATE")->asDouble(), 0.5);
  // 1e12 does not fit the 4-byte integer field, so the assignment is refused.
  EXPECT_FALSE(t->field("CNT")->assignDouble(1e12).ok());
  EXPECT_FALSE(t->field("AMT")->assign("1e300").ok());
  // A refused assignment leaves the field's old value in place.
  EXPECT_EQ(t->field("CNT")->asLong(), 200);
  EXPECT_FALSE(t->field("DAY")->assignDouble(1e300).ok());
  // A double field takes 1e300, and reading it as a long clamps to the largest long long instead
  // of overflowing.
  ASSERT_TRUE(t->field("RATE")->assignDouble(1e300).ok());
  EXPECT_EQ(t->field("RATE")->asLong(), std::numeric_limits<long long>::max());
}

}  // namespace
