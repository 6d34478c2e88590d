// legacy_formats_test.cpp: data files written by older programs (dBASE III,
// FoxPro 2.x with FPT memos, dBASE III with DBT memos), built byte by byte
// here, and files exchanged with an independent reader/writer (python3-dbf).
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/table.h"
#include "support/temp_dir.h"

namespace {

using Bytes = std::vector<unsigned char>;

// Stores the low byte first, as the little-endian header counts need; 161 at offset 8 gives 0xA1
// then 0x00. Both bytes must already exist in b, since indexing does not grow the vector.
void put16(Bytes& b, std::size_t at, unsigned v) {
  b[at] = static_cast<unsigned char>(v);
  b[at + 1] = static_cast<unsigned char>(v >> 8);
}
// Four bytes, low byte first; a record count of 2 becomes 02 00 00 00.
void put32(Bytes& b, std::size_t at, unsigned v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<unsigned char>(v >> (8 * i));
}

// Width and decimals are written as single bytes, so they must fit in 0 to 255.
struct LegacyField {
  const char* name;
  char type;
  int width;
  int decimals;
};

// A dBASE III style header (no backlink, field offsets left 0 as dBASE wrote them).
Bytes legacyTable(unsigned char version, const std::vector<LegacyField>& fields, const std::vector<std::string>& records) {
  // The header is 32 bytes, plus a 32-byte descriptor per field, plus the 0x0D terminator; the
  // four fields of OLD3 give 32 + 128 + 1 = 161.
  const std::size_t headerLength = 32 + 32 * fields.size() + 1;
  // One leading byte holds the deletion flag; OLD3 gives 1 + 4 + 5 + 8 + 1 = 19, the length of
  // each record string passed in.
  std::size_t recordLength = 1;
  for (const auto& f : fields) recordLength += static_cast<std::size_t>(f.width);
  Bytes b(headerLength, 0);
  b[0] = version;
  b[1] = 95;  // dBASE wrote year - 1900
  b[2] = 7;
  b[3] = 14;
  put32(b, 4, static_cast<unsigned>(records.size()));
  put16(b, 8, static_cast<unsigned>(headerLength));
  put16(b, 10, static_cast<unsigned>(recordLength));
  for (std::size_t i = 0; i < fields.size(); ++i) {
    std::size_t d = 32 + 32 * i;
    std::string name = fields[i].name;
    // The zero-filled buffer ends the name, so a name must stay within 10 characters to keep a
    // zero before the type byte at offset 11.
    std::copy(name.begin(), name.end(), b.begin() + static_cast<long>(d));
    b[d + 11] = static_cast<unsigned char>(fields[i].type);
    // Offsets 12 to 15, the field's data address, stay zero.
    b[d + 16] = static_cast<unsigned char>(fields[i].width);
    b[d + 17] = static_cast<unsigned char>(fields[i].decimals);
  }
  b[headerLength - 1] = 0x0D;
  for (const auto& r : records) {
    // EXPECT rather than ASSERT, since gtest's ASSERT macros need a void function; a record of the
    // wrong size is still appended and shifts every later one.
    EXPECT_EQ(r.size(), recordLength);
    b.insert(b.end(), r.begin(), r.end());
  }
  // 0x1A marks the end of the file after the last record.
  b.push_back(0x1A);
  return b;
}

void writeFile(const std::string& path, const Bytes& b) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

TEST(LegacyFormats, ReadsDbase3AndFoxPro2Tables) {
  // Each record string starts with its deletion flag, ' ' for live and '*' for deleted, so " A001
  // 12.519950714T" is a live record with CODE "A001", QTY " 12.5", DAY's eight digits and OK "T".
  testsupport::TempDir dir;
  // dBASE III, no memo.
  writeFile(dir.file("OLD3.DBF"), legacyTable(0x03, {{"CODE", 'C', 4, 0}, {"QTY", 'N', 5, 1}, {"DAY", 'D', 8, 0},
                                                    {"OK", 'L', 1, 0}},
                                              {" A001 12.519950714T", "*B002 -3.0        F"}));
  // FoxPro 2.x with an FPT memo: 10-digit block numbers in the record.
  writeFile(dir.file("FOX2.DBF"), legacyTable(0xF5, {{"ID", 'C', 2, 0}, {"NOTE", 'M', 10, 0}},
                                              {" 01         8", " 02          "}));
  // A 512-byte header and then one 64-byte block; 512 / 64 = 8, so this is block 8, the number in
  // FOX2 record 1. Record 2's blank number means it has no memo.
  Bytes fpt(512 + 64, 0);
  fpt[3] = 9;      // next free block (BE)
  fpt[7] = 64;     // block size 64 (BE)
  // A block starts with a 4-byte big-endian type and a 4-byte big-endian length; the text begins
  // at offset 8.
  fpt[512 + 3] = 1;  // text block
  fpt[512 + 7] = 5;  // 5 bytes
  const std::string hello = "hello";
  std::copy(hello.begin(), hello.end(), fpt.begin() + 512 + 8);
  writeFile(dir.file("FOX2.FPT"), fpt);
  // dBASE III with a DBT memo: text ended by 0x1A 0x1A in 512-byte blocks.
  writeFile(dir.file("DB3M.DBF"), legacyTable(0x83, {{"NOTE", 'M', 10, 0}}, {"          1"}));
  // Two 512-byte blocks: block 0 holds the next free block number (2) at byte 0, and the text sits
  // in block 1, the "1" in DB3M's record.
  Bytes dbt(1024, 0);
  dbt[0] = 2;
  const std::string text = "old memo";
  std::copy(text.begin(), text.end(), dbt.begin() + 512);
  dbt[512 + text.size()] = 0x1A;
  dbt[512 + text.size() + 1] = 0x1A;
  writeFile(dir.file("DB3M.DBT"), dbt);

  engine::Engine eng;
  // Neither the extension nor the letter case is given.
  engine::Table* t = eng.open(dir.file("old3"));  // the letter case of the file name does not matter
  ASSERT_NE(t, nullptr) << eng.lastErrorMessage();
  EXPECT_EQ(t->version(), 0x03);
  EXPECT_EQ(t->recordCount(), 2u);
  EXPECT_EQ(t->field("CODE")->str(), "A001");
  EXPECT_DOUBLE_EQ(t->field("QTY")->asDouble(), 12.5);
  EXPECT_EQ(t->field("DAY")->str(), "19950714");
  EXPECT_TRUE(t->field("OK")->asBool());
  EXPECT_FALSE(t->deleted());
  ASSERT_TRUE(t->go(2).ok());
  EXPECT_TRUE(t->deleted());
  // A record marked deleted still reads its fields.
  EXPECT_DOUBLE_EQ(t->field("QTY")->asDouble(), -3.0);
  // Changing an old table keeps its format.
  ASSERT_TRUE(t->field("CODE")->assign("B003").ok());
  // Flushing writes the changed record to disk before the later reopen checks it.
  ASSERT_TRUE(t->flush().ok());

  engine::Table* fox = eng.open(dir.file("FOX2.DBF"));
  ASSERT_NE(fox, nullptr) << eng.lastErrorMessage();
  EXPECT_EQ(fox->field("NOTE")->memo().value(), "hello");
  ASSERT_TRUE(fox->go(2).ok());
  EXPECT_EQ(fox->field("NOTE")->memo().value(), "");
  // Record 2 had no block, so this memo must go into a new block; after reopening, record 2 reads
  // it and record 1 still reads block 8.
  ASSERT_TRUE(fox->field("NOTE")->assignMemo("written later").ok());
  ASSERT_TRUE(fox->flush().ok());

  engine::Table* db3 = eng.open(dir.file("DB3M.DBF"));
  ASSERT_NE(db3, nullptr) << eng.lastErrorMessage();
  EXPECT_EQ(db3->field("NOTE")->memo().value(), "old memo");
  // Zero from closeAll is taken as every table closing without error.
  ASSERT_EQ(eng.closeAll(), 0);

  t = eng.open(dir.file("OLD3.DBF"));
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->version(), 0x03);
  ASSERT_TRUE(t->go(2).ok());
  EXPECT_EQ(t->field("CODE")->str(), "B003");
  EXPECT_TRUE(t->deleted());
  fox = eng.open(dir.file("FOX2.DBF"));
  ASSERT_TRUE(fox->go(2).ok());
  EXPECT_EQ(fox->field("NOTE")->memo().value(), "written later");
  ASSERT_TRUE(fox->go(1).ok());
  EXPECT_EQ(fox->field("NOTE")->memo().value(), "hello");
}

// python3-dbf is an independent reader and writer of the same files.
bool havePythonDbf() { return std::system("/usr/bin/python3 -c 'import dbf' >/dev/null 2>&1") == 0; }

// Round trip in both directions: the engine writes a table that python3-dbf prints line by line,
// then python3-dbf writes a dBASE III table that the engine reads.
TEST(LegacyFormats, FilesExchangeWithAnIndependentReaderAndWriter) {
  if (!havePythonDbf()) GTEST_SKIP() << "python3-dbf is not installed";
  testsupport::TempDir dir;
  {
    engine::Engine eng;
    engine::Table* t = eng.create(dir.file("OURS"), {{"NAME", 'C', 10, 0}, {"QTY", 'N', 6, 0}, {"PRICE", 'N', 8, 2},
                                                     {"DAY", 'D', 8, 0}, {"OK", 'L', 1, 0}, {"NOTE", 'M', 0, 0}},
                                  {{"NAME", "NAME", "", false, false}});
    ASSERT_NE(t, nullptr) << eng.lastErrorMessage();
    // Record i gets NAME "item" followed by i, QTY i * 10 and PRICE i * 1.25; OK is "T" for odd i.
    for (int i = 1; i <= 3; ++i) {
      ASSERT_TRUE(t->appendStart().ok());
      t->blank();
      ASSERT_TRUE(t->field("NAME")->assign("item" + std::to_string(i)).ok());
      ASSERT_TRUE(t->field("QTY")->assignLong(i * 10).ok());
      ASSERT_TRUE(t->field("PRICE")->assignDouble(i * 1.25).ok());
      ASSERT_TRUE(t->field("DAY")->assign("2024011" + std::to_string(i)).ok());
      ASSERT_TRUE(t->field("OK")->assign(i % 2 ? "T" : "F").ok());
      ASSERT_TRUE(t->field("NOTE")->assignMemo("memo " + std::to_string(i)).ok());
      ASSERT_TRUE(t->append().ok());
    }
    // Record 2 is marked deleted, so only the second line python3-dbf prints ends in True.
    ASSERT_TRUE(t->go(2).ok());
    t->markDeleted();
    ASSERT_EQ(eng.closeAll(), 0);
  }
  // The script prints the table in argv[1] to argv[2], then creates argv[3] with three fields and
  // two records.
  const std::string script = dir.file("read.py");
  {
    std::ofstream py(script);
    py << "import dbf, sys\n"
          "t = dbf.Table(sys.argv[1]); t.open(dbf.READ_ONLY)\n"
          "out = open(sys.argv[2], 'w')\n"
          "for r in t:\n"
          "    out.write('%s|%s|%s|%s|%s|%s|%s\\n' % (r.name.strip(), r.qty, r.price, r.day, r.ok, r.note.strip(),"
          " dbf.is_deleted(r)))\n"
          "t.close()\n"
          "w = dbf.Table(sys.argv[3], 'CODE C(6); AMOUNT N(7,1); WHEN D', codepage='cp950', dbf_type='db3')\n"
          "w.open(dbf.READ_WRITE)\n"
          "import datetime\n"
          "w.append(('P001', 12.5, datetime.date(2023, 12, 31)))\n"
          "w.append(('P002', -3.0, None))\n"
          "w.close()\n";
  }
  // Python's stderr goes to py.err, so a failing run shows its message in the assertion.
  const std::string cmd = "/usr/bin/python3 " + script + " " + dir.file("OURS.dbf") + " " + dir.file("read.txt") + " " +
                          dir.file("THEIRS.dbf") + " 2>" + dir.file("py.err");
  ASSERT_EQ(std::system(cmd.c_str()), 0) << std::ifstream(dir.file("py.err")).rdbuf();
  std::ifstream in(dir.file("read.txt"));
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "item1|10|1.25|2024-01-11|True|memo 1|False");
  // python3-dbf prints 2.5 without a trailing zero and dates with dashes, so these lines are not
  // the raw field text.
  EXPECT_EQ(lines[1], "item2|20|2.5|2024-01-12|False|memo 2|True");
  EXPECT_EQ(lines[2], "item3|30|3.75|2024-01-13|True|memo 3|False");

  engine::Engine eng;
  engine::Table* theirs = eng.open(dir.file("THEIRS.dbf"));
  ASSERT_NE(theirs, nullptr) << eng.lastErrorMessage();
  EXPECT_EQ(theirs->recordCount(), 2u);
  // CODE is 6 wide, so "P001" comes back padded with two blanks.
  EXPECT_EQ(theirs->field("CODE")->str(), "P001  ");
  EXPECT_DOUBLE_EQ(theirs->field("AMOUNT")->asDouble(), 12.5);
  EXPECT_EQ(theirs->field("WHEN")->str(), "20231231");
  ASSERT_TRUE(theirs->go(2).ok());
  EXPECT_DOUBLE_EQ(theirs->field("AMOUNT")->asDouble(), -3.0);
  // The None date is stored as eight blanks.
  EXPECT_EQ(theirs->field("WHEN")->str(), "        ");
}

}  // namespace
