// order_entry_rules.cpp: see order_entry_rules.h.
#include "backoffice/sales/order/order_entry_rules.h"

#include "backoffice/data/data_error.h"
#include "backoffice/sales/order/order_refused.h"
#include "schema/table_schema.h"

namespace backoffice::sales {

namespace {

namespace fields = schema::fields;
using data::ClientDataSet;
using data::DataField;
using data::FieldDef;
using data::FieldType;
using framework::EditState;

// Copies a name from the schema's string_view constants into an owned std::string, the form the
// framework's table and key names take.
std::string nameOf(std::string_view name) { return std::string(name); }

// A text field `size` characters wide, built by data::stringField.
FieldDef text(std::string_view name, const QString& label, int size) { return data::stringField(name, label, size); }

// A currency field; with `picture` it is shown through kAmountPicture, without it (prices,
// quantities, toast parts) it keeps the field's own display.
FieldDef amount(std::string_view name, const QString& label, bool picture) {
  FieldDef def = data::currencyField(name, label);
  if (picture) def.displayPicture = OrderEntryRules::kAmountPicture;
  return def;
}

// Every rule reaches its fields by name through these helpers, on the header or on the lines
// alike.
DataField& field(const ClientDataSet& dataSet, std::string_view name) { return dataSet.fieldByName(name); }

Currency amountOf(const ClientDataSet& dataSet, std::string_view name) { return field(dataSet, name).asCurrency(); }
QString textOf(const ClientDataSet& dataSet, std::string_view name) { return field(dataSet, name).asString(); }

}  // namespace

framework::EditTableSetup OrderEntryRules::setup() {
  // SAL_NO is marked as the record's update key and is also the only key named in the setup.
  FieldDef number = text(fields::kOrderNumber, QStringLiteral("銷售單號"), 11);
  number.keyForUpdate = true;
  FieldDef date = text(fields::kSaleDate, QStringLiteral("銷售日期"), 8);
  // The date is stored as eight digits (onHeaderNew writes yyyyMMdd) and typed through a
  // 9999/99/99 mask.
  date.editMask = QStringLiteral("9999/99/99;0;_");
  const std::string table = nameOf(schema::kOrderHeadersTable);
  return {table,
          table,
          {number, date, text(fields::kCustomerNumber, QStringLiteral("客戶編號"), 5),
           text(fields::kBreakfastShop, QStringLiteral("早餐"), 1), text(fields::kDriverNumber, QStringLiteral("司機編號"), 3),
           text(fields::kRoute, QStringLiteral("路線"), 2), amount(fields::kCarriedBalance, QStringLiteral("前期未收"), true),
           text(fields::kCarriedFromOrder, QStringLiteral("上次單號"), 11), text(fields::kRun, QStringLiteral("趟別"), 1),
           amount(fields::kOrderAmount, QStringLiteral("本次金額"), true),
           amount(fields::kReceivable, QStringLiteral("應收金額"), true),
           text(fields::kPaidOnDelivery, QStringLiteral("現收"), 1)},
          {nameOf(fields::kOrderNumber)},
          {},
          kCaption};
}

std::vector<FieldDef> OrderEntryRules::lineFields() {
  // A line is identified by its order number together with its two-digit sequence, so both are
  // marked for update.
  FieldDef number = text(fields::kOrderNumber, QStringLiteral("銷售單號"), 11);
  number.keyForUpdate = true;
  FieldDef sequence = text(fields::kSequence, QStringLiteral("序"), 2);
  sequence.keyForUpdate = true;
  FieldDef product = text(fields::kProductCode, QStringLiteral("商品代號"), 4);
  // Required, so CheckRequiredFields in onLineBeforePost refuses a line posted without a product.
  product.required = true;
  return {number,
          text(fields::kSaleDate, QStringLiteral("銷售日期"), 8),
          text(fields::kCustomerNumber, QStringLiteral("客戶編號"), 5),
          text(fields::kDriverNumber, QStringLiteral("司機編號"), 3),
          sequence,
          product,
          amount(fields::kLinePrice, QStringLiteral("單價"), false),
          amount(fields::kLineQuantity, QStringLiteral("數量"), false),
          amount(fields::kLineAmount, QStringLiteral("金額"), true),
          text(fields::kProductKind, QStringLiteral("分類"), 1),
          amount(fields::kToastThick, QStringLiteral("厚片"), false),
          amount(fields::kToastCrustless, QStringLiteral("切邊"), false),
          amount(fields::kToastPlain, QStringLiteral("普通"), false),
          amount(fields::kToastWholeWheat, QStringLiteral("全麥"), false)};
}

QString OrderEntryRules::kindText(const QString& kind) {
  static const QString kNames[] = {QStringLiteral("漢堡"), QStringLiteral("土司"), QStringLiteral("牛奶"),
                                   QStringLiteral("豆漿"), QStringLiteral("雜貨")};
  // Maps "1" to "5" onto the five names by kind[0] - '1', e.g. "2" gives index 1, 土司; blank,
  // longer or other text comes back unchanged.
  if (kind.size() == 1 && kind[0] >= QLatin1Char('1') && kind[0] <= QLatin1Char('5')) return kNames[kind[0].unicode() - '1'];
  return kind;
}

// Serves both as the validator of ACC_OK and V_SORT and as the test that decides whether a
// customer's breakfast flag is copied.
bool OrderEntryRules::isFlagValue(const QString& text) {
  // Any text found inside "1 ": blank, "1", "1 ", " ".
  return text.isEmpty() || QStringLiteral("1 ").contains(text);
}

// The date source defaults to the system clock; setToday replaces it.
OrderEntryRules::OrderEntryRules(framework::EditController& controller, OrderTables& tables,
                                 OrderNumbering::DrawNext drawNext)
    : m_controller(controller), m_tables(tables), m_drawNext(std::move(drawNext)), m_today([] {
        return QDate::currentDate();
      }) {}

// Must run before the controller's create(), so the lines cursor is opened with these fields.
void OrderEntryRules::prepare() { m_tables.lines().setPersistentFields(lineFields()); }

// The lines are the header's nested dataset named after the lines cursor, so they follow whichever
// header record is current.
ClientDataSet& OrderEntryRules::lines() const { return header().nestedDataSet(m_tables.lines().name()); }

void OrderEntryRules::bind() {
  ClientDataSet& h = header();
  h.events().onNewRecord = [this](ClientDataSet&) { onHeaderNew(); };
  // A freshly inserted header has no posted lines, so both running totals restart at zero.
  h.events().afterInsert = [this](ClientDataSet&) { m_postedTotal = m_previousLineAmount = Currency(); };
  // Moving to another stored order takes its stored E_TOT_SUM as the base that onLineAmountChanged
  // adds to.
  h.events().afterScroll = [this](ClientDataSet& ds) { m_postedTotal = amountOf(ds, fields::kOrderAmount); };
  field(h, fields::kCustomerNumber).onChange = [this](DataField&) { onCustomerChanged(); };
  field(h, fields::kCarriedBalance).onChange = [this](DataField&) { updateReceivable(); };
  field(h, fields::kOrderAmount).onChange = [this](DataField&) { updateReceivable(); };
  // Rejects with a message any proposed value that isFlagValue refuses, so ACC_OK and V_SORT hold
  // only blank or "1".
  const auto flagRule = [this](const DataField&, const data::FieldValue& proposed) {
    if (isFlagValue(proposed.toString())) return data::FieldVerdict::accept();
    return data::FieldVerdict::reject(QStringLiteral("請輸入空白或1"));
  };
  field(h, fields::kPaidOnDelivery).onValidate = flagRule;
  field(h, fields::kBreakfastShop).onValidate = flagRule;

  ClientDataSet& l = lines();
  // Each aggregate is added only when absent, so a second bind() does not add it twice; "maxno"
  // feeds line numbering, "tot" the order total.
  if (l.aggregate("maxno") == nullptr) l.addAggregate("maxno", data::AggregateKind::Max, nameOf(fields::kSequence));
  if (l.aggregate("tot") == nullptr) l.addAggregate("tot", data::AggregateKind::Sum, nameOf(fields::kLineAmount));
  // Runs before the row exists, so a refused 100th line is never created.
  l.events().beforeInsert = [this](ClientDataSet&) { onLineInsert(); };
  l.events().afterInsert = [this](ClientDataSet&) { onLineInserted(); };
  l.events().beforePost = [this](ClientDataSet&) { onLineBeforePost(); };
  // Post, delete and cancel all resettle the header total from the "tot" aggregate, replacing the
  // running figure kept while typing.
  l.events().afterPost = [this](ClientDataSet&) { onLineSettled(); };
  l.events().afterDelete = [this](ClientDataSet&) { onLineSettled(); };
  l.events().afterCancel = [this](ClientDataSet&) { onLineSettled(); };
  // Remembers the current line's stored amount so an edit of it can take the old amount back out
  // of the total.
  l.events().afterScroll = [this](ClientDataSet& ds) { m_previousLineAmount = amountOf(ds, fields::kLineAmount); };
  field(l, fields::kProductCode).onChange = [this](DataField&) { onProductChanged(); };
  field(l, fields::kLinePrice).onChange = [this](DataField&) { onPriceOrQuantityChanged(false); };
  // Only a quantity change re-splits the toast; a price change affects the amount alone.
  field(l, fields::kLineQuantity).onChange = [this](DataField&) { onPriceOrQuantityChanged(true); };
  // The plain part has no handler: it is the computed remainder, not an input.
  field(l, fields::kToastThick).onChange = [this](DataField&) { splitToast(); };
  field(l, fields::kToastCrustless).onChange = [this](DataField&) { splitToast(); };
  field(l, fields::kToastWholeWheat).onChange = [this](DataField&) { splitToast(); };
  field(l, fields::kLineAmount).onChange = [this](DataField&) { onLineAmountChanged(); };

  // The framework asks for the related writes at apply time; planEffects supplies them from the
  // current edit state.
  m_controller.provider().setRelatedChanges([this](data::RelatedChanges& changes) { planEffects(changes); });
}

// --- header

void OrderEntryRules::onHeaderNew() {
  // Inquiry starts blank: only what is searched for is typed.
  if (m_controller.editState() != EditState::Add) return;
  ClientDataSet& h = header();
  field(h, fields::kSaleDate).setString(m_today().toString(QStringLiteral("yyyyMMdd")));
  // A placeholder number; beforeAddPost replaces it with the real one just before the header is
  // posted.
  field(h, fields::kOrderNumber).setString(OrderNumbering::kNotYetNumbered);
}

void OrderEntryRules::onCustomerChanged() {
  // m_quiet is set while the save rewrites the lines, so those edits trigger no lookups.
  if (m_quiet) return;
  ClientDataSet& h = header();
  const QString number = textOf(h, fields::kCustomerNumber);
  if (m_controller.editState() == EditState::Add) {
    const std::optional<LatestOrder> latest = m_tables.latestOrder(number);
    // Only an unpaid latest order (blank paid flag) is carried; a latest order marked paid carries
    // nothing.
    if (latest && latest->paid.trimmed().isEmpty()) {
      field(h, fields::kCarriedBalance).setCurrency(latest->receivable);
      field(h, fields::kCarriedFromOrder).setString(latest->number);
    } else if (!textOf(h, fields::kCarriedFromOrder).isEmpty()) {
      // The balance came with a customer chosen before: it is not this one's.
      field(h, fields::kCarriedBalance).setCurrency(Currency());
      field(h, fields::kCarriedFromOrder).setString(QString());
    }
  }
  // Looked up in every state, not only add; an unknown customer leaves driver, route and flag as
  // they were.
  const std::optional<CustomerFacts> customer = m_tables.customer(number);
  if (!customer) return;
  field(h, fields::kDriverNumber).setString(customer->driver);
  field(h, fields::kRoute).setString(customer->route);
  // A stored breakfast value other than blank or "1" is not copied, so the field keeps what it
  // had.
  if (isFlagValue(customer->breakfast)) field(h, fields::kBreakfastShop).setString(customer->breakfast);
}

void OrderEntryRules::updateReceivable() {
  ClientDataSet& h = header();
  // E.g. 300 carried plus an order of 1,250 gives a receivable of 1,550.
  field(h, fields::kReceivable).setCurrency(amountOf(h, fields::kCarriedBalance) + amountOf(h, fields::kOrderAmount));
}

void OrderEntryRules::editHeader() {
  ClientDataSet& h = header();
  // Only a browsing header is put into edit; one already inserting or editing is left in that
  // state.
  if (h.state() == data::DataSetState::Browse) h.edit();
}

// --- lines

int OrderEntryRules::highestLineNumber() const {
  const data::Aggregate* maxno = lines().aggregate("maxno");
  // The highest sequence as a number, e.g. "07" gives 7; a missing aggregate or blank text gives
  // 0.
  return maxno == nullptr ? 0 : maxno->text().trimmed().toInt();
}

void OrderEntryRules::onLineInsert() {
  // At 99 the insert is refused by throwing, since SEQ_NO has only two digits.
  if (highestLineNumber() >= kLastLine)
    throw OrderRefused(QStringLiteral("一張銷售單最多 %1 列，無法再加。").arg(kLastLine));
}

void OrderEntryRules::onLineInserted() {
  ClientDataSet& l = lines();
  // Numeric fields start at zero, then the sequence is the next number zero-padded to two digits,
  // e.g. highest 7 gives "08" and an empty order "01".
  m_controller.ZeroNumericFields(l);
  field(l, fields::kSequence).setString(QStringLiteral("%1").arg(highestLineNumber() + 1, 2, 10, QLatin1Char('0')));
  if (m_lineInserted) m_lineInserted();
}

bool OrderEntryRules::toastLine() const {
  const ClientDataSet& l = lines();
  if (!l.isActive() || l.isEmpty()) return false;
  // Only a header flag of exactly "1" counts, so " " or "1 " make no toast line; inactive or empty
  // lines never do.
  return textOf(header(), fields::kBreakfastShop) == QLatin1String("1") && textOf(l, fields::kProductKind) == kToastKind;
}

bool OrderEntryRules::toastCutsEditable() const { return toastLine(); }

void OrderEntryRules::onLineBeforePost() {
  ClientDataSet& l = lines();
  m_controller.CheckRequiredFields(l);
  // The plain part is rounded to a whole number; a negative one means the other parts exceed the
  // quantity.
  if (toastLine() && amountOf(l, fields::kToastPlain).roundedToInteger() < 0)
    throw OrderRefused(QStringLiteral("土司處理數量，有誤。"));
}

void OrderEntryRules::onLineSettled() {
  // Deleting the order deletes its lines first: the header is going away.
  if (m_quiet || m_controller.editState() == EditState::Delete) return;
  editHeader();
  // Takes the aggregate's sum of line amounts, or zero without the aggregate, and makes it both
  // the header total and the new posted base.
  const data::Aggregate* tot = lines().aggregate("tot");
  const Currency total = tot == nullptr ? Currency() : tot->value().toCurrency();
  field(header(), fields::kOrderAmount).setCurrency(total);
  m_postedTotal = total;
  m_previousLineAmount = amountOf(lines(), fields::kLineAmount);
}

void OrderEntryRules::onProductChanged() {
  if (m_quiet) return;
  ClientDataSet& l = lines();
  const QString code = textOf(l, fields::kProductCode);
  if (code.isEmpty()) return;
  const std::optional<ProductFacts> product = m_tables.product(code);
  if (!product) return;
  // The price is set only when the product has one and the kind only when it is not blank;
  // otherwise the line keeps its values.
  if (product->price) field(l, fields::kLinePrice).setCurrency(*product->price);
  if (!product->kindBlank) field(l, fields::kProductKind).setString(product->kind);
}

void OrderEntryRules::onPriceOrQuantityChanged(bool quantity) {
  if (m_quiet) return;
  ClientDataSet& l = lines();
  // E.g. price 12.5 times quantity 4 gives 50; setting the amount fires onLineAmountChanged, which
  // updates the header total.
  field(l, fields::kLineAmount).setCurrency(amountOf(l, fields::kLinePrice) * amountOf(l, fields::kLineQuantity));
  if (quantity) splitToast();
}

void OrderEntryRules::splitToast() {
  if (m_quiet || !toastLine()) return;
  ClientDataSet& l = lines();
  const auto whole = [&](std::string_view name) { return amountOf(l, name).roundedToInteger(); };
  // Each part is rounded to a whole number, e.g. 20 - 5 - 3 - 2 leaves 10 plain; a negative result
  // is stored and refused at post.
  const std::int64_t plain =
      whole(fields::kLineQuantity) - whole(fields::kToastThick) - whole(fields::kToastCrustless) - whole(fields::kToastWholeWheat);
  field(l, fields::kToastPlain).setCurrency(Currency::fromInteger(plain));
}

void OrderEntryRules::onLineAmountChanged() {
  if (m_quiet || m_controller.editState() == EditState::Delete) return;
  ClientDataSet& l = lines();
  editHeader();
  // E.g. posted 500 with this line edited from 100 to 150 gives 150 + 500 - 100 = 550; a new line
  // of 80 subtracts nothing and gives 580.
  Currency total = amountOf(l, fields::kLineAmount) + m_postedTotal;
  if (l.state() != data::DataSetState::Insert) total -= m_previousLineAmount;
  field(header(), fields::kOrderAmount).setCurrency(total);
}

// --- saving

void OrderEntryRules::dropEmptyNewLine() {
  ClientDataSet& l = lines();
  // Only a line still being inserted with a blank product is dropped; a typed line or a stored one
  // is left to post.
  if (!l.isActive() || l.state() != data::DataSetState::Insert || !textOf(l, fields::kProductCode).isEmpty()) return;
  try {
    l.cancel();
  } catch (const std::exception&) {
    // Deliberately ignored: the save goes on and posts what is there.
  }
}

void OrderEntryRules::stampLines() {
  const EditState state = m_controller.editState();
  // Inquiry and delete write no lines, so nothing is stamped.
  if (state != EditState::Add && state != EditState::Modify) return;
  ClientDataSet& h = header();
  ClientDataSet& l = lines();
  if (!l.isActive() || l.isEmpty()) return;
  const std::string_view copied[] = {fields::kSaleDate, fields::kCustomerNumber, fields::kDriverNumber};
  const int current = l.recNo();
  // m_quiet keeps the typing rules from firing on these edits and is cleared again on the error
  // path before rethrowing.
  m_quiet = true;
  try {
    l.first();
    while (!l.eof()) {
      bool differs = false;
      // Only lines whose date, customer or driver differ from the header's are edited and posted
      // again.
      for (std::string_view name : copied) differs = differs || textOf(l, name) != textOf(h, name);
      if (differs) {
        l.edit();
        for (std::string_view name : copied) field(l, name).setString(textOf(h, name));
        l.post();
      }
      l.next();
    }
    // A record number of 0 means no current line was recorded, so the cursor stays where the loop
    // left it.
    if (current > 0) l.moveToRecNo(current);
  } catch (...) {
    m_quiet = false;
    throw;
  }
  m_quiet = false;
}

void OrderEntryRules::beforeAddPost() {
  ClientDataSet& h = header();
  // The number is derived from the sale date; the callback reports numbers already stored, so
  // assign draws again while one is taken.
  const QString number = OrderNumbering::assign(textOf(h, fields::kSaleDate), m_drawNext,
                                                [this](const QString& n) { return m_tables.orderExists(n); });
  editHeader();
  field(h, fields::kOrderNumber).setString(number);
  h.post();
}

void OrderEntryRules::applyStep(bool before) {
  // Before a modify or delete the framework stands on the stored header.
  if (before) m_storedNumber = m_tables.headers().fieldString(fields::kOrderNumber);
}

OrderHeaderFacts OrderEntryRules::headerFacts() const {
  const ClientDataSet& h = header();
  OrderHeaderFacts facts;
  // An empty header gives default facts.
  if (h.isEmpty()) return facts;
  facts.number = textOf(h, fields::kOrderNumber);
  facts.date = textOf(h, fields::kSaleDate);
  facts.customer = textOf(h, fields::kCustomerNumber);
  facts.driver = textOf(h, fields::kDriverNumber);
  facts.route = textOf(h, fields::kRoute);
  facts.breakfast = textOf(h, fields::kBreakfastShop);
  facts.paid = textOf(h, fields::kPaidOnDelivery);
  facts.carried = amountOf(h, fields::kCarriedBalance);
  return facts;
}

std::vector<OrderLineFacts> OrderEntryRules::lineFacts() const {
  std::vector<OrderLineFacts> facts;
  const ClientDataSet& l = lines();
  if (!l.isActive()) return facts;
  for (int row = 0; row < l.displayRowCount(); ++row) {
    // Each display row is made current for reading in turn, so the field reads below return that
    // row's values.
    ClientDataSet::ReadRow read(l, row);
    facts.push_back({textOf(l, fields::kProductCode),
                     textOf(l, fields::kProductKind),
                     amountOf(l, fields::kLineQuantity),
                     amountOf(l, fields::kLineAmount),
                     {amountOf(l, fields::kToastThick), amountOf(l, fields::kToastCrustless),
                      amountOf(l, fields::kToastPlain), amountOf(l, fields::kToastWholeWheat)}});
  }
  return facts;
}

void OrderEntryRules::planEffects(data::RelatedChanges& changes) {
  OrderSave kind;
  // Only add, modify and delete plan related writes; any other state plans none.
  switch (m_controller.editState()) {
    case EditState::Add: kind = OrderSave::Add; break;
    case EditState::Modify: kind = OrderSave::Modify; break;
    case EditState::Delete: kind = OrderSave::Delete; break;
    default: return;
  }
  // A delete passes no lines: its effects rest on the stored order named by m_storedNumber.
  planSaveEffects(changes, m_tables, kind, m_storedNumber, headerFacts(),
                  kind == OrderSave::Delete ? std::vector<OrderLineFacts>{} : lineFacts());
}

}  // namespace backoffice::sales
