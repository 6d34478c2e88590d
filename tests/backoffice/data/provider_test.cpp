// provider_test.cpp: the provider between the tables and the record buffer:
// packing a record with its detail lines, applying changes by key (header
// and lines in one apply), and applies that fail leaving every table as it
// was, whatever the cause and wherever a write fails.
#include <gtest/gtest.h>

#include "backoffice/data/client_dataset.h"
#include "backoffice/data/data_error.h"
#include "backoffice/data/database.h"
#include "backoffice/data/table_cursor.h"
#include "backoffice/data/tko_data_set_provider.h"
#include "data_fixture.h"

namespace {

using namespace backoffice::data;
using datatest::big5;

FieldDef persistent(const char* name, const QString& label = {}, bool key = false) {
  FieldDef d;
  d.name = name;
  d.displayLabel = label;
  d.keyForUpdate = key;
  return d;
}

// The edit framework's components for one station: the order header table
// with its lines linked by SAL_NO, the provider and the edit buffer.
struct OrderStation {
  explicit OrderStation(const std::string& dir) : db(dir) {
    db.engine().settings().lockAttempts = 1;
    master.setPersistentFields({persistent("SAL_NO", QStringLiteral("銷售單號"), true), persistent("S_DATE"),
                                persistent("V_NO", QStringLiteral("客戶編號")), persistent("E_TOT_SUM")});
    master.options();
    detail.setName("cb4Detail");
    detail.setMasterSource(&master, "SAL_NO");
    master.open();
    detail.open();
    cds.setProvider(&provider);
  }
  ClientDataSet& lines() { return cds.nestedDataSet("cb4Detail"); }
  void addLine(const char* seq, const char* product, int amount) {
    lines().append();
    lines().fieldByName("SEQ_NO").setString(QString::fromLatin1(seq));
    lines().fieldByName("P_NO").setString(QString::fromLatin1(product));
    lines().fieldByName("S_AMOUNT").setInteger(amount);
    lines().post();
  }

  Database db;
  TableCursor master{db, "SAH_MAST", "SAH_MAST"};
  TableCursor detail{db, "SAL_MAST", "SAL_MAST"};
  TTkoDataSetProvider provider{master};
  ClientDataSet cds{"cdsMaster"};
};

class ProviderTest : public ::testing::Test {
 protected:
  ProviderTest() : dir({"VND_MAST", "SAH_MAST", "SAL_MAST"}) {
    dir.add("VND_MAST", {{"V_NO", "A100"}, {"V_NAME", "晴禾早餐"}, {"V_OTEL", "0223"}});
    dir.add("VND_MAST", {{"V_NO", "B100"}, {"V_NAME", "拉亞"}, {"V_OTEL", "0255"}});
    dir.add("SAH_MAST", {{"SAL_NO", "20100203001"}, {"V_NO", "A100"}, {"E_TOT_SUM", "350"}});
    dir.add("SAH_MAST", {{"SAL_NO", "20100203002"}, {"V_NO", "B100"}, {"E_TOT_SUM", "40"}});
    dir.add("SAL_MAST", {{"SAL_NO", "20100203001"}, {"SEQ_NO", "02"}, {"P_NO", "P2"}, {"S_AMOUNT", "5"}});
    dir.add("SAL_MAST", {{"SAL_NO", "20100203002"}, {"SEQ_NO", "01"}, {"P_NO", "P9"}, {"S_AMOUNT", "1"}});
    dir.add("SAL_MAST", {{"SAL_NO", "20100203001"}, {"SEQ_NO", "01"}, {"P_NO", "P1"}, {"S_AMOUNT", "3"}});
  }

  std::vector<QString> lineKeys() {
    std::vector<QString> out;
    for (auto& r : dir.rows("SAL_MAST")) out.push_back(r.at("SAL_NO") + "/" + r.at("SEQ_NO") + "/" + r.at("P_NO"));
    std::sort(out.begin(), out.end());
    return out;
  }

  datatest::DataDir dir;
};

TEST_F(ProviderTest, PacksTheCurrentRecordWithItsLinesAndFieldProperties) {
  OrderStation s(dir.path());
  int calls = 0;
  s.provider.setBeforeGetRecords([&](DataSetProvider&) {
    ++calls;
    s.master.findKey({"20100203001"});
  });
  s.cds.open();
  EXPECT_EQ(calls, 1);
  ASSERT_EQ(s.cds.recordCount(), 1);
  EXPECT_EQ(s.cds.fieldCount(), 5);  // four persistent fields and the lines
  EXPECT_EQ(s.cds.fieldByName("SAL_NO").displayLabel(), QStringLiteral("銷售單號"));
  EXPECT_TRUE(s.cds.fieldByName("SAL_NO").isKeyForUpdate());
  EXPECT_EQ(s.cds.fieldByName("E_TOT_SUM").type(), FieldType::Currency);
  EXPECT_EQ(s.cds.fieldByName("E_TOT_SUM").asInteger(), 350);
  EXPECT_TRUE(s.cds.fieldByName("S_DATE").asString().isEmpty());
  EXPECT_EQ(s.cds.codePage(), 950);
  ASSERT_EQ(s.lines().recordCount(), 2);
  EXPECT_EQ(s.lines().fieldByName("P_NO").asString(), QStringLiteral("P1"));  // SEQ_NO order
  // Lines without persistent fields: every field, the tag's fields as key.
  EXPECT_TRUE(s.lines().fieldByName("SAL_NO").isKeyForUpdate());
  EXPECT_TRUE(s.lines().fieldByName("SEQ_NO").isKeyForUpdate());
  EXPECT_FALSE(s.lines().fieldByName("P_NO").isKeyForUpdate());

  // A larger packet reads on from the current record and leaves the cursor where it was.
  Database db(dir.path());
  TableCursor customers(db, "VND_MAST", "VND_MAST");
  customers.open();
  DataSetProvider all(customers);
  all.options().packetRecords = -1;
  ClientDataSet cds;
  cds.setProvider(&all);
  cds.open();
  EXPECT_EQ(cds.recordCount(), 2);
  EXPECT_EQ(cds.fieldByName("V_NAME").asString(), QStringLiteral("晴禾早餐"));
  EXPECT_EQ(cds.fieldByName("V_NAME").def().size, 14);
  EXPECT_EQ(customers.fieldText("V_NO"), "A100");
}

TEST_F(ProviderTest, AppliesByKeyAndKeepsWhatAnotherStationChangedMeanwhile) {
  Database mine(dir.path()), theirs(dir.path());
  TableCursor myCustomers(mine, "VND_MAST", "VND_MAST");
  TableCursor theirCustomers(theirs, "VND_MAST", "VND_MAST");
  myCustomers.setPersistentFields({persistent("V_NO", {}, true), persistent("V_NAME"), persistent("V_OTEL")});
  theirCustomers.setPersistentFields(myCustomers.persistentFields());
  myCustomers.open();
  theirCustomers.open();
  TTkoDataSetProvider myProvider(myCustomers), theirProvider(theirCustomers);
  ClientDataSet myBuffer, theirBuffer;
  myBuffer.setProvider(&myProvider);
  theirBuffer.setProvider(&theirProvider);
  myBuffer.open();
  theirBuffer.open();

  // Both stations hold A100; each changes another field; both changes stay.
  theirBuffer.edit();
  theirBuffer.fieldByName("V_OTEL").setString("0999");
  theirBuffer.applyUpdates();
  myBuffer.edit();
  myBuffer.fieldByName("V_NAME").setString(QStringLiteral("晴禾早餐二店"));
  myBuffer.applyUpdates();
  EXPECT_EQ(myBuffer.changeCount(), 0);
  auto rows = dir.rows("VND_MAST");
  EXPECT_EQ(rows[0].at("V_NAME"), QStringLiteral("晴禾早餐二店"));
  EXPECT_EQ(rows[0].at("V_OTEL"), QStringLiteral("0999"));

  // A new customer is stored and found again by its key; a deleted one goes.
  myBuffer.append();
  myBuffer.fieldByName("V_NO").setString("C300");
  myBuffer.fieldByName("V_NAME").setString(QStringLiteral("豆漿大王"));
  myBuffer.applyUpdates();
  EXPECT_EQ(myCustomers.fieldText("V_NO"), "A100");  // the source stays where it was
  ASSERT_TRUE(myProvider.LocateSourceRecord(myCustomers, myBuffer));
  EXPECT_EQ(myCustomers.fieldString("V_NAME"), QStringLiteral("豆漿大王"));
  myBuffer.first();
  myBuffer.deleteRecord();
  myBuffer.applyUpdates();
  EXPECT_EQ(dir.walk("VND_MAST", "VND_MAST", "V_NO"), (std::vector<QString>{"B100", "C300"}));
  EXPECT_FALSE(myProvider.LocateSourceRecord(myCustomers, myBuffer) && myCustomers.fieldText("V_NO") == "A100");
}

TEST_F(ProviderTest, LinesAreAppliedWithTheirHeaderInOneApply) {
  OrderStation s(dir.path());
  s.cds.open();

  // A new order: the lines take the header's number as saved.
  s.cds.append();
  s.cds.fieldByName("SAL_NO").setString("自動給號");
  s.cds.fieldByName("V_NO").setString("A100");
  s.addLine("01", "P7", 2);
  s.addLine("02", "P8", 4);
  s.cds.fieldByName("SAL_NO").setString("20100205001");  // numbered just before the save
  s.cds.applyUpdates();
  EXPECT_EQ(dir.walk("SAH_MAST", "SAH_MAST", "SAL_NO"),
            (std::vector<QString>{"20100203001", "20100203002", "20100205001"}));
  EXPECT_EQ(lineKeys(), (std::vector<QString>{"20100203001/01/P1", "20100203001/02/P2", "20100203002/01/P9",
                                              "20100205001/01/P7", "20100205001/02/P8"}));

  // A changed order: one line changed, one deleted, one added.
  s.master.findKey({"20100203001"});
  s.cds.close();
  s.cds.open();
  s.lines().first();
  s.lines().edit();
  s.lines().fieldByName("S_AMOUNT").setInteger(30);
  s.lines().post();
  s.lines().last();
  s.lines().deleteRecord();
  s.addLine("02", "P5", 1);
  EXPECT_EQ(s.cds.changeCount(), 0);
  s.cds.applyUpdates();
  EXPECT_EQ(lineKeys(), (std::vector<QString>{"20100203001/01/P1", "20100203001/02/P5", "20100203002/01/P9",
                                              "20100205001/01/P7", "20100205001/02/P8"}));
  EXPECT_EQ(s.lines().totalChangeCount(), 0);

  // A new number for an order carries its stored lines along.
  s.cds.edit();
  s.cds.fieldByName("SAL_NO").setString("20100203009");
  s.cds.applyUpdates();
  EXPECT_EQ(lineKeys(), (std::vector<QString>{"20100203002/01/P9", "20100203009/01/P1", "20100203009/02/P5",
                                              "20100205001/01/P7", "20100205001/02/P8"}));

  // Deleting an order takes its lines: those deleted first and those left alike.
  s.master.findKey({"20100205001"});
  s.cds.close();
  s.cds.open();
  s.lines().first();
  s.lines().deleteRecord();
  s.cds.deleteRecord();
  s.cds.applyUpdates();
  EXPECT_EQ(lineKeys(), (std::vector<QString>{"20100203002/01/P9", "20100203009/01/P1", "20100203009/02/P5"}));
  EXPECT_EQ(dir.walk("SAL_MAST", "SAL_MAST", "SAL_NO").size(), 3u);
  EXPECT_EQ(dir.walk("SAH_MAST", "SAH_MAST", "SAL_NO"), (std::vector<QString>{"20100203002", "20100203009"}));
}

// A batch of good changes to order 20100203001 (header total, a changed line,
// a new line), then one more change that `spoil` makes fail at some point.
struct Failure {
  const char* name;
  // Returns what must stay alive while the apply runs (a cursor holding a lock).
  std::function<std::unique_ptr<TableCursor>(OrderStation& s, Database& other)> spoil;
  DataErrorKind kind;
  const char* field;  // the field the error names, or ""
};

TEST_F(ProviderTest, AnApplyThatIsRefusedLeavesEveryTableAsItWas) {
  const Failure failures[] = {
      {"header deleted by another station",
       [](OrderStation&, Database& other) -> std::unique_ptr<TableCursor> {
         TableCursor headers(other, "SAH_MAST", "SAH_MAST");
         headers.open();
         headers.findKey({"20100203001"});
         headers.deleteRecord();
         return nullptr;
       },
       DataErrorKind::RecordNotFound, ""},
      {"line locked by another station",
       [](OrderStation&, Database& other) -> std::unique_ptr<TableCursor> {
         auto held = std::make_unique<TableCursor>(other, "SAL_MAST", "SAL_MAST");
         held->open();
         held->findKey({"20100203001", "01"});
         held->edit(EditLock::FromEditToPost);  // keeps the lock while the apply runs
         return held;
       },
       DataErrorKind::Locked, ""},
      {"name outside the code page",
       [](OrderStation& s, Database&) -> std::unique_ptr<TableCursor> {
         // The buffer refuses this at post; with its check off the apply must still refuse.
         s.lines().setCodePage(0);
         s.lines().last();
         s.lines().edit();
         s.lines().fieldByName("P_NO").setString(QStringLiteral("门"));
         s.lines().post();
         return nullptr;
       },
       DataErrorKind::NotInCodePage, "P_NO"},
      {"amount wider than the field",
       [](OrderStation& s, Database&) -> std::unique_ptr<TableCursor> {
         s.cds.edit();
         s.cds.fieldByName("E_TOT_SUM").setInteger(1234567);
         s.cds.post();
         return nullptr;
       },
       DataErrorKind::NumberTooWide, "E_TOT_SUM"},
      {"field changed meanwhile (update where changed)",
       [](OrderStation& s, Database& other) -> std::unique_ptr<TableCursor> {
         s.provider.options().updateMode = UpdateMode::WhereChanged;
         TableCursor headers(other, "SAH_MAST", "SAH_MAST");
         headers.open();
         headers.findKey({"20100203001"});
         headers.edit();
         headers.setFieldNumber("E_TOT_SUM", 351);
         headers.post();
         return nullptr;
       },
       DataErrorKind::RecordChanged, "E_TOT_SUM"},
  };
  for (const auto& failure : failures) {
    SCOPED_TRACE(failure.name);
    datatest::DataDir fresh({"SAH_MAST", "SAL_MAST"});
    fresh.add("SAH_MAST", {{"SAL_NO", "20100203001"}, {"V_NO", "A100"}, {"E_TOT_SUM", "350"}});
    fresh.add("SAL_MAST", {{"SAL_NO", "20100203001"}, {"SEQ_NO", "01"}, {"P_NO", "P1"}});
    fresh.add("SAL_MAST", {{"SAL_NO", "20100203001"}, {"SEQ_NO", "02"}, {"P_NO", "P2"}});
    OrderStation s(fresh.path());
    Database other(fresh.path());
    s.cds.open();
    s.cds.edit();
    s.cds.fieldByName("E_TOT_SUM").setInteger(400);
    s.cds.post();
    s.lines().first();
    s.lines().edit();
    s.lines().fieldByName("S_AMOUNT").setInteger(9);
    s.lines().post();
    s.addLine("03", "P3", 1);
    const auto holder = failure.spoil(s, other);
    const std::string headers = fresh.bytes("SAH_MAST");
    const std::string lines = fresh.bytes("SAL_MAST");
    const int pending = s.cds.totalChangeCount();
    try {
      s.cds.applyUpdates();
      ADD_FAILURE() << "applied";
    } catch (const DataError& e) {
      EXPECT_EQ(e.kind(), failure.kind) << e.what();
      EXPECT_EQ(e.fieldName(), failure.field) << e.what();
    }
    EXPECT_EQ(fresh.bytes("SAH_MAST"), headers);
    EXPECT_EQ(fresh.bytes("SAL_MAST"), lines);
    EXPECT_EQ(s.cds.totalChangeCount(), pending);  // nothing merged: the user can correct and save again
  }
}

TEST_F(ProviderTest, AWriteFailingMidwayIsUndoneWhereverItFails) {
  // Prep: a batch touching both tables with every kind of write.
  auto prepare = [](OrderStation& s) {
    s.master.findKey({"20100203001"});
    s.cds.open();
    s.cds.edit();
    s.cds.fieldByName("SAL_NO").setString("20100203005");  // renumbered: the lines follow
    s.cds.post();
    s.lines().first();
    s.lines().deleteRecord();
    s.addLine("03", "P3", 1);
    s.cds.append();
    s.cds.fieldByName("SAL_NO").setString("20100203006");
    s.cds.fieldByName("V_NO").setString("B100");
    s.addLine("01", "P6", 6);
    s.cds.post();
  };
  const auto headersBefore = dir.rows("SAH_MAST");
  const auto linesBefore = lineKeys();
  const auto tagBefore = dir.walk("SAL_MAST", "SAL_MAST", "SAL_NO");
  int writes = 0;
  for (int failAt = 0;; ++failAt) {
    SCOPED_TRACE(failAt);
    OrderStation s(dir.path());
    prepare(s);
    const int pending = s.cds.totalChangeCount();
    int seen = 0;
    s.provider.setWriteFault([&](int n) {
      seen = n + 1;
      return n == failAt;
    });
    try {
      s.cds.applyUpdates();
    } catch (const DataError& e) {
      EXPECT_EQ(e.kind(), DataErrorKind::Engine) << e.what();
      EXPECT_EQ(dir.rows("SAH_MAST"), headersBefore);
      EXPECT_EQ(lineKeys(), linesBefore);
      EXPECT_EQ(dir.walk("SAL_MAST", "SAL_MAST", "SAL_NO"), tagBefore);  // the index agrees
      EXPECT_EQ(s.cds.totalChangeCount(), pending);
      continue;
    }
    writes = seen;  // no fault left to inject: every write has been failed once
    break;
  }
  EXPECT_EQ(writes, 6);  // header renumbered, its 2 lines (one renumbered, one deleted), new line, new header, its line
  EXPECT_EQ(lineKeys(), (std::vector<QString>{"20100203002/01/P9", "20100203005/02/P2", "20100203005/03/P3",
                                              "20100203006/01/P6"}));
}

// One customer station with keys stored once, as the edit windows set it.
struct CustomerStation {
  explicit CustomerStation(const std::string& dir) : db(dir) {
    db.engine().settings().lockAttempts = 1;
    customers.setPersistentFields({persistent("V_NO", {}, true), persistent("V_NAME")});
    customers.open();
    provider.options().uniqueKey = true;
    cds.setProvider(&provider);
    cds.open();
  }
  void add(const char* number) {
    cds.append();
    cds.fieldByName("V_NO").setString(QString::fromLatin1(number));
    cds.fieldByName("V_NAME").setString(QStringLiteral("新客戶"));
    cds.post();
  }
  // Loads stored record `recordNumber` into the buffer, as the list does.
  void load(std::uint32_t recordNumber) {
    provider.setBeforeGetRecords([this, recordNumber](DataSetProvider&) { customers.goToRecord(recordNumber); });
    cds.close();
    cds.open();
  }
  DataErrorKind applyError() {
    try {
      cds.applyUpdates();
    } catch (const DataError& e) {
      return e.kind();
    }
    return DataErrorKind::NotOpen;  // stands for "applied"
  }

  Database db;
  TableCursor customers{db, "VND_MAST", "VND_MAST"};
  TTkoDataSetProvider provider{customers};
  ClientDataSet cds;
};

TEST_F(ProviderTest, AKeyIsStoredOnceAndTheRecordTheUserIsOnIsTheOneWritten) {
  constexpr DataErrorKind kApplied = DataErrorKind::NotOpen;
  CustomerStation mine(dir.path()), theirs(dir.path());
  // Both stations found C300 free; the second apply is refused, nothing stored twice.
  mine.add("C300");
  theirs.add("C300");
  EXPECT_EQ(mine.applyError(), kApplied);
  const std::string before = dir.bytes("VND_MAST");
  EXPECT_EQ(theirs.applyError(), DataErrorKind::DuplicateKey);
  EXPECT_EQ(dir.bytes("VND_MAST"), before);
  theirs.cds.cancelUpdates();

  // The check holds the append lock: while another station appends, the save waits (here: refused as locked).
  {
    TableCursor appender(theirs.db, "VND_MAST", "VND_MAST");
    appender.open();
    ASSERT_TRUE(appender.table().lockAppend().ok());
    mine.add("D400");
    EXPECT_EQ(mine.applyError(), DataErrorKind::Locked);
    mine.cds.cancelUpdates();
  }

  // A changed key may not take one that exists; a free one it may.
  mine.load(2);  // B100
  mine.cds.edit();
  mine.cds.fieldByName("V_NO").setString("A100");
  mine.cds.post();
  EXPECT_EQ(mine.applyError(), DataErrorKind::DuplicateKey);
  mine.cds.cancelUpdates();
  mine.load(2);
  mine.cds.edit();
  mine.cds.fieldByName("V_NO").setString("B200");
  mine.cds.post();
  EXPECT_EQ(mine.applyError(), kApplied);

  // Older data holding A100 twice: the second record is the one written.
  dir.add("VND_MAST", {{"V_NO", "A100"}, {"V_NAME", "舊資料重號"}});  // record 4
  mine.load(4);
  mine.cds.edit();
  mine.cds.fieldByName("V_NAME").setString(QStringLiteral("改第二筆"));
  mine.cds.post();
  mine.provider.setTargetRecord(4);
  EXPECT_EQ(mine.applyError(), kApplied);
  auto rows = dir.rows("VND_MAST");
  EXPECT_EQ(rows[0].at("V_NAME"), QStringLiteral("晴禾早餐"));
  EXPECT_EQ(rows[3].at("V_NAME"), QStringLiteral("改第二筆"));
  EXPECT_EQ(mine.provider.targetRecord(), 0u);  // one apply only

  // The user's record no longer holds the key (changed at another station): refused, not written elsewhere.
  mine.load(4);
  {
    TableCursor other(theirs.db, "VND_MAST", "VND_MAST");
    other.open();
    other.goToRecord(4);
    other.edit();
    other.setFieldText("V_NO", "E500");
    other.post();
  }
  mine.cds.edit();
  mine.cds.fieldByName("V_NAME").setString(QStringLiteral("不該寫入"));
  mine.cds.post();
  mine.provider.setTargetRecord(4);
  const std::string stored = dir.bytes("VND_MAST");
  EXPECT_EQ(mine.applyError(), DataErrorKind::RecordChanged);
  EXPECT_EQ(dir.bytes("VND_MAST"), stored);
}

}  // namespace

namespace {

// Writes in other tables that belong to an apply go with it or not at all.
TEST(RelatedChangesTest, AreWrittenWithTheDatasetsChangesOrNotAtAll) {
  datatest::DataDir dir({"VND_MAST", "PRD_MAST"});
  dir.add("VND_MAST", {{"V_NO", "A100"}, {"V_NAME", "晴禾早餐"}});
  dir.add("PRD_MAST", {{"P_NO", "P001"}, {"P_NAME", "白土司"}, {"P_AMOUNT", "50"}});
  dir.add("PRD_MAST", {{"P_NO", "P002"}, {"P_NAME", "鮮奶"}, {"P_AMOUNT", "7"}});
  Database db(dir.path());
  TableCursor customers(db, "VND_MAST", "VND_MAST");
  TableCursor products(db, "PRD_MAST", "PRD_MAST");
  customers.open();
  products.open();
  TTkoDataSetProvider provider(customers);
  ClientDataSet cds;
  cds.setProvider(&provider);
  cds.open();
  bool missingFound = true;
  provider.setRelatedChanges([&](RelatedChanges& related) {
    EXPECT_TRUE(related.lock(products, {{"P_NO", FieldValue::string("P002")}}));
    related.edit(products, {{"P_NO", FieldValue::string("P001")}}, [](RelatedRecord& r) {
      // Read under the lock: what is stored now, whoever wrote it last.
      r.set("P_AMOUNT", FieldValue::currency(r.value("P_AMOUNT").toCurrency() - Currency::fromInteger(10)));
    });
    missingFound = related.edit(products, {{"P_NO", FieldValue::string("P999")}}, [](RelatedRecord&) {});
    related.append(products, [](RelatedRecord& r) {
      r.set("P_NO", FieldValue::string("P003"));
      r.set("P_NAME", FieldValue::string(QStringLiteral("豆漿")));
    });
    EXPECT_TRUE(related.remove(products, {{"P_NO", FieldValue::string("P002")}}));
  });
  const auto change = [&] {
    cds.edit();
    cds.fieldByName("V_NAME").setString(QStringLiteral("晴禾早餐二店"));
    cds.post();
  };

  // A write that fails (the last of four: the lock and the removal of P002 are one step) undoes them all.
  change();
  const std::string customersBefore = dir.bytes("VND_MAST");
  provider.setWriteFault([](int write) { return write == 3; });
  EXPECT_THROW(cds.applyUpdates(), DataError);
  EXPECT_EQ(dir.bytes("VND_MAST"), customersBefore);
  EXPECT_EQ(dir.walk("PRD_MAST", "PRD_MAST", "P_NO"), (std::vector<QString>{"P001", "P002"}));

  provider.setWriteFault(nullptr);
  cds.applyUpdates();
  EXPECT_FALSE(missingFound);
  EXPECT_EQ(dir.rows("VND_MAST")[0].at("V_NAME"), QStringLiteral("晴禾早餐二店"));
  EXPECT_EQ(dir.walk("PRD_MAST", "PRD_MAST", "P_NO"), (std::vector<QString>{"P001", "P003"}));
  EXPECT_EQ(dir.rows("PRD_MAST")[0].at("P_AMOUNT"), QStringLiteral("40"));
}

}  // namespace
