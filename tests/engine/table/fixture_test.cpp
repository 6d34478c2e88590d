// fixture_test.cpp: the engine writes tests/fixtures/dbf/items.* byte for
// byte (the data file's date of last update aside), and reads them back. The
// fixture is the worked example of docs/formats/dbf.md, cdx.md and fpt.md.
// Run with SUITE_WRITE_FIXTURES=1 to write the fixture anew after a deliberate
// format change (and update the documents with it).
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "engine/engine.h"
#include "engine/table.h"
#include "support/temp_dir.h"

namespace {

std::string readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void makeItems(engine::Engine& e, const std::string& base) {
  e.settings().codePage = 1252;
  e.settings().safety = false;
  engine::Table* t = e.create(base, {{"CODE", 'C', 5, 0}, {"NAME", 'C', 11, 0}, {"PRICE", 'N', 7, 2}, {"ADDED", 'D', 8, 0},
                                     {"NOTE", 'M', 0, 0}},
                              {{"CODE", "CODE", "", false, false}, {"NAME", "NAME", "", false, false}});
  ASSERT_NE(t, nullptr) << e.lastErrorMessage();
  struct Row {
    const char* code;
    const char* name;
    double price;
    const char* added;
    const char* note;
  } rows[] = {{"B200", "Widget", 9.5, "20240115", "blue"}, {"A100", "Bolt", 0.25, "20240116", ""},
              {"A105", "Bolts", 12, "", "a note long enough to take two memo blocks of sixty-four bytes each"}};
  for (const auto& r : rows) {
    ASSERT_TRUE(t->appendStart().ok());
    t->blank();
    ASSERT_TRUE(t->field("CODE")->assign(r.code).ok());
    ASSERT_TRUE(t->field("NAME")->assign(r.name).ok());
    ASSERT_TRUE(t->field("PRICE")->assignDouble(r.price).ok());
    ASSERT_TRUE(t->field("ADDED")->assign(r.added).ok());
    ASSERT_TRUE(t->field("NOTE")->assignMemo(r.note).ok());
    ASSERT_TRUE(t->append().ok());
  }
  t->markDeleted();
  ASSERT_EQ(e.closeAll(), 0);
}

TEST(Fixture, EngineWritesTheDocumentedItemsFilesByteForByte) {
  const std::string fixtures = testsupport::sourceDir() + "/tests/fixtures/dbf/";
  testsupport::TempDir dir;
  engine::Engine e;
  makeItems(e, dir.file("ITEMS"));
  if (std::getenv("SUITE_WRITE_FIXTURES") != nullptr) {
    for (const char* ext : {".dbf", ".cdx", ".fpt"}) {
      std::ofstream out(fixtures + "items" + ext, std::ios::binary);
      out << readAll(dir.file(std::string("ITEMS") + ext));
    }
    GTEST_SKIP() << "fixture written";
  }
  std::string ours = readAll(dir.file("ITEMS.dbf"));
  std::string fixture = readAll(fixtures + "items.dbf");
  ASSERT_EQ(ours.size(), fixture.size());
  ours.replace(1, 3, fixture.substr(1, 3));  // date of last update
  EXPECT_EQ(ours, fixture);
  EXPECT_EQ(readAll(dir.file("ITEMS.cdx")), readAll(fixtures + "items.cdx"));
  EXPECT_EQ(readAll(dir.file("ITEMS.fpt")), readAll(fixtures + "items.fpt"));

  // And the fixture reads back as written.
  engine::Engine reader;
  reader.settings().readOnly = true;
  engine::Table* t = reader.open(fixtures + "items.dbf");
  ASSERT_NE(t, nullptr) << reader.lastErrorMessage();
  t->select(t->tag("CODE"));
  ASSERT_TRUE(t->top().ok());
  EXPECT_EQ(t->field("CODE")->str(), "A100 ");
  EXPECT_EQ(t->field("PRICE")->str(), "   0.25");
  ASSERT_TRUE(t->go(3).ok());
  EXPECT_TRUE(t->deleted());
  EXPECT_EQ(t->field("NOTE")->memo().value(), "a note long enough to take two memo blocks of sixty-four bytes each");
}

}  // namespace
