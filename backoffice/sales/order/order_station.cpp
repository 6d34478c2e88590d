// order_station.cpp: see order_station.h.
#include "backoffice/sales/order/order_station.h"

#include "backoffice/sales/order/order_refused.h"
#include "schema/table_schema.h"

namespace backoffice::sales {

namespace {

namespace fields = schema::fields;
using framework::EditState;
using framework::StatusColour;

// Answers every question Yes: a station without windows has decided already.
class YesPrompts : public prompts::UserPrompts {
 public:
  // YesNo and Question boxes get Yes; every other kind gets Ok.
  int box(prompts::BoxKind kind, const std::string&, const std::string&) override {
    return kind == prompts::BoxKind::YesNo || kind == prompts::BoxKind::Question ? prompts::kButtonYes
                                                                                 : prompts::kButtonOk;
  }
  // Fatal messages are ignored.
  void fatal(const std::string&) override {}
};

// A null `given` makes the station use the single static YesPrompts.
prompts::UserPrompts& answering(prompts::UserPrompts* given) {
  static YesPrompts yes;  // stateless: one serves every station
  return given != nullptr ? *given : yes;
}

}  // namespace

// m_tables is built on master(), which the base constructor has already made. m_rules draws order
// numbers through m_counter, which is declared and built before it.
OrderStation::OrderStation(data::Database& database, prompts::UserPrompts* prompts)
    : EditController(database, OrderEntryRules::setup(), answering(prompts)),
      m_tables(std::make_unique<OrderTables>(database, master())),
      m_counter(database),
      m_rules(*this, *m_tables, [this](const QString& key, const QString& day) { return m_counter.next(key, day); }) {
  // The rules are prepared before create() and bound only after it.
  m_rules.prepare();
  create();
  m_rules.bind();
}

OrderStation::~OrderStation() {
  // The tables name the framework's master cursor: they close first.
  for (data::TableCursor* table : m_tables->all()) table->close();
}

void OrderStation::RegisterTables() {
  // The base class registers its own tables first, then each cursor of OrderTables is registered.
  EditController::RegisterTables();
  for (data::TableCursor* table : m_tables->all()) registerTable(*table);
}

void OrderStation::PostEdits() {
  // An empty new line is dropped before the base class posts. The lines are stamped only after
  // that post.
  m_rules.dropEmptyNewLine();
  EditController::PostEdits();
  m_rules.stampLines();
}

void OrderStation::BeforeAddPost() { m_rules.beforeAddPost(); }

void OrderStation::ApplyStep(bool before) { m_rules.applyStep(before); }

template <typename Command>
void OrderStation::refusedAs(Command&& command) {
  try {
    command();
  } catch (const OrderRefused&) {
    throw;
  } catch (const std::exception& error) {
    throw OrderRefused(messageOf(error));
  }
}

void OrderStation::typeHeader(const StationOrder& order) {
  data::ClientDataSet& h = masterData();
  // Typing needs edit state, so a header that is only being browsed is put into edit first.
  if (h.state() == data::DataSetState::Browse) h.edit();
  // No date given: a new order is dated today, also when the station's day
  // changed since the order was started.
  if (!order.date.isEmpty())
    h.fieldByName(fields::kSaleDate).setString(order.date);
  else if (editState() == EditState::Add)
    h.fieldByName(fields::kSaleDate).setString(m_rules.today().toString(QStringLiteral("yyyyMMdd")));
  // Each field is written only when given, so a modify keeps the stored customer, paid flag and
  // run when they are left empty.
  if (!order.customer.isEmpty()) h.fieldByName(fields::kCustomerNumber).setString(order.customer);
  if (!order.paid.isEmpty()) h.fieldByName(fields::kPaidOnDelivery).setString(order.paid);
  if (!order.run.isEmpty()) h.fieldByName(fields::kRun).setString(order.run);
}

void OrderStation::typeLines(const std::vector<StationLine>& lines) {
  data::ClientDataSet& l = m_rules.lines();
  for (const StationLine& line : lines) {
    l.append();
    l.fieldByName(fields::kProductCode).setString(line.product);
    // Without a given price, the price field is not written here.
    if (line.price) l.fieldByName(fields::kLinePrice).setCurrency(*line.price);
    l.fieldByName(fields::kLineQuantity).setCurrency(line.quantity);
    // The three cuts map to thick, crustless and whole wheat, and they are written only when the
    // rules allow toast cuts to be edited.
    if (m_rules.toastCutsEditable()) {
      l.fieldByName(fields::kToastThick).setCurrency(Currency::fromInteger(line.cuts[0]));
      l.fieldByName(fields::kToastCrustless).setCurrency(Currency::fromInteger(line.cuts[1]));
      l.fieldByName(fields::kToastWholeWheat).setCurrency(Currency::fromInteger(line.cuts[2]));
    }
    l.post();
  }
}

void OrderStation::save() {
  // The status list is cleared first, so only this save's lines are checked below.
  statusList().clear();
  refusedAs([&] { runSave(); });
  // The save shows its outcome on the status line: red when it did not store.
  const auto& lines = statusList().lines();
  for (const framework::StatusLine& line : lines)
    if (line.colour == StatusColour::Red && !line.text.isEmpty()) throw OrderRefused(line.text);
}

QString OrderStation::add(const StationOrder& order) {
  // The station enters add state only when it is not already there, for example after an earlier
  // add.
  if (editState() != EditState::Add) refusedAs([&] { runAdd(); });
  try {
    refusedAs([&] {
      typeHeader(order);
      typeLines(order.lines);
    });
    save();
  } catch (...) {
    // The order typed so far is abandoned; the station is ready for the next.
    masterData().cancelUpdates();
    abandonEdits();
    throw;
  }
  // After an add the framework is on the order just stored.
  return master().fieldString(fields::kOrderNumber);
}

void OrderStation::goToOrder(const QString& number) {
  // Pending edits are abandoned before the search.
  if (editState() != EditState::Browse) abandonEdits();
  const std::optional<std::string> key = OrderTables::keyOf(view(), number);
  // An order number the view's code page cannot encode is reported as missing, the same as one
  // that is not stored.
  if (!key || !view().findKey({*key}))
    throw OrderRefused(QStringLiteral("銷售單 %1 不存在。").arg(number));
  // The master data is reloaded so the framework works on the order just found.
  reloadMasterData();
}

void OrderStation::modify(const QString& number, const StationOrder& order) {
  goToOrder(number);
  try {
    refusedAs([&] {
      runModify();
      typeHeader(order);
      data::ClientDataSet& l = m_rules.lines();
      // Every stored line is deleted from the first one onward, and only then are the new lines
      // typed in.
      l.first();
      while (!l.isEmpty()) l.deleteRecord();
      typeLines(order.lines);
    });
    save();
  } catch (...) {
    abandonEdits();
    throw;
  }
}

void OrderStation::remove(const QString& number) {
  goToOrder(number);
  statusList().clear();
  try {
    // The delete goes through the framework's own command. Its confirmation question is answered
    // by the prompts given to the constructor, or by Yes.
    refusedAs([&] { runDelete(); });
  } catch (...) {
    abandonEdits();
    throw;
  }
}

}  // namespace backoffice::sales
