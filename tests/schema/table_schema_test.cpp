// table_schema_test.cpp: the eleven tables created from the schema, and the
// index behaviours the programs rely on (latest order of a customer first,
// deleted records in no tag, a driver's orders of a day in order, duplicate
// telephones kept).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/table.h"
#include "schema/table_schema.h"
#include "support/temp_dir.h"

namespace {

class SchemaTest : public ::testing::Test {
 protected:
  // eng is declared after dir, so it is destroyed first and closes its tables before TempDir
  // removes the files.
  testsupport::TempDir dir;
  engine::Engine eng;

  engine::Table* create(std::string_view name) {
    const schema::TableDefinition* def = schema::findTable(name);
    EXPECT_NE(def, nullptr);
    // The file is created under the name as given, with the schema's fields and tags.
    engine::Table* t = eng.create(dir.file(std::string(name)), def->fields, def->tags);
    EXPECT_NE(t, nullptr) << eng.lastErrorMessage();
    return t;
  }
  void addOrder(engine::Table* t, const char* salNo, const char* day, const char* customer, const char* driver) {
    // A record is added in this order: appendStart, blank, the assignments, then append, which
    // writes the record.
    ASSERT_TRUE(t->appendStart().ok());
    t->blank();
    ASSERT_TRUE(t->field("SAL_NO")->assign(salNo).ok());
    ASSERT_TRUE(t->field("S_DATE")->assign(day).ok());
    ASSERT_TRUE(t->field("V_NO")->assign(customer).ok());
    ASSERT_TRUE(t->field("D_NO")->assign(driver).ok());
    ASSERT_TRUE(t->append().ok());
  }
  // Positions with seek, then collects SAL_NO while the selected tag's key starts with prefix. For
  // example, "00012" on SAH_VNOS stops at the first key of another customer.
  std::vector<std::string> orderNumbersFrom(engine::Table* t, const std::string& prefix) {
    std::vector<std::string> out;
    auto r = t->seek(prefix);
    EXPECT_TRUE(r.ok());
    while (!t->eof() && t->selected()->currentKey().compare(0, prefix.size(), prefix) == 0) {
      out.push_back(t->field("SAL_NO")->str());
      EXPECT_TRUE(t->skip(1).ok());
    }
    return out;
  }
};

TEST_F(SchemaTest, EveryTableIsCreatedWithItsFieldsAndTags) {
  // The schema holds eleven tables, and each is checked in turn.
  ASSERT_EQ(schema::allTables().size(), 11u);
  for (const auto& def : schema::allTables()) {
    SCOPED_TRACE(std::string(def.name));
    engine::Table* t = create(def.name);
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(t->fieldCount(), static_cast<int>(def.fields.size()));
    for (std::size_t i = 0; i < def.fields.size(); ++i) {
      engine::Field* f = t->field(static_cast<int>(i) + 1);
      EXPECT_EQ(f->name(), def.fields[i].name);
      EXPECT_EQ(f->type(), def.fields[i].type);
      EXPECT_EQ(f->width(), def.fields[i].width);
      EXPECT_EQ(f->decimals(), 0);
    }
    ASSERT_EQ(t->tags().size(), def.tags.size());
    for (std::size_t i = 0; i < def.tags.size(); ++i) {
      EXPECT_EQ(t->tags()[i]->name(), def.tags[i].name);
      EXPECT_EQ(t->tags()[i]->expression(), def.tags[i].expression);
      // Every tag carries this filter and is non-unique. These two properties make deleted records
      // vanish from tags while duplicate keys are kept.
      EXPECT_EQ(t->tags()[i]->filter(), ".NOT. DELETED()");
      EXPECT_FALSE(t->tags()[i]->unique());
    }
  }
  // The lookup is in lower case here, so findTable is expected to match names regardless of case.
  EXPECT_TRUE(schema::findTable("sah_mast")->tags[1].descending);
  EXPECT_TRUE(schema::findTable("AUT_MAST")->tags[0].descending);
  EXPECT_EQ(schema::findTable("NOPE"), nullptr);
}

TEST_F(SchemaTest, OrderTagsFindTheLatestOrderAndADriversDay) {
  engine::Table* sah = create("SAH_MAST");
  // The orders are appended out of order, becoming records 1 to 6; record 3 is order 20240106002.
  addOrder(sah, "20240105001", "20240105", "00012", "001");
  addOrder(sah, "20240107003", "20240107", "00012", "002");
  addOrder(sah, "20240106002", "20240106", "00012", "001");
  addOrder(sah, "20240106001", "20240106", "00013", "001");
  addOrder(sah, "20240106003", "20240106", "00011", "002");
  addOrder(sah, "20240106004", "20240106", "00014", "001");

  sah->select(sah->tag("SAH_VNOS"));
  EXPECT_EQ(sah->seek("00012").value(), engine::SeekOutcome::Found);
  // SAH_VNOS is descending, so a seek on customer 00012 lands on its newest order.
  EXPECT_EQ(sah->field("SAL_NO")->str(), "20240107003");  // highest order number first
  EXPECT_EQ(orderNumbersFrom(sah, "00012"),
            (std::vector<std::string>{"20240107003", "20240106002", "20240105001"}));

  sah->select(sah->tag("SAH_SDAT"));
  // The prefix is a date followed by a driver: 20240106 plus 001 gives driver 001's three orders
  // of that day in ascending order, and 20240106003 (driver 002) is left out.
  EXPECT_EQ(orderNumbersFrom(sah, "20240106001"),
            (std::vector<std::string>{"20240106001", "20240106002", "20240106004"}));

  // A deleted order is in no tag, but still met in record order.
  ASSERT_TRUE(sah->go(3).ok());
  // Record 3 is order 20240106002, so it drops out of the driver's day.
  sah->markDeleted();
  ASSERT_TRUE(sah->write().ok());
  EXPECT_EQ(orderNumbersFrom(sah, "20240106001"), (std::vector<std::string>{"20240106001", "20240106004"}));
  for (const char* tag : {"SAH_MAST", "SAH_VNOS"}) {
    sah->select(sah->tag(tag));
    ASSERT_TRUE(sah->top().ok());
    int seen = 0;
    while (!sah->eof()) {
      EXPECT_NE(sah->recordNumber(), 3u) << tag;
      ++seen;
      ASSERT_TRUE(sah->skip(1).ok());
    }
    // Six records, one deleted, leave five in each tag.
    EXPECT_EQ(seen, 5) << tag;
  }
  sah->select(sah->tag("SAH_MAST"));
  // The deleted order is no longer in the tag, so seeking its number stops on the next key and
  // reports After.
  EXPECT_EQ(sah->seek("20240106002").value(), engine::SeekOutcome::After);
  // With no tag selected the table runs in record order, where the deleted record is still present
  // and flagged.
  sah->select(nullptr);
  ASSERT_TRUE(sah->go(3).ok());
  EXPECT_TRUE(sah->deleted());
}

TEST_F(SchemaTest, CustomersWithTheSameTelephoneAreBothKept) {
  engine::Table* vnd = create("VND_MAST");
  for (const char* no : {"00001", "00002"}) {
    ASSERT_TRUE(vnd->appendStart().ok());
    vnd->blank();
    ASSERT_TRUE(vnd->field("V_NO")->assign(no).ok());
    ASSERT_TRUE(vnd->field("V_OTEL")->assign("0227001234").ok());
    ASSERT_TRUE(vnd->append().ok());
  }
  vnd->select(vnd->tag("VND_OTEL"));
  // VND_OTEL is not unique, so both customers are kept under one telephone: seek finds 00001 and
  // seekNext finds 00002.
  EXPECT_EQ(vnd->seek("0227001234").value(), engine::SeekOutcome::Found);
  EXPECT_EQ(vnd->field("V_NO")->str(), "00001");
  EXPECT_EQ(vnd->seekNext("0227001234").value(), engine::SeekOutcome::Found);
  EXPECT_EQ(vnd->field("V_NO")->str(), "00002");
}

}  // namespace
