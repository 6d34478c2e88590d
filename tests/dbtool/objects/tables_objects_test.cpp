// tables_objects_test.cpp: the object layer over real tables: fields with
// their typed and memo assignments and null flags, create/open with
// definition lists, tags, expressions, relations, files, the sorter and the
// memory pool, and the features this engine does not have.
#include <algorithm>
#include <cstring>

#include "dbtool/library_fixture.h"
#include "engine/date.h"

namespace {

using dbtooltest::LibraryTest;
using dbtooltest::trimmed;

// The list ends with an all-null entry. OPT is the only field with 1 in the last member, and it is
// the field the test later sets null. STAMP is an 8-byte 'T' field.
const FIELD4INFO kFields[] = {{"NAME", 'C', 6, 0, 0}, {"QTY", 'N', 5, 0, 0}, {"CNT", 'I', 4, 0, 0},
                              {"NOTE", 'M', 4, 0, 0}, {"OPT", 'C', 3, 0, 1}, {"STAMP", 'T', 8, 0, 0},
                              {nullptr, 0, 0, 0, 0}};
// QTYD orders by the five-character text of QTY and is created descending.
const TAG4INFO kTags[] = {{"NAME", "NAME", nullptr, 0, 0}, {"QTYD", "STR(QTY,5)", nullptr, 0, r4descending},
                          {nullptr, nullptr, nullptr, 0, 0}};

TEST_F(LibraryTest, FieldsAssignByTypeAndKeepNullFlags) {
  Data4 data;
  ASSERT_EQ(data.create(code, "OBJ", kFields), 0);
  ASSERT_EQ(data.appendStart(), 0);
  data.blank();
  // Fields bind by name regardless of case, as with qty, or by 1-based position, where 3 is CNT.
  Field4 name(data, "NAME"), qty(data, "qty"), cnt(data, 3), opt(data, "OPT"), stamp(data, "STAMP");
  Field4memo note(data, "NOTE");
  // An unknown name leaves the field unbound, and its assign returns kErrFieldName.
  Field4 missing(data, "NOSUCH");
  EXPECT_FALSE(missing.isValid());
  EXPECT_EQ(missing.assign("x"), engine::kErrFieldName) << "an unbound field ignores assignments";

  // NAME is 6 wide: 8 characters are cut to ABCDEF with -1, while 2 characters are blank-padded.
  EXPECT_EQ(name.assign("ABCDEFGH", 8), -1) << "narrower than the text";
  EXPECT_EQ(name.text(), "ABCDEF");
  EXPECT_EQ(name.assign("AB", 2), 0);
  EXPECT_EQ(name.text(), "AB    ");
  qty.assignLong(123);
  EXPECT_EQ(qty.text(), "  123");
  cnt.assignLong(70000);
  EXPECT_EQ(cnt.getLong(), 70000) << "a 4-byte integer taken directly";
  // The width argument of 4 gives way to the field's own width of 6, zero-filled.
  name.assignLong(42, 4, 1);
  EXPECT_EQ(name.text(), "000042") << "a character field takes the text form in its own width";
  EXPECT_EQ(note.assign(std::string(300, 'm').c_str(), 300), 0) << "memo fields take any length";
  EXPECT_EQ(stamp.assignDateTime("20240131 13:45:10"), 0);

  EXPECT_EQ(opt.isNull(), 0);
  opt.assignNull();
  EXPECT_EQ(opt.isNull(), 1);
  opt.assign("yes");
  EXPECT_EQ(opt.isNull(), 0) << "an assignment clears the null flag";
  opt.assignNull();
  ASSERT_EQ(data.append(), 0);

  ASSERT_EQ(data.top(), 0);
  EXPECT_EQ(qty.getLong(), 123);
  EXPECT_EQ(note.len(), 300u);
  EXPECT_EQ(opt.isNull(), 1);
  // The raw 8 bytes hold the day number in the first four and milliseconds since midnight in the
  // last four. 13:45:10 is 49510 s, which gives 49510000.
  std::int32_t day = 0, ms = 0;
  std::memcpy(&day, stamp.ptr(), 4);
  std::memcpy(&ms, stamp.ptr() + 4, 4);
  EXPECT_EQ(day, engine::date::dayNumber("20240131"));
  EXPECT_EQ(ms, (13 * 3600 + 45 * 60 + 10) * 1000);

  // The two pieces join to abcdef and replace the 300-byte memo. The record is then written and
  // refreshed, so the memo is read back from the table.
  note.writeStart(10);
  note.write("abc", 3);
  note.write("def", 3);
  ASSERT_EQ(note.writeFinish(), 0);
  ASSERT_EQ(data.write(), 0);
  ASSERT_EQ(data.refresh(), 0);
  EXPECT_EQ(std::string(note.ptr(), note.len()), "abcdef");
  Field4info info(data);
  EXPECT_EQ(info.numFields(), 6) << "the hidden null-flag field is not listed";
}

TEST_F(LibraryTest, TablesTagsExpressionsAndRelations) {
  Data4 master;
  ASSERT_EQ(master.create(code, "MST", kFields, kTags), 0);
  Field4 name(master, "NAME"), qty(master, "QTY");
  // The records are appended as CC, AA, BB, so record numbers 1, 2 and 3 differ from NAME order.
  for (const auto& [n, q] : std::vector<std::pair<const char*, long>>{{"CC", 3}, {"AA", 1}, {"BB", 2}}) {
    ASSERT_EQ(master.appendStart(), 0);
    master.blank();
    name.assign(n);
    qty.assignLong(q);
    ASSERT_EQ(master.append(), 0);
  }
  Tag4 tag;
  tag.initFirst(master);
  std::vector<std::string> names;
  // Tags come back in creation order; initLast lands on QTYD and initPrev steps back to NAME.
  for (; tag.isValid(); tag.initNext()) names.push_back(tag.alias());
  EXPECT_EQ(names, (std::vector<std::string>{"NAME", "QTYD"}));
  tag.initLast(master);
  EXPECT_EQ(tag.descending(), r4descending);
  tag.initPrev();
  EXPECT_STREQ(tag.expr(), "NAME");

  // On NAME, BB is an exact match at record 3 and returns 0. AB has no match but a greater key
  // follows it, and the test expects 2. ZZ lies past the last key and gives 3.
  EXPECT_EQ(master.select("NAME"), 0);
  EXPECT_EQ(master.seek("BB"), 0);
  EXPECT_EQ(master.recNo(), 3);
  EXPECT_EQ(master.seek("AB"), 2);
  EXPECT_EQ(master.seek("ZZ"), 3);
  EXPECT_EQ(master.select("NOPE"), engine::kErrTagName);
  ASSERT_EQ(master.top(), 0);
  EXPECT_EQ(trimmed(name.text()), "AA");

  // NAME is padded to 6 and STR(1*10,4) gives "  10", so AA's record yields "AA      10".
  Expr4 e(master, "NAME+STR(QTY*10,4)");
  ASSERT_TRUE(e.isValid());
  EXPECT_EQ(e.type(), 'C');
  EXPECT_STREQ(e.str(), "AA      10");
  // False on the top record because AA's QTY is 1.
  Expr4 truth(master, "QTY > 1");
  EXPECT_EQ(truth.isTrue(), 0);
  e.free();
  truth.free();
  Expr4 bad;
  EXPECT_EQ(bad.parse(master, "NAME +"), engine::kErrExpression);

  // Detail records BB, AA and BB are numbers 1, 2 and 3. Each relation matches the parent's NAME
  // through the child's NAME tag.
  Data4 detail;
  ASSERT_EQ(detail.create(code, "DTL", kFields, kTags), 0);
  Field4 dName(detail, "NAME");
  for (const char* n : {"BB", "AA", "BB"}) {
    ASSERT_EQ(detail.appendStart(), 0);
    detail.blank();
    dName.assign(n);
    ASSERT_EQ(detail.append(), 0);
  }
  Data4 third;
  ASSERT_EQ(third.create(code, "TRD", kFields, kTags), 0);
  Relate4set top(master);
  Tag4 detailTag(detail, "NAME");
  Tag4 thirdTag(third, "NAME");
  Relate4 slave(top, detail, "NAME", detailTag);
  ASSERT_TRUE(slave.isValid());
  Relate4 deeper(slave, third, "NAME", thirdTag);
  ASSERT_TRUE(deeper.isValid());
  // The master is selected on NAME, so top() starts at AA, and the slave lands on its only AA.
  ASSERT_EQ(top.top(), 0);
  EXPECT_EQ(trimmed(dName.text()), "AA");
  ASSERT_EQ(top.skip(1), 0);
  EXPECT_EQ(detail.recNo(), 1) << "BB: the first BB in the slave";
  ASSERT_EQ(top.skip(1), 0);
  EXPECT_EQ(detail.eof(), 1) << "CC has no slave record";
  // Skipping past the last master record returns 3.
  EXPECT_EQ(top.skip(1), 3);

  // The iterator visits the tree from the top: master, then slave, then the deeper slave.
  Relate4iterator it(top);
  std::vector<std::string> walked;
  do walked.push_back(it.data().alias());
  while (it.next() == 1);
  EXPECT_EQ(walked, (std::vector<std::string>{"MST", "DTL", "TRD"}));
  EXPECT_EQ(top.lock(), 0);
  EXPECT_EQ(top.querySet("QTY > 1"), -1) << "not offered";
  // free(1) also closes the slave tables, leaving only the master open.
  EXPECT_EQ(top.free(1), 0);
  EXPECT_EQ(code.engine().openTables().size(), 1u) << "the slaves closed with the tree";
}

TEST_F(LibraryTest, FilesSortAndPoolAndUnsupportedFeatures) {
  File4 file;
  ASSERT_EQ(file.create(code, dir.file("seq.bin").c_str()), 0);
  {
    File4seqWrite out(file, 0, 16);
    for (int i = 0; i < 100; ++i) ASSERT_EQ(out.write(&i, sizeof i), 0);
    ASSERT_EQ(out.repeat(3, 'z'), 0);
  }
  EXPECT_EQ(file.len(), 403);
  File4seqRead in(file, 0, 32);
  for (int i = 0; i < 100; ++i) {
    int v = -1;
    ASSERT_EQ(in.readAll(&v, sizeof v), 0);
    ASSERT_EQ(v, i);
  }
  char tail[8];
  // Three bytes remain, so read returns 3. readAll then needs a byte that is not there and returns
  // kErrRead.
  EXPECT_EQ(in.read(tail, sizeof tail), 3u);
  EXPECT_EQ(in.readAll(tail, 1), engine::kErrRead);

  // This is a second open of the same file. Its lock on byte 12 overlaps the first open's bytes 10
  // to 14, and with one lock attempt it gets kResultLocked.
  File4 other;
  ASSERT_EQ(other.open(code, dir.file("seq.bin").c_str()), 0);
  ASSERT_EQ(file.lock(10, 5), 0);
  code.setLockAttempts(1);
  EXPECT_EQ(other.lock(12, 1), engine::kResultLocked) << "locks agree between opens";
  ASSERT_EQ(file.unlock(10, 5), 0);
  EXPECT_EQ(other.lock(12, 1), 0);

  Sort4 sort(code, 2, 1);
  const char* keys[] = {"bb", "aa", "bb", "ab"};
  // Record numbers run 4, 3, 2, 1 for bb, aa, bb, ab. Output is ordered by key, and equal keys
  // come out by record number: 2 before 4, though 4 was put first.
  for (long r = 1; r <= 4; ++r) ASSERT_EQ(sort.put(5 - r, keys[r - 1], "x"), 0);
  ASSERT_EQ(sort.getInit(), 0);
  std::vector<std::pair<std::string, long>> sorted;
  long rec = 0;
  void* key = nullptr;
  void* info = nullptr;
  while (sort.get(&rec, &key, &info) == 0) sorted.emplace_back(std::string(static_cast<char*>(key), 2), rec);
  EXPECT_EQ(sorted, (std::vector<std::pair<std::string, long>>{{"aa", 3}, {"ab", 1}, {"bb", 2}, {"bb", 4}}));

  Mem4 pool(code, 2, 24, 4);
  void* a = pool.alloc();
  void* b = pool.alloc();
  // The third alloc needs a new block. After free(b), the next alloc hands back b.
  void* c = pool.alloc();  // beyond the first block
  ASSERT_TRUE(a != nullptr && b != nullptr && c != nullptr);
  EXPECT_NE(a, b);
  pool.free(b);
  EXPECT_EQ(pool.alloc(), b) << "a freed unit is used again";

  // Each unsupported feature answers -1.
  for (int rc : {code.tranStart(), code.tranCommit(), code.tranRollback(), code.logOpen(), code.connect(),
                 code.compress(5), code.encrypt("k", 1)})
    EXPECT_EQ(rc, -1);
  Data4 none;
  // An unopened table returns kErrParameter and counts zero records.
  EXPECT_EQ(none.top(), engine::kErrParameter) << "an unopened table is an error value, not a crash";
  EXPECT_EQ(none.recCount(), 0);
}

}  // namespace
