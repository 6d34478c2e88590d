// client_dataset_test.cpp: the record buffer: its net change log and the
// batch replay of it, cancelling, nested detail rows, aggregates, and the
// field and dataset events.
#include <gtest/gtest.h>

#include <map>

#include "backoffice/data/client_dataset.h"
#include "backoffice/data/data_error.h"
#include "backoffice/data/number_text.h"

namespace {

using namespace backoffice::data;

// Only name, type and size are set; every other member keeps FieldDef's default, and tests set
// further flags on the returned copy.
FieldDef def(const char* name, FieldType type, int size = 0) {
  FieldDef d;
  d.name = name;
  d.type = type;
  d.size = size;
  return d;
}

FieldValue str(const char* s) { return FieldValue::string(QString::fromUtf8(s)); }
// Currency::fromInteger gives whole units, so money(350) is 350 and the aggregates show it as
// "350".
FieldValue money(int v) { return FieldValue::currency(Currency::fromInteger(v)); }

// A detail row holds SEQ_NO and S_SUM, with no nested rows of its own.
PacketRow line(const char* seq, int sum) { return {{str(seq), money(sum)}, {}}; }

// Two orders: 001 with lines 01 (100) and 02 (250), 002 with line 01 (40).
DataPacket ordersPacket() {
  DataPacket p;
  // SAL_NO and SEQ_NO are the keyForUpdate fields; V_NO is required, and its displayLabel is the
  // name the required-field error quotes; E_TOT_SUM's picture groups thousands, so 1234567 shows
  // as "1,234,567".
  FieldDef no = def("SAL_NO", FieldType::String, 11);
  no.keyForUpdate = true;
  FieldDef customer = def("V_NO", FieldType::String, 5);
  customer.required = true;
  customer.displayLabel = QStringLiteral("客戶編號");
  FieldDef total = def("E_TOT_SUM", FieldType::Currency);
  total.displayPicture = QStringLiteral("##,###,##0;-#,###,##0");
  // The SAL_MAST column is a DataSet field; its nestedFields give the layout of the lines that
  // nestedDataSet("SAL_MAST") shows.
  FieldDef lines = def("SAL_MAST", FieldType::DataSet);
  FieldDef seq = def("SEQ_NO", FieldType::String, 2);
  seq.keyForUpdate = true;
  lines.nestedFields = {seq, def("S_SUM", FieldType::Currency)};
  p.fields = {no, customer, total, lines};
  // Each row is its column values, with {} in the DataSet column, followed by its nested rows; the
  // header totals 350 and 40 equal the line sums 100+250 and 40.
  p.rows.push_back({{str("001"), str("A100"), money(350), {}}, {{line("01", 100), line("02", 250)}}});
  p.rows.push_back({{str("002"), str("B200"), money(40), {}}, {{line("01", 40)}}});
  return p;
}

// Lists the log's entry kinds in log order, so a row changed several times still shows as a single
// net kind.
std::vector<ChangeKind> kinds(const ClientDataSet& ds) {
  std::vector<ChangeKind> out;
  for (const Change& c : ds.changeLog().entries()) out.push_back(c.kind);
  return out;
}

class ClientDataSetTest : public ::testing::Test {
 protected:
  ClientDataSetTest() {
    orders.loadPacket(ordersPacket());
  }
  DataField& f(const char* name) { return orders.fieldByName(name); }
  // The lines dataset follows the current orders row: on 001 it has two rows, and after
  // orders.next() it has 002's single line.
  ClientDataSet& lines() { return orders.nestedDataSet("SAL_MAST"); }

  ClientDataSet orders{"cdsMaster"};
};

// Each case acts on a freshly loaded dataset and expects the net change: editing a value back or
// posting it unchanged logs nothing, an insert stays an Insert through later edits, an inserted
// row deleted again leaves no entry, and a modified row that is deleted becomes a Delete.
TEST_F(ClientDataSetTest, ChangeLogKeepsOneNetEntryPerRow) {
  struct Case {
    const char* name;
    std::function<void(ClientDataSet&)> act;
    std::vector<ChangeKind> expected;
  } cases[] = {
      {"modify", [](ClientDataSet& d) { d.edit(); d.fieldByName("V_NO").setString("A101"); d.post(); },
       {ChangeKind::Modify}},
      {"modify back", [](ClientDataSet& d) {
         d.edit(); d.fieldByName("V_NO").setString("A101"); d.post();
         d.edit(); d.fieldByName("V_NO").setString("A100"); d.post();
       }, {}},
      {"post unchanged", [](ClientDataSet& d) { d.edit(); d.fieldByName("V_NO").setString("A100"); d.post(); }, {}},
      {"insert then edit", [](ClientDataSet& d) {
         d.append(); d.fieldByName("SAL_NO").setString("003"); d.fieldByName("V_NO").setString("C1"); d.post();
         d.edit(); d.fieldByName("V_NO").setString("C2"); d.post();
       }, {ChangeKind::Insert}},
      {"insert then delete", [](ClientDataSet& d) {
         d.append(); d.fieldByName("SAL_NO").setString("003"); d.fieldByName("V_NO").setString("C1"); d.post();
         d.deleteRecord();
       }, {}},
      {"modify then delete", [](ClientDataSet& d) {
         d.edit(); d.fieldByName("V_NO").setString("A101"); d.post(); d.deleteRecord();
       }, {ChangeKind::Delete}},
      {"two rows", [](ClientDataSet& d) {
         // The delete made first is listed first, then the modify of row 001.
         d.last(); d.deleteRecord(); d.first(); d.edit(); d.fieldByName("E_TOT_SUM").setInteger(1); d.post();
       }, {ChangeKind::Delete, ChangeKind::Modify}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ClientDataSet d;
    d.loadPacket(ordersPacket());
    c.act(d);
    EXPECT_EQ(kinds(d), c.expected);
    // With no nested lines touched, changeCount equals the number of net entries.
    EXPECT_EQ(d.changeCount(), static_cast<int>(c.expected.size()));
    d.checkInvariants();
  }
  // Before values are the row as loaded, whatever happened in between.
  orders.edit();
  f("V_NO").setString("A101");
  orders.post();
  orders.deleteRecord();
  ASSERT_EQ(orders.changeLog().entries().size(), 1u);
  EXPECT_EQ(orders.changeLog().entries()[0].before[1], str("A100"));
}

// Replays a batch into a map standing in for the two tables.
class MapTables : public ChangeLog::Handler {
 public:
  std::map<QString, QString> headers;                   // SAL_NO -> V_NO
  std::map<std::pair<QString, QString>, Currency> lines;  // (SAL_NO, SEQ_NO) -> S_SUM
  // Each callback appends its sign (+ insert, * modify, - delete), H or L for header or line, and
  // the key, so the test can check the replay order.
  std::vector<std::string> order;

  void inserted(const ChangeContext& where, const RecordImage& after) override {
    // An empty datasetField marks a header; for a line the order number comes from the master's
    // image, because a line row holds only SEQ_NO and S_SUM.
    if (where.datasetField.empty()) {
      headers[after.value("SAL_NO").toString()] = after.value("V_NO").toString();
      order.push_back("+H" + after.value("SAL_NO").toString().toStdString());
    } else {
      lines[{where.masterAfter->value("SAL_NO").toString(), after.value("SEQ_NO").toString()}] =
          after.value("S_SUM").toCurrency();
      order.push_back("+L" + after.value("SEQ_NO").toString().toStdString());
    }
  }
  void modified(const ChangeContext& where, const RecordImage& before, const RecordImage& after) override {
    if (where.datasetField.empty()) {
      // Erasing under the before key first lets a changed SAL_NO move the header instead of
      // leaving the old key in the map.
      headers.erase(before.value("SAL_NO").toString());
      headers[after.value("SAL_NO").toString()] = after.value("V_NO").toString();
      order.push_back("*H" + after.value("SAL_NO").toString().toStdString());
    } else {
      lines[{where.masterAfter->value("SAL_NO").toString(), before.value("SEQ_NO").toString()}] =
          after.value("S_SUM").toCurrency();
      order.push_back("*L" + after.value("SEQ_NO").toString().toStdString());
    }
  }
  void deleted(const ChangeContext& where, const RecordImage& before) override {
    if (where.datasetField.empty()) {
      headers.erase(before.value("SAL_NO").toString());
      order.push_back("-H" + before.value("SAL_NO").toString().toStdString());
    } else {
      // A deleted line is keyed through the master's before image, the header as it stood before
      // the batch.
      lines.erase({where.masterBefore->value("SAL_NO").toString(), before.value("SEQ_NO").toString()});
      order.push_back("-L" + before.value("SEQ_NO").toString().toStdString());
    }
  }
};

TEST_F(ClientDataSetTest, ReplaysAsABatchHeaderBeforeItsNewLinesAndAfterItsDeletedOnes) {
  MapTables tables;
  tables.headers = {{"001", "A100"}, {"002", "B200"}};
  tables.lines = {{{"001", "01"}, Currency::fromInteger(100)},
                  {{"001", "02"}, Currency::fromInteger(250)},
                  {{"002", "01"}, Currency::fromInteger(40)}};

  // Order 001: only a line changes. Order 002: deleted with its line. Order 003: new, with two lines.
  lines().first();
  lines().edit();
  lines().fieldByName("S_SUM").setInteger(120);
  lines().post();
  orders.last();
  lines().deleteRecord();
  orders.deleteRecord();
  orders.append();
  f("SAL_NO").setString("003");
  f("V_NO").setString("C300");
  lines().append();
  lines().fieldByName("SEQ_NO").setString("01");
  lines().fieldByName("S_SUM").setInteger(7);
  lines().append();  // posts the first line
  lines().fieldByName("SEQ_NO").setString("02");
  lines().fieldByName("S_SUM").setInteger(8);
  orders.post();  // posts the pending line, then the header
  // changeCount counts the header level only, here 002's delete and 003's insert; totalChangeCount
  // also counts the entries in the nested lines.
  EXPECT_EQ(orders.changeCount(), 2);
  EXPECT_EQ(orders.totalChangeCount(), 5);

  orders.replayChanges(tables);
  // A deleted header's lines come before it, a new header comes before its new lines, and 001's
  // modified line, whose header did not change, comes last.
  EXPECT_EQ(tables.order, (std::vector<std::string>{"-L01", "-H002", "+H003", "+L01", "+L02", "*L01"}));
  EXPECT_EQ(tables.headers, (std::map<QString, QString>{{"001", "A100"}, {"003", "C300"}}));
  EXPECT_EQ(tables.lines, (std::map<std::pair<QString, QString>, Currency>{
                              {{"001", "01"}, Currency::fromInteger(120)},
                              {{"001", "02"}, Currency::fromInteger(250)},
                              {{"003", "01"}, Currency::fromInteger(7)},
                              {{"003", "02"}, Currency::fromInteger(8)}}));

  // Merging folds the changes into the loaded rows and empties the log, so a second replay calls
  // no handler at all.
  orders.mergeChangeLog();
  EXPECT_EQ(orders.totalChangeCount(), 0);
  MapTables nothing;
  orders.replayChanges(nothing);
  EXPECT_TRUE(nothing.order.empty());
}

TEST_F(ClientDataSetTest, CancelsAllPendingChangesOrOnlyTheCurrentRecords) {
  orders.edit();
  f("V_NO").setString("A999");
  orders.post();
  lines().last();
  lines().deleteRecord();
  orders.last();
  orders.edit();
  f("V_NO").setString("B999");
  orders.post();
  orders.append();
  f("SAL_NO").setString("009");
  f("V_NO").setString("Z");
  orders.post();
  ASSERT_EQ(orders.totalChangeCount(), 4);

  // Record 2 is order 002; revertRecord undoes only its edit, so 001's edit and the new 009 are
  // the two entries left at the header level.
  orders.moveToRecNo(2);
  orders.revertRecord();  // only order 002
  EXPECT_EQ(f("V_NO").asString(), QStringLiteral("B200"));
  EXPECT_EQ(orders.changeCount(), 2);

  orders.edit();
  f("V_NO").setString("typing");
  orders.cancelUpdates();  // the edit in progress goes too
  EXPECT_EQ(orders.state(), DataSetState::Browse);
  EXPECT_EQ(orders.totalChangeCount(), 0);
  EXPECT_EQ(orders.recordCount(), 2);
  orders.first();
  EXPECT_EQ(f("V_NO").asString(), QStringLiteral("A100"));
  EXPECT_EQ(lines().recordCount(), 2);
  lines().last();
  EXPECT_EQ(lines().fieldByName("SEQ_NO").asString(), QStringLiteral("02"));
  orders.checkInvariants();
  lines().checkInvariants();
}

TEST_F(ClientDataSetTest, AggregatesAreThoseOfThePostedRowsOfTheCurrentMaster) {
  lines().addAggregate("maxno", AggregateKind::Max, "SEQ_NO");
  lines().addAggregate("tot", AggregateKind::Sum, "S_SUM");
  auto text = [&](const char* name) { return lines().aggregate(name)->text(); };
  EXPECT_EQ(text("maxno"), QStringLiteral("02"));
  EXPECT_EQ(text("tot"), QStringLiteral("350"));
  lines().append();
  lines().fieldByName("SEQ_NO").setString("03");
  lines().fieldByName("S_SUM").setFloat(12.5);
  // An appended line counts only once it is posted; after that the sum becomes 350 + 12.5 = 362.5
  // and is shown with its decimal.
  EXPECT_EQ(text("tot"), QStringLiteral("350"));  // not posted yet
  lines().post();
  EXPECT_EQ(text("maxno"), QStringLiteral("03"));
  EXPECT_EQ(text("tot"), QStringLiteral("362.5"));
  lines().first();
  lines().deleteRecord();
  EXPECT_EQ(text("tot"), QStringLiteral("262.5"));
  orders.last();
  // Moving the master to 002 recomputes over its single line, 40.
  EXPECT_EQ(text("tot"), QStringLiteral("40"));
  lines().deleteRecord();
  EXPECT_TRUE(lines().aggregate("maxno")->value().isNull());  // no lines: null, shown as ""
  // With no rows, the sum's text is empty.
  EXPECT_EQ(text("tot"), QString());
}

TEST_F(ClientDataSetTest, FieldEventsValidateChangeAndShow) {
  std::vector<QString> changes;
  // Any value that starts with 'X' is rejected; the setter throws FieldRejected with the
  // validator's text, the field keeps "A555", and onChange does not run, so `changes` holds only
  // "A555".
  f("V_NO").onValidate = [](const DataField&, const FieldValue& v) {
    return v.toString().startsWith(QLatin1Char('X')) ? FieldVerdict::reject(QStringLiteral("請輸入空白或1"))
                                                     : FieldVerdict::accept();
  };
  f("V_NO").onChange = [&](DataField& field) { changes.push_back(field.asString()); };
  // displayText() calls onGetText with forDisplay true and editText() calls it with false, as the
  // checks below show.
  f("V_NO").onGetText = [](const DataField& field, bool forDisplay) {
    return forDisplay ? QStringLiteral("客戶 ") + field.asString() : field.asString();
  };
  orders.edit();
  f("V_NO").setString("A555");
  try {
    f("V_NO").setString("X1");
    ADD_FAILURE() << "accepted";
  } catch (const DataError& e) {
    EXPECT_EQ(e.kind(), DataErrorKind::FieldRejected);
    EXPECT_EQ(e.text(), QStringLiteral("請輸入空白或1"));
  }
  EXPECT_EQ(f("V_NO").asString(), QStringLiteral("A555"));  // the old value stays
  EXPECT_EQ(changes, (std::vector<QString>{"A555"}));
  EXPECT_EQ(f("V_NO").displayText(), QStringLiteral("客戶 A555"));
  EXPECT_EQ(f("V_NO").editText(), QStringLiteral("A555"));

  // A currency field takes digit text and shows it through its picture; "12a" throws, and the
  // stored value stays 1234567.
  f("E_TOT_SUM").setString("1234567");
  EXPECT_EQ(f("E_TOT_SUM").displayText(), QStringLiteral("1,234,567"));
  EXPECT_THROW(f("E_TOT_SUM").setString("12a"), DataError);
  EXPECT_EQ(f("E_TOT_SUM").asInteger(), 1234567);
  orders.cancel();
  // After cancel the dataset is browsing, and setting a field throws.
  EXPECT_THROW(f("V_NO").setString("A1"), DataError);  // browsing

  ClientDataSet dated;
  FieldDef day = def("S_DATE", FieldType::String, 8);
  // With this mask the field stores only the typed digits: edit text "2010/02/03" is stored as
  // "20100203" and shown with slashes again when edited.
  day.editMask = QStringLiteral("9999/99/99;0;_");
  dated.createDataSet({day, def("D", FieldType::Date)});
  dated.append();
  dated.fieldByName("S_DATE").setEditText(QStringLiteral("2010/02/03"));
  EXPECT_EQ(dated.fieldByName("S_DATE").asString(), QStringLiteral("20100203"));
  EXPECT_EQ(dated.fieldByName("S_DATE").editText(), QStringLiteral("2010/02/03"));
  // A Date field takes CCYYMMDD text, shows it as CCYY/MM/DD, and refuses an impossible date such
  // as 20100230.
  dated.fieldByName("D").setString("20100203");
  EXPECT_EQ(dated.fieldByName("D").displayText(), QStringLiteral("2010/02/03"));
  EXPECT_THROW(dated.fieldByName("D").setString("20100230"), DataError);
}

TEST_F(ClientDataSetTest, DataSetEventsRequiredFieldsAndTheCodePage) {
  std::vector<std::string> seen;
  // log() returns a handler that records its name; `what` is captured by value because log() has
  // returned before the handler runs.
  auto log = [&](const char* what) { return [&seen, what](ClientDataSet&) { seen.push_back(what); }; };
  DataSetEvents& ev = orders.events();
  ev.beforeInsert = log("beforeInsert");
  ev.onNewRecord = [&](ClientDataSet& d) { seen.push_back("onNewRecord"); d.fieldByName("E_TOT_SUM").setInteger(0); };
  ev.afterInsert = log("afterInsert");
  ev.beforePost = log("beforePost");
  ev.afterPost = log("afterPost");
  ev.beforeCancel = log("beforeCancel");
  ev.afterCancel = log("afterCancel");
  ev.beforeDelete = log("beforeDelete");
  ev.afterDelete = log("afterDelete");
  ev.afterScroll = log("afterScroll");

  orders.append();
  // A value set in onNewRecord does not mark the record as modified, so checkBrowseMode cancels
  // the new record instead of posting it, firing the cancel events and a second afterScroll.
  EXPECT_FALSE(orders.isModified());  // defaults of a new record are no typing
  orders.checkBrowseMode();           // so an untouched new record is dropped
  EXPECT_EQ(seen, (std::vector<std::string>{"beforeInsert", "onNewRecord", "afterInsert", "afterScroll",
                                            "beforeCancel", "afterCancel", "afterScroll"}));
  seen.clear();
  orders.append();
  f("SAL_NO").setString("003");
  // Posting without V_NO throws FieldRequired with the display label in its text, and the dataset
  // stays in Insert so the value can still be typed.
  try {
    orders.post();
    ADD_FAILURE() << "posted without a customer";
  } catch (const DataError& e) {
    EXPECT_EQ(e.kind(), DataErrorKind::FieldRequired);
    EXPECT_EQ(e.text(), QStringLiteral("Field '客戶編號' must have a value"));
    EXPECT_EQ(e.fieldName(), "V_NO");
  }
  EXPECT_EQ(orders.state(), DataSetState::Insert);

  // Under code page 950, a character outside that page gives NotInCodePage, and a value too long
  // for the 5-wide field gives FieldTooLong; fitProblem reports a reason before post() throws.
  orders.setCodePage(950);
  struct Case {
    const char* value;
    DataErrorKind kind;
  } refused[] = {{"门", DataErrorKind::NotInCodePage}, {"早餐店", DataErrorKind::FieldTooLong}};  // 6 bytes into 5
  for (const auto& c : refused) {
    SCOPED_TRACE(c.value);
    f("V_NO").setString(QString::fromUtf8(c.value));
    EXPECT_FALSE(f("V_NO").fitProblem(f("V_NO").asString()).isEmpty());
    try {
      orders.post();
      ADD_FAILURE() << "posted";
    } catch (const DataError& e) {
      EXPECT_EQ(e.kind(), c.kind);
    }
  }
  f("V_NO").setString(QStringLiteral("早餐"));
  // A beforePost handler that throws stops the post; the record stays in Insert, so the post after
  // the handler is restored succeeds.
  ev.beforePost = [](ClientDataSet&) { throw DataError(DataErrorKind::Aborted, "stopped"); };
  EXPECT_THROW(orders.post(), DataError);
  ev.beforePost = log("beforePost");
  seen.clear();
  orders.post();
  // A delete fires beforeDelete, afterDelete, then afterScroll as the dataset moves to another
  // row.
  orders.deleteRecord();
  EXPECT_EQ(seen, (std::vector<std::string>{"beforePost", "afterPost", "beforeDelete", "afterDelete", "afterScroll"}));
}

TEST_F(ClientDataSetTest, NestedRowsTravelWithTheirMasterRow) {
  EXPECT_EQ(lines().recordCount(), 2);
  orders.next();
  EXPECT_EQ(lines().recordCount(), 1);
  EXPECT_EQ(lines().fieldByName("S_SUM").asInteger(), 40);

  // Lines typed for a new header belong to it once it is posted...
  orders.append();
  f("SAL_NO").setString("003");
  f("V_NO").setString("C300");
  EXPECT_TRUE(lines().isEmpty());
  lines().append();
  lines().fieldByName("SEQ_NO").setString("01");
  lines().post();
  // Posting a nested line marks the unposted header as modified, and posting the header attaches
  // the line to 003.
  EXPECT_TRUE(orders.isModified());
  orders.post();
  orders.first();
  orders.last();
  EXPECT_EQ(lines().recordCount(), 1);
  // ...and vanish with it when it is cancelled.
  orders.append();
  f("SAL_NO").setString("004");
  lines().append();
  lines().fieldByName("SEQ_NO").setString("01");
  lines().post();
  // Cancelling the unposted header 004 drops its line as well, while 003 keeps its single line,
  // which is the only change in its lines.
  orders.cancel();
  EXPECT_EQ(orders.recordCount(), 3);
  EXPECT_EQ(lines().recordCount(), 1);
  EXPECT_EQ(lines().changeCount(), 1);

  // An empty master: its detail rows cannot be added, and edit() of it appends.
  ClientDataSet none;
  DataPacket empty = ordersPacket();
  empty.rows.clear();
  none.loadPacket(empty);
  // With no master row, appending a detail row throws, and edit() on the empty master starts an
  // insert.
  EXPECT_THROW(none.nestedDataSet("SAL_MAST").append(), DataError);
  none.edit();
  EXPECT_EQ(none.state(), DataSetState::Insert);
  // The nested dataset refuses applyUpdates; changes go through the master.
  EXPECT_THROW(orders.nestedDataSet("SAL_MAST").applyUpdates(), DataError);
}

}  // namespace

namespace {

// A typed number is classified keystroke by keystroke and must fit the
// table's field as typed: never rounded, never cut.
TEST(NumberTextTest, TypedNumbersFitTheTableFieldOrSayWhyNot) {
  EXPECT_EQ(classifyNumberText(QString()), NumberText::Empty);
  // Partial texts are signs or points that could still become a number, and spaces around them are
  // allowed; a trailing minus, a letter, a second point or a doubled sign make the text NotNumber.
  for (const char* partial : {"-", "+", ".", "-.", " - "}) EXPECT_EQ(classifyNumberText(partial), NumberText::Partial);
  for (const char* number : {"1", "-100", "1.", ".5", "1,000"}) EXPECT_EQ(classifyNumberText(number), NumberText::Number);
  for (const char* junk : {"1-", "a", "1.2.3", "--1"}) EXPECT_EQ(classifyNumberText(junk), NumberText::NotNumber);
  // plainNumberText turns full-width digits, sign and point into ASCII and leaves any other
  // character, such as 'a', as it is.
  EXPECT_EQ(plainNumberText(QStringLiteral("－１２．５")), QStringLiteral("-12.5"));
  EXPECT_EQ(plainNumberText(QStringLiteral("１２a")), QStringLiteral("12a"));

  // The width counts sign and point: N(6,0) holds 999999 and -99999 but not 1000000 or -100000,
  // "35.0" fits because its fraction is zero, and an empty text fits.
  FieldDef whole = def("P_AMOUNT", FieldType::Currency);  // N(6,0)
  whole.numberWidth = 6;
  whole.numberDecimals = 0;
  // N(8,2) holds 12345.67, but 123456.7 needs 123456.70, which is 9 characters, and 1.255 has
  // three decimals.
  FieldDef price = def("P_PRICE", FieldType::Currency);  // N(8,2)
  price.numberWidth = 8;
  price.numberDecimals = 2;
  ClientDataSet ds;
  ds.createDataSet({whole, price});
  const struct {
    const char* field;
    const char* text;
    std::optional<DataErrorKind> refusal;
  } cases[] = {
      {"P_AMOUNT", "999999", std::nullopt},
      {"P_AMOUNT", "-99999", std::nullopt},
      {"P_AMOUNT", "", std::nullopt},
      {"P_AMOUNT", "1000000", DataErrorKind::NumberTooWide},
      {"P_AMOUNT", "-100000", DataErrorKind::NumberTooWide},
      {"P_AMOUNT", "35.5", DataErrorKind::TooManyDecimals},
      {"P_AMOUNT", "35.0", std::nullopt},
      {"P_AMOUNT", "-", DataErrorKind::InvalidValue},
      {"P_AMOUNT", "12x", DataErrorKind::InvalidValue},
      {"P_PRICE", "12345.67", std::nullopt},
      {"P_PRICE", "123456.7", DataErrorKind::NumberTooWide},
      {"P_PRICE", "1.255", DataErrorKind::TooManyDecimals},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.field) + " " + c.text);
    // fitError returns the error instead of throwing it, and the error names the field it refused.
    const std::optional<DataError> error = ds.fieldByName(c.field).fitError(QString::fromLatin1(c.text));
    ASSERT_EQ(error.has_value(), c.refusal.has_value()) << (error ? error->what() : "");
    if (error) {
      EXPECT_EQ(error->kind(), *c.refusal);
      EXPECT_EQ(error->fieldName(), c.field);
    }
  }
}

}  // namespace
