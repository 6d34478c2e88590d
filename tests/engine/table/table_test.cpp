// table_test.cpp: tables through the engine's public interface: creation,
// field conversions, positioning and seeks in tag order, index upkeep on
// every write, pack/zap/reindex, other index files, memo fields, and bad input.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "cdx/compound_index.h"
#include "engine/engine.h"
#include "engine/table.h"
#include "table_fixture.h"

namespace {

using tabletest::addCustomer;
using tabletest::trimmed;
using tabletest::walk;

// Reads the whole file as raw bytes; if the file cannot be opened, the stream yields nothing and
// the vector comes back empty.
std::vector<unsigned char> readBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The TempDir is declared before the Engine, so the engine is destroyed first and the directory is
// removed last.
class TableTest : public ::testing::Test {
 protected:
  testsupport::TempDir dir;
  engine::Engine eng;
  // Uses EXPECT_NE rather than ASSERT_NE because ASSERT_ macros need a void-returning function; on
  // failure the engine's last error message goes with the report and nullptr is returned.
  engine::Table* makeCustomers() {
    engine::Table* t = eng.create(dir.file("CUST"), tabletest::customerFields(), tabletest::customerTags());
    EXPECT_NE(t, nullptr) << eng.lastErrorMessage();
    return t;
  }
};

TEST_F(TableTest, CreatesVisualFoxProTableWithCodePageMarkAndReadsItBack) {
  for (int codePage : {950, 936}) {
    SCOPED_TRACE(codePage);
    // The code page is set before create, since the header mark checked below must follow it.
    eng.settings().codePage = codePage;
    const std::string name = dir.file("T" + std::to_string(codePage));
    engine::Table* t = eng.create(name, tabletest::customerFields(), tabletest::customerTags());
    ASSERT_NE(t, nullptr) << eng.lastErrorMessage();
    addCustomer(t, "00001", "\xB4\xB8\xA5\xDD", "0223456789", 12.5);  // Big5 bytes kept as they are
    // The file is only read from disk after every table is closed.
    ASSERT_EQ(eng.closeAll(), 0);

    auto bytes = readBytes(name + ".dbf");
    ASSERT_GT(bytes.size(), 32u);
    EXPECT_EQ(bytes[0], 0x30);
    EXPECT_EQ(bytes[28], 0x01);  // structural index
    // The mark byte differs with the code page the table was created under.
    EXPECT_EQ(bytes[29], codePage == 950 ? 0x78 : 0x7A);
    // The header length is a little-endian 16-bit value in bytes 8 and 9.
    const unsigned headerLength = bytes[8] | (bytes[9] << 8);
    // 32 header bytes, plus four 32-byte field descriptors, plus one terminator byte, plus 263
    // bytes gives 424.
    EXPECT_EQ(headerLength, 32u + 32u * 4 + 1 + 263);
    // The record is one deletion-flag byte plus field widths 5, 14, 10 and 8, which is 38 bytes,
    // so the expected size is 424 + 38 + 1 = 463.
    EXPECT_EQ(bytes.size(), headerLength + 1u * (1 + 5 + 14 + 10 + 8) + 1);  // one record and the end mark

    engine::Table* again = eng.open(name);
    ASSERT_NE(again, nullptr) << eng.lastErrorMessage();
    EXPECT_EQ(again->codePage(), codePage);
    ASSERT_EQ(again->tags().size(), 3u);
    EXPECT_EQ(again->tags()[0]->name(), "VND_MAST");
    EXPECT_EQ(again->tags()[0]->filter(), ".NOT. DELETED()");
    EXPECT_TRUE(again->tags()[2]->descending());
    // A character field is space-padded to its width: 4 stored bytes plus 10 spaces fill the
    // 14-byte V_NAME.
    EXPECT_EQ(again->field("V_NAME")->str(), std::string("\xB4\xB8\xA5\xDD") + std::string(10, ' '));
    EXPECT_DOUBLE_EQ(again->field("AMOUNT")->asDouble(), 12.5);
    // The numeric text is right-aligned in a width of 8 with two decimals.
    EXPECT_EQ(again->field("AMOUNT")->str(), "   12.50");
    ASSERT_EQ(eng.closeAll(), 0);
  }
}

TEST_F(TableTest, FieldAssignmentsConvertBetweenTypes) {
  // Five fields and no tags are given, so only conversions are tested, not index upkeep.
  engine::Table* t = eng.create(dir.file("CONV"), {{"C", 'C', 6, 0}, {"N", 'N', 6, 0}, {"F", 'F', 7, 2},
                                                   {"D", 'D', 8, 0}, {"L", 'L', 1, 0}});
  ASSERT_NE(t, nullptr);
  // appendBlank gives a current record for the assignments to write into.
  ASSERT_TRUE(t->appendBlank().ok());
  struct Case {
    const char* field;
    const char* text;
    const char* stored;
  } cases[] = {
      {"C", "abc", "abc   "},    {"C", "abcdefgh", "abcdef"}, {"N", "42", "    42"},      {"N", " -7 ", "    -7"},
      {"N", "1234567", "******"}, {"N", "", "      "},        {"F", "3.14159", "   3.14"}, {"F", "-0.5", "  -0.50"},
      {"D", "20240229", "20240229"}, {"D", "", "        "},    {"L", "y", "T"},             {"L", "F", "F"},
  };
  // The cases show the rules. C pads or cuts to 6. N right-aligns and drops surrounding spaces. A
  // 7-digit N value overflows width 6 and becomes asterisks. Empty text blanks the field. F rounds
  // to 2 decimals. "y" stores T in L.
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.field) + " <- \"" + c.text + "\"");
    ASSERT_TRUE(t->field(c.field)->assign(c.text).ok());
    EXPECT_EQ(t->field(c.field)->str(), c.stored);
  }
  EXPECT_FALSE(t->field("D")->assign("20230229").ok());  // no 29 February in 2023
  // 12.6 in a field with no decimals rounds to 13.
  ASSERT_TRUE(t->field("N")->assignDouble(12.6).ok());
  EXPECT_EQ(t->field("N")->str(), "    13");
  // The C field takes N's stored text, leading spaces included.
  ASSERT_TRUE(t->field("C")->assignField(*t->field("N")).ok());
  EXPECT_EQ(t->field("C")->str(), "    13");
  // F still holds -0.50 from the last F case.
  ASSERT_TRUE(t->field("N")->assignField(*t->field("F")).ok());
  EXPECT_EQ(t->field("N")->str(), "    -1");  // -0.50 rounds away from zero
  ASSERT_TRUE(t->field("F")->assign("-2.75").ok());
  EXPECT_EQ(t->field("F")->asLong(), -2);  // cut towards zero, not rounded
  // An unknown field name returns nullptr and sets the engine's error code instead of failing a
  // call.
  EXPECT_EQ(t->field("NOPE"), nullptr);
  EXPECT_EQ(eng.errorCode(), engine::kErrFieldName);
}

TEST_F(TableTest, PositioningStopsAtEitherEndInRecordAndTagOrder) {
  engine::Table* t = makeCustomers();
  // The records are appended out of key order, so record order (00003, 00001, 00002) differs from
  // each tag's order.
  for (const char* no : {"00003", "00001", "00002"}) addCustomer(t, no, "n", "t");
  // A null tag selects plain record order.
  for (engine::Tag* order : {static_cast<engine::Tag*>(nullptr), t->tag("VND_MAST"), t->tag("VND_DESC")}) {
    SCOPED_TRACE(order ? order->name() : "record order");
    t->select(order);
    ASSERT_TRUE(t->top().ok());
    // Skipping back from the top reports beginning of file but stays on the first record, so eof
    // stays false.
    auto r = t->skip(-1);
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(*r, engine::SkipOutcome::BeginningOfFile);
    EXPECT_TRUE(t->bof());
    EXPECT_FALSE(t->eof());
    const std::uint32_t first = t->recordNumber();
    // Skipping 5 from the first of 3 records runs off the end, and the record number becomes count
    // + 1 = 4.
    r = t->skip(5);
    EXPECT_EQ(*r, engine::SkipOutcome::EndOfFile);
    EXPECT_TRUE(t->eof());
    EXPECT_EQ(t->recordNumber(), 4u);
    r = t->skip(-1);  // from end of file back onto the last record of the order
    EXPECT_EQ(*r, engine::SkipOutcome::Moved);
    ASSERT_TRUE(t->bottom().ok());
    const std::uint32_t last = t->recordNumber();
    // With three records, two steps back from the bottom land on the top in every order.
    EXPECT_EQ(t->skip(-2).value(), engine::SkipOutcome::Moved);
    EXPECT_EQ(t->recordNumber(), first);
    EXPECT_NE(first, last);
  }
  t->select(t->tag("VND_MAST"));
  EXPECT_EQ(walk(t, "V_NO"), (std::vector<std::string>{"00001", "00002", "00003"}));
  t->select(t->tag("VND_DESC"));
  EXPECT_EQ(walk(t, "V_NO"), (std::vector<std::string>{"00003", "00002", "00001"}));
  // Record 9 is past the 3 records, so go fails.
  EXPECT_FALSE(t->go(9).ok());
}

TEST_F(TableTest, SeekGivesFoundAfterOrEndOfFileWithPrefixKeys) {
  engine::Table* t = makeCustomers();
  // The keys have different lengths, so they are padded to the tag's key length.
  for (const char* no : {"A1B", "A1C", "A3", "B"}) addCustomer(t, no, "n", "t");
  t->select(t->tag("VND_MAST"));
  struct Case {
    const char* key;
    engine::SeekOutcome outcome;
    const char* standsOn;
  } cases[] = {
      {"A1", engine::SeekOutcome::Found, "A1B"},      {"A1C", engine::SeekOutcome::Found, "A1C"},
      {"A2", engine::SeekOutcome::After, "A3"},       {"A3   ", engine::SeekOutcome::Found, "A3"},
      {"C", engine::SeekOutcome::EndOfFile, ""},      {"", engine::SeekOutcome::Found, "A1B"},
      {"A1B  extra", engine::SeekOutcome::Found, "A1B"},
  };
  // A1 matches as a prefix and lands on the first such key. A2 has no match and stops After, on
  // the next greater key. C is past every key, so it is at end of file and V_NO reads blank. An
  // empty key matches the first entry. A1B  extra is cut to the key length, leaving A1B plus
  // padding.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    auto r = t->seek(c.key);
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(*r, c.outcome);
    EXPECT_EQ(trimmed(t->field("V_NO")->str()), c.standsOn);
    EXPECT_EQ(t->eof(), c.outcome == engine::SeekOutcome::EndOfFile);
  }
  // Descending: the first match in descending order is the greatest.
  t->select(t->tag("VND_DESC"));
  // In descending order, A1C comes before A1B.
  EXPECT_EQ(t->seek("A1").value(), engine::SeekOutcome::Found);
  EXPECT_EQ(trimmed(t->field("V_NO")->str()), "A1C");
  // In descending order, the next key after the missing A2 is the next smaller one, A1C.
  EXPECT_EQ(t->seek("A2").value(), engine::SeekOutcome::After);
  EXPECT_EQ(trimmed(t->field("V_NO")->str()), "A1C");
  // A0 is below every key, so a descending seek runs to the end.
  EXPECT_EQ(t->seek("A0").value(), engine::SeekOutcome::EndOfFile);
  // seekNext walks the records sharing a key.
  t->select(t->tag("VND_MAST"));
  EXPECT_EQ(t->seek("A1").value(), engine::SeekOutcome::Found);
  // seekNext goes to the following entry only if it still matches. After A1C comes A3, which does
  // not, so the result is After.
  EXPECT_EQ(t->seekNext("A1").value(), engine::SeekOutcome::Found);
  EXPECT_EQ(trimmed(t->field("V_NO")->str()), "A1C");
  EXPECT_EQ(t->seekNext("A1").value(), engine::SeekOutcome::After);
  // No tag selected: a clear error, not a crash.
  t->select(nullptr);
  // Seeking needs a selected tag.
  EXPECT_FALSE(t->seek("A1").ok());
}

TEST_F(TableTest, EveryWriteKeepsEveryTagUpToDateIncludingTheDeletedFilter) {
  engine::Table* t = makeCustomers();
  addCustomer(t, "00001", "a", "0211111111");
  addCustomer(t, "00002", "b", "0211111111");  // duplicate telephones are both kept
  addCustomer(t, "00003", "c", "0222222222");
  t->select(t->tag("VND_OTEL"));
  // The first two telephone keys are equal; they come out in record order.
  EXPECT_EQ(walk(t, "V_NO"), (std::vector<std::string>{"00001", "00002", "00003"}));

  // A key change moves the record in the tag.
  ASSERT_TRUE(t->go(1).ok());
  ASSERT_TRUE(t->field("V_OTEL")->assign("0299999999").ok());
  // write stores the record and moves it in the tag; its new key is the greatest, so 00001 goes
  // last.
  ASSERT_TRUE(t->write().ok());
  EXPECT_EQ(walk(t, "V_NO"), (std::vector<std::string>{"00002", "00003", "00001"}));

  // Deleted: gone from the filtered tags, still in the unfiltered one and in record order.
  ASSERT_TRUE(t->go(2).ok());
  t->markDeleted();
  ASSERT_TRUE(t->go(3).ok());  // moving writes the change
  t->select(t->tag("VND_MAST"));
  // VND_MAST has the filter .NOT. DELETED(), so the deleted 00002 leaves it.
  EXPECT_EQ(walk(t, "V_NO"), (std::vector<std::string>{"00001", "00003"}));
  // Not found, so the seek stops After, on 00003.
  EXPECT_EQ(t->seek("00002").value(), engine::SeekOutcome::After);
  t->select(t->tag("VND_DESC"));
  // VND_DESC has no filter and still holds the deleted record.
  EXPECT_EQ(walk(t, "V_NO"), (std::vector<std::string>{"00003", "00002", "00001"}));
  t->select(nullptr);
  EXPECT_EQ(walk(t, "V_NO"), (std::vector<std::string>{"00001", "00002", "00003"}));

  // Skipping from a record that is in no tag goes on from where it would be.
  t->select(t->tag("VND_MAST"));
  ASSERT_TRUE(t->go(2).ok());
  // Record 2 has no entry in VND_MAST, yet skipping either way moves from where its key would sit:
  // forward to 00003, back to 00001.
  EXPECT_EQ(t->skip(1).value(), engine::SkipOutcome::Moved);
  EXPECT_EQ(trimmed(t->field("V_NO")->str()), "00003");
  ASSERT_TRUE(t->go(2).ok());
  EXPECT_EQ(t->skip(-1).value(), engine::SkipOutcome::Moved);
  EXPECT_EQ(trimmed(t->field("V_NO")->str()), "00001");

  // Recalled: back in every tag.
  ASSERT_TRUE(t->go(2).ok());
  t->recall();
  // flush writes the recall without moving, and that puts the record back in VND_MAST.
  ASSERT_TRUE(t->flush().ok());
  EXPECT_EQ(walk(t, "V_NO"), (std::vector<std::string>{"00001", "00002", "00003"}));
}

TEST_F(TableTest, AnAppendLeftUnfinishedIsDroppedWhenTheTableMoves) {
  engine::Table* t = makeCustomers();
  addCustomer(t, "00001", "kept", "t");
  addCustomer(t, "00002", "kept too", "t");
  ASSERT_TRUE(t->go(1).ok());
  // The new record lives only in the buffer until append; here it is never appended.
  ASSERT_TRUE(t->appendStart().ok());
  t->blank();
  ASSERT_TRUE(t->field("V_NO")->assign("99999").ok());
  ASSERT_TRUE(t->go(2).ok());  // abandons the append
  ASSERT_TRUE(t->go(1).ok());
  EXPECT_EQ(trimmed(t->field("V_NAME")->str()), "kept");
  // Neither the record count nor the tag gains 99999.
  EXPECT_EQ(t->recordCount(), 2u);
  t->select(t->tag("VND_MAST"));
  EXPECT_EQ(walk(t, "V_NO"), (std::vector<std::string>{"00001", "00002"}));
}

TEST_F(TableTest, PackZapAndReindexNeedExclusiveUseAndLeaveConsistentTags) {
  {
    engine::Table* t = makeCustomers();
    // Record r has V_NO 100 + r, so the records are 101 to 150; the telephone is i % 7, giving
    // repeated keys.
    for (int i = 1; i <= 50; ++i) addCustomer(t, std::to_string(100 + i), "n", std::to_string(i % 7));
    ASSERT_EQ(eng.closeAll(), 0);
  }
  // Opened with default settings, the table is not exclusive, so pack, reindex and zap must each
  // fail.
  engine::Table* shared = eng.open(dir.file("CUST"));
  ASSERT_NE(shared, nullptr);
  EXPECT_FALSE(shared->pack().ok());
  EXPECT_FALSE(shared->reindex().ok());
  EXPECT_FALSE(shared->zap().ok());
  ASSERT_EQ(eng.closeAll(), 0);

  // Access mode 1 opens the table for exclusive use, which the three operations need.
  eng.settings().accessMode = 1;
  engine::Table* t = eng.open(dir.file("CUST"));
  ASSERT_NE(t, nullptr);
  // This deletes the 25 even records; the odd ones survive, with V_NO 101, 103, ..., 149.
  for (std::uint32_t r = 2; r <= 50; r += 2) {
    ASSERT_TRUE(t->go(r).ok());
    t->markDeleted();
  }
  ASSERT_TRUE(t->pack().ok());
  EXPECT_EQ(t->recordCount(), 25u);
  t->select(t->tag("VND_DESC"));
  auto numbers = walk(t, "V_NO");
  ASSERT_EQ(numbers.size(), 25u);
  // Descending order puts the greatest survivor, 149, first and 101 last.
  EXPECT_EQ(numbers.front(), "149");
  EXPECT_EQ(numbers.back(), "101");
  ASSERT_TRUE(t->reindex().ok());
  EXPECT_EQ(walk(t, "V_NO").size(), 25u);
  // zap empties the table and every tag, leaving the table at end of file.
  ASSERT_TRUE(t->zap().ok());
  EXPECT_EQ(t->recordCount(), 0u);
  EXPECT_TRUE(t->eof());
  EXPECT_TRUE(walk(t, "V_NO").empty());
}

TEST_F(TableTest, OpenIndexFindsTheFileByNameBesideTheTableOrByPath) {
  engine::Table* t = makeCustomers();
  // A directory name with a dot checks that the dot is not taken for an extension.
  std::filesystem::create_directory(dir.file("sub.d"));
  engine::cdx::TagDefinition byName;
  byName.name = "BYNAME";
  byName.keyExpression = "V_NAME";
  // 14 matches the V_NAME width seen in the first test.
  byName.keyLength = 14;
  for (const std::string& path : {dir.file("EXTRA.cdx"), dir.file("sub.d/OTHER.cdx")})
    ASSERT_TRUE(engine::cdx::CompoundIndex::create(path, {byName}, engine::cdx::OpenOptions{}, false).ok());
  struct Case {
    std::string name;
    std::string path;
  } cases[] = {
      {"EXTRA", dir.file("EXTRA.cdx")},  // beside the table, ".cdx" added
      {"extra.cdx", dir.file("EXTRA.cdx")},
      {dir.file("EXTRA"), dir.file("EXTRA.cdx")},
      {dir.file("sub.d/OTHER"), dir.file("sub.d/OTHER.cdx")},  // a dot in a directory is no extension
  };
  // Each name form must resolve to the same file. The lower-case extra.cdx finds EXTRA.cdx.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto index = t->openIndex(c.name);
    ASSERT_TRUE(index.ok()) << index.status().message();
    EXPECT_EQ((*index)->path(), c.path);
  }
  // Opening the same file a second time adds no index, so the count is the production index plus
  // two.
  EXPECT_EQ(t->indexes().size(), 3u);  // the production index and each of the two once
  // The three production tags plus one BYNAME tag from each opened file make five.
  EXPECT_EQ(t->tags().size(), 5u);
  // No NONE.cdx exists, so opening it fails.
  EXPECT_FALSE(t->openIndex("NONE").ok());
}

TEST_F(TableTest, MemoFieldsRoundTripThroughTheMemoFile) {
  engine::Table* t = eng.create(dir.file("NOTES"), {{"ID", 'C', 3, 0}, {"NOTE", 'M', 0, 0}});
  ASSERT_NE(t, nullptr) << eng.lastErrorMessage();
  const std::string longText(1000, 'x');
  // A short text, a 1000-byte text and an empty text cover small, multi-block and no-data memos.
  for (const std::string& text : {std::string("short"), longText, std::string()}) {
    ASSERT_TRUE(t->appendStart().ok());
    t->blank();
    ASSERT_TRUE(t->field("NOTE")->assignMemo(text).ok());
    ASSERT_TRUE(t->append().ok());
  }
  ASSERT_TRUE(t->go(1).ok());
  // The replacement is longer than the first memo and is never written explicitly; closing the
  // table must store it.
  ASSERT_TRUE(t->field("NOTE")->assignMemo("a longer replacement text").ok());
  ASSERT_EQ(eng.closeAll(), 0);
  t = eng.open(dir.file("NOTES"));
  ASSERT_NE(t, nullptr);
  const std::vector<std::string> expected = {"a longer replacement text", longText, ""};
  for (std::uint32_t r = 1; r <= 3; ++r) {
    ASSERT_TRUE(t->go(r).ok());
    EXPECT_EQ(t->field("NOTE")->memo().value(), expected[r - 1]);
  }
}

TEST_F(TableTest, BadFilesGiveEngineErrorsNotCrashes) {
  engine::Table* t = makeCustomers();
  // Ten records give the file enough data that cutting 100 bytes leaves a partial table, not just
  // a header.
  for (int i = 0; i < 10; ++i) addCustomer(t, std::to_string(i), "n", "t");
  ASSERT_EQ(eng.closeAll(), 0);
  const std::string good = dir.file("CUST.dbf");
  auto bytes = readBytes(good);
  // The bytes are taken by value so each case writes its own copy; the path is returned for
  // opening.
  auto writeCopy = [&](const std::string& name, std::vector<unsigned char> b) {
    std::ofstream out(dir.file(name), std::ios::binary);
    out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
    return dir.file(name);
  };
  // autoOpen is turned off before the damaged copies are opened; none of them has an index file
  // beside it.
  eng.settings().autoOpen = false;
  struct Case {
    const char* name;
    std::vector<unsigned char> bytes;
    int error;
  } cases[] = {
      {"empty.dbf", {}, engine::kErrData},
      {"text.dbf", std::vector<unsigned char>(100, 'x'), engine::kErrData},
      {"truncated.dbf", std::vector<unsigned char>(bytes.begin(), bytes.end() - 100), engine::kErrData},
      {"header.dbf", std::vector<unsigned char>(bytes.begin(), bytes.begin() + 60), engine::kErrData},
  };
  // Each case is tried in turn: an empty file, text, a file short by 100 bytes (which drops the
  // end mark and part of the records), and a 60-byte file that stops inside the first field
  // descriptor. Each must fail with kErrData.
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto opened = eng.openTable(writeCopy(c.name, c.bytes));
    ASSERT_FALSE(opened.ok());
    EXPECT_EQ(opened.status().engineError(), c.error);
    // The error code comes back both in the status and on the engine.
    EXPECT_EQ(eng.errorCode(), c.error);
    EXPECT_FALSE(opened.status().message().empty());
  }
  EXPECT_EQ(eng.open(dir.file("missing")), nullptr);
  // A missing file is an open error, not a data error.
  EXPECT_EQ(eng.errorCode(), engine::kErrOpen);

  // Expressions that do not parse or name unknown fields.
  engine::Table* ok = eng.open(good);
  ASSERT_NE(ok, nullptr);
  // The three errors are kept apart: bad syntax, unknown field and unknown function.
  EXPECT_EQ(ok->parseExpression("V_NO +").status().engineError(), engine::kErrExpression);
  EXPECT_EQ(ok->parseExpression("NO_SUCH").status().engineError(), engine::kErrFieldName);
  EXPECT_EQ(ok->parseExpression("FROB(V_NO)").status().engineError(), engine::kErrUnknownFunction);
  // A tag whose key expression does not parse makes createIndex fail.
  auto index = ok->createIndex({{"BAD", "V_NO+", "", false, false}});
  EXPECT_FALSE(index.ok());
  EXPECT_EQ(ok->tag("NONE"), nullptr);
  EXPECT_EQ(eng.errorCode(), engine::kErrTagName);

  // Overwrite protection.
  eng.settings().safety = true;
  // With safety on, create refuses to replace the existing file, and the bytes must be unchanged.
  EXPECT_EQ(eng.create(good, tabletest::customerFields()), nullptr);
  EXPECT_EQ(readBytes(good), bytes);
}

}  // namespace
