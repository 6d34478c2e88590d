// tsth_mast.cpp: see tsth_mast.h.
#include "backoffice/sales/window/tsth_mast.h"


#include <QAction>
#include <QApplication>
#include <QDate>
#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

#include "backoffice/sales/order/order_summary.h"
#include "backoffice/sales/order/order_tables.h"
#include "backoffice/shell/forms/form_controls.h"
#include "backoffice/shell/forms/schema_names.h"
#include "backoffice/shell/picklist/twinlist.h"

namespace backoffice::sales {

namespace {

namespace fields = schema::fields;
using data::FieldDef;
using data::FieldType;
using data::FieldValue;
using forms::qtName;
using forms::stdName;
using framework::EditState;
using framework::FrameworkAction;
using framework::FrameworkError;
using framework::StatusColour;

// Grid columns, in order.
enum LineColumn { kSequenceColumn, kProductColumn, kNameColumn, kQuantityColumn, kThickColumn, kCrustlessColumn,
                  // Column indices count from 0 in the order setDetail lists the grid's columns:
                  // sequence 0, product 1, name 2, quantity 3, then the three toast columns 4 to
                  // 6; updateDetailColumns, detailButtonClicked and pickProduct address cells by
                  // these numbers.
                  kWholeWheatColumn };

// The shortcut of the "由上次訂單建立" window action that the constructor adds.
const QKeySequence kFillKey(QStringLiteral("Ctrl+K"));

FieldDef textField(std::string_view name, const QString& label, int size) { return data::stringField(name, label, size); }

// Quantities are currency fields; checkLine and the fill from the latest order treat them as whole
// numbers.
FieldDef count(std::string_view name, const QString& label) { return data::currencyField(name, label); }

// Persistent fields of the lines cursor: customer number, weekday and sequence together are the
// key for updates, and product and quantity are required. The three toast counts may be left
// blank.
std::vector<FieldDef> lineFields() {
  FieldDef customer = textField(fields::kCustomerNumber, QStringLiteral("客戶編號"), 5);
  customer.keyForUpdate = true;
  FieldDef weekday = textField(fields::kWeekday, QStringLiteral("星期"), 1);
  weekday.keyForUpdate = true;
  FieldDef sequence = textField(fields::kSequence, QStringLiteral("序"), 2);
  sequence.keyForUpdate = true;
  FieldDef product = textField(fields::kProductCode, QStringLiteral("商品代號"), 4);
  product.required = true;
  FieldDef quantity = count(fields::kLineQuantity, QStringLiteral("數量"));
  quantity.required = true;
  return {customer,
          weekday,
          sequence,
          product,
          quantity,
          count(fields::kToastThick, QStringLiteral("厚片")),
          count(fields::kToastCrustless, QStringLiteral("切邊")),
          count(fields::kToastWholeWheat, QStringLiteral("全麥"))};
}

using forms::dataEdit;
using forms::labelFor;

// Shows the stored weekday digit through weekdayName. When that gives an empty name, the stored
// text is shown as it is.
QString weekdayText(const QString& stored) {
  const QString name = weekdayName(stored.trimmed().toInt());
  return name.isEmpty() ? stored : name;
}

// Exactly eight characters that parse as a real yyyyMMdd date: "20101206" passes, while "20100230"
// fails because the day does not exist.
bool isDate(const QString& stored) {
  return stored.size() == 8 && QDate::fromString(stored, QStringLiteral("yyyyMMdd")).isValid();
}

}  // namespace

// The window's tables beside the framework's header cursor: the lines
// following it, the customers and products (names, pick lists, the toast
// rule) and a second cursor on the headers for the customer's other weekdays.
struct TSTH_MAST::Tables {
  // Each cursor is opened on its table's name. The lines follow the header cursor through the
  // customer number and weekday, joined by ";", so they always show the current header's lines.
  Tables(data::Database& database, data::TableCursor& headers)
      : lines(database, stdName(schema::kStandingLinesTable), stdName(schema::kStandingLinesTable)),
        customers(database, stdName(schema::kCustomersTable), stdName(schema::kCustomersTable)),
        products(database, stdName(schema::kProductsTable), stdName(schema::kProductsTable)),
        otherDays(database, stdName(schema::kStandingOrdersTable), stdName(schema::kStandingOrdersTable)) {
    lines.setName("cb4Detail");
    customers.setName("cb4VND_MAST");
    products.setName("cb4PRD_MAST");
    otherDays.setName("cb4STH_DAYS");
    lines.setPersistentFields(lineFields());
    lines.setMasterSource(&headers, stdName(fields::kCustomerNumber) + ";" + stdName(fields::kWeekday));
  }
  ~Tables() { close(); }

  // Also run by the window's destructor, so it runs twice; the lines are closed and detached
  // before the other cursors.
  void close() {
    // The lines follow the framework's header cursor, which outlives them: detach first.
    lines.close();
    lines.setMasterSource(nullptr, {});
    for (data::TableCursor* table : {&customers, &products, &otherDays}) table->close();
  }
  // The order in which RegisterTables registers the window's cursors.
  std::vector<data::TableCursor*> all() { return {&lines, &customers, &products, &otherDays}; }

  // Trims the key; a blank key gives false without opening the cursor. The cursor is opened on
  // first use. When OrderTables::keyOf cannot build a key, the result is false. A true result
  // leaves the cursor on the record, so the callers below read its fields right after.
  bool find(data::TableCursor& cursor, const QString& key) {
    const QString trimmed = key.trimmed();
    if (trimmed.isEmpty()) return false;
    if (!cursor.isOpen()) cursor.open();
    const std::optional<std::string> bytes = OrderTables::keyOf(cursor, trimmed);
    return bytes && cursor.findKey({*bytes});
  }
  // Falls back to the number itself when no customer has it.
  QString customerName(const QString& number) {
    return find(customers, number) ? customers.fieldString(fields::kCustomerName) : number;
  }
  // True only when the customer exists and its breakfast flag, trimmed, is "1".
  bool breakfastShop(const QString& number) {
    return find(customers, number) && customers.fieldString(fields::kBreakfastShop).trimmed() == QLatin1String("1");
  }
  QString productName(const QString& code) {
    return find(products, code) ? products.fieldString(fields::kProductName) : QString();
  }
  // True only when the product exists and its kind equals kToastKind.
  bool toastProduct(const QString& code) {
    return find(products, code) && products.fieldString(fields::kProductKind).trimmed() == kToastKind;
  }

  data::TableCursor lines;      // cb4Detail: STL_MAST by V_NO + W_DAY + SEQ_NO
  data::TableCursor customers;  // VND_MAST
  data::TableCursor products;   // PRD_MAST
  data::TableCursor otherDays;  // STH_MAST: the pause written on the other weekdays
};

// The header table is the standing orders, keyed by customer number and weekday. Each header holds
// a one-character run and the two eight-character pause dates.
framework::EditTableSetup TSTH_MAST::setup() {
  FieldDef customer = textField(fields::kCustomerNumber, QStringLiteral("客戶編號"), 5);
  customer.keyForUpdate = true;
  FieldDef weekday = textField(fields::kWeekday, QStringLiteral("星期"), 1);
  weekday.keyForUpdate = true;
  // The pause dates are typed as their eight digits and shown YYYY/MM/DD
  // (bindTexts); blank, the usual case, is no pause.
  FieldDef from = textField(fields::kPauseFrom, QStringLiteral("暫停起"), 8);
  FieldDef to = textField(fields::kPauseTo, QStringLiteral("暫停迄"), 8);
  const std::string table = stdName(schema::kStandingOrdersTable);
  return {table,
          table,
          {customer, weekday, textField(fields::kRun, QStringLiteral("趟別"), 1), from, to},
          {stdName(fields::kCustomerNumber), stdName(fields::kWeekday)},
          {},
          kCaption};
}

// The cursors are built once the base form exists, because the lines need master(). setDetail has
// to come before the "maxno" aggregate and bindTexts, since both work on detail().
TSTH_MAST::TSTH_MAST(data::Database& database, prompts::UserPrompts* questions, QWidget* parent)
    : TFBaseForm2(database, setup(), questions, parent) {
  setObjectName(QStringLiteral("STH_MAST"));
  setWindowTitle(kCaption);
  // First: a data directory without the standing orders' tables stops here, with the reason.
  m_book = std::make_unique<StandingOrderBook>(database);
  m_tables = std::make_unique<Tables>(database, master());

  buildHeader();
  // The list shows the weekday by name through weekdayText.
  setListColumns({{qtName(fields::kCustomerNumber), QStringLiteral("客戶編號")},
                  {qtName(fields::kWeekday), QStringLiteral("星期"), &weekdayText}});
  createWindow();

  // The grid is bound to the header data set's nested lines, found by the lines cursor's name
  // "cb4Detail".
  setDetail(masterData().nestedDataSet(m_tables->lines.name()),
            {{stdName(fields::kSequence), QStringLiteral("序"), 28, true},
             {stdName(fields::kProductCode), QStringLiteral("商品代號"), 80, false, true},
             // The name column shows the line's W_DAY field, which the grid
             // has no other use for, as the name of the line's product.
             {stdName(fields::kWeekday), QStringLiteral("品名"), 140, true},
             {stdName(fields::kLineQuantity), QStringLiteral("數量"), 56},
             {stdName(fields::kToastThick), QStringLiteral("厚片"), 44, true},
             {stdName(fields::kToastCrustless), QStringLiteral("切邊"), 44, true},
             {stdName(fields::kToastWholeWheat), QStringLiteral("全麥"), 44, true}});
  actions().registerControl(FrameworkAction::List, "edtGRID2");
  data::ClientDataSet& l = *detail();
  // Adds the aggregate only when it is not there yet, so "maxno" exists at most once; lineInserted
  // reads it to number new lines.
  if (l.aggregate("maxno") == nullptr) l.addAggregate("maxno", data::AggregateKind::Max, stdName(fields::kSequence));
  bindTexts();
  // On each save the provider asks planPauseOnOtherDays for edits to the customer's other weekday
  // records.
  provider().setRelatedChanges([this](data::RelatedChanges& changes) { planPauseOnOtherDays(changes); });

  m_fillAction =
      addWindowAction(QStringLiteral("由上次訂單建立"), "A_FILL", kFillKey, [this] { fillFromLatestOrder(); });

  resize(kDesignedSize);
  // Moves to the first header inside guarded, then runs the same follow-up as a First command.
  guarded([this] { view().first(); });
  afterCommand(FrameworkAction::First);
}

// Closes and detaches the cursors in the destructor's body, while the base form's header cursor
// still exists.
TSTH_MAST::~TSTH_MAST() { m_tables->close(); }

// Lays out four rows in a grid, with labels in column 0 and edits in column 1; the pause start and
// end share the fourth row. Row 4 and column 1 take up any spare space. The key labels, customer
// and weekday, get the key colour.
void TSTH_MAST::buildHeader() {
  QWidget* panel = headerPanel();
  auto* grid = new QGridLayout(panel);
  grid->setContentsMargins(8, 6, 8, 6);
  grid->setHorizontalSpacing(6);
  grid->setVerticalSpacing(6);

  QLineEdit* customer = dataEdit("DBEdit1", fields::kCustomerNumber, 130);
  // The property marks this edit as one that has a pick list; runWindowAction also recognises the
  // edit by its object name, "DBEdit1".
  customer->setProperty("pickList", true);
  m_customerButton = forms::pickButton("Button1");
  QLabel* customerLabel = labelFor(QStringLiteral("客戶編號"), customer);
  setLabelColour(customerLabel, kKeyLabel);
  auto* row1 = new QHBoxLayout;
  row1->addWidget(customer);
  row1->addWidget(m_customerButton);
  row1->addStretch(1);
  grid->addWidget(customerLabel, 0, 0);
  grid->addLayout(row1, 0, 1);

  QLineEdit* weekday = dataEdit("DBEdit2", fields::kWeekday, 30);
  QLabel* weekdayLabel = labelFor(QStringLiteral("星期"), weekday);
  setLabelColour(weekdayLabel, kKeyLabel);
  auto* row2 = new QHBoxLayout;
  row2->addWidget(weekday);
  row2->addWidget(new QLabel(QStringLiteral("(1=一 2=二 3=三 4=四 5=五 6=六 7=日)")));
  row2->addStretch(1);
  grid->addWidget(weekdayLabel, 1, 0);
  grid->addLayout(row2, 1, 1);

  QLineEdit* run = dataEdit("DBEdit3", fields::kRun, 30);
  grid->addWidget(labelFor(QStringLiteral("趟別"), run), 2, 0);
  grid->addWidget(run, 2, 1);

  QLineEdit* from = dataEdit("DBEdit4", fields::kPauseFrom, 100);
  QLineEdit* to = dataEdit("DBEdit5", fields::kPauseTo, 100);
  auto* row4 = new QHBoxLayout;
  row4->addWidget(from);
  row4->addSpacing(10);
  row4->addWidget(labelFor(QStringLiteral("暫停迄"), to));
  row4->addWidget(to);
  row4->addWidget(new QLabel(QStringLiteral("(空白則不暫停)")));
  row4->addStretch(1);
  grid->addWidget(labelFor(QStringLiteral("暫停起"), from), 3, 0);
  grid->addLayout(row4, 3, 1);
  grid->setColumnStretch(1, 1);
  grid->setRowStretch(4, 1);

  QWidget* order[] = {customer, weekday, run, from, to};
  // Chains the tab order customer → weekday → run → pause start → pause end.
  for (std::size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);
  connect(m_customerButton, &QPushButton::clicked, this, [this] { pickCustomer(); });
}

// The display text differs from the edit text: the customer number shows as the customer's name,
// and the weekday as its name. Editing still shows and takes the stored codes.
void TSTH_MAST::bindTexts() {
  data::ClientDataSet& h = masterData();
  h.fieldByName(fields::kCustomerNumber).onGetText = [this](const data::DataField& field, bool forDisplay) {
    return forDisplay && !field.asString().isEmpty() ? m_tables->customerName(field.asString()) : field.asString();
  };
  h.fieldByName(fields::kWeekday).onGetText = [](const data::DataField& field, bool forDisplay) {
    return forDisplay ? weekdayText(field.asString()) : field.asString();
  };
  // A weekday must be blank or a single digit from 1 to 7; "8" or "12" is rejected with the
  // message.
  h.fieldByName(fields::kWeekday).onValidate = [](const data::DataField&, const FieldValue& proposed) {
    const QString day = proposed.toString().trimmed();
    if (day.isEmpty() || (day.size() == 1 && day[0] >= QLatin1Char('1') && day[0] <= QLatin1Char('7')))
      return data::FieldVerdict::accept();
    return data::FieldVerdict::reject(QStringLiteral("星期請輸入1到7（1=星期一 … 7=星期日）。"));
  };
  for (std::string_view pause : {fields::kPauseFrom, fields::kPauseTo}) {
    h.fieldByName(pause).onGetText = [](const data::DataField& field, bool forDisplay) {
      const QString stored = field.asString().trimmed();
      // A stored pause such as "20101206" shows as 2010/12/06. A blank or malformed value shows as
      // it is stored.
      return forDisplay && isDate(stored) ? QDate::fromString(stored, QStringLiteral("yyyyMMdd")).toString(QStringLiteral("yyyy/MM/dd"))
                                          : stored;
    };
    h.fieldByName(pause).onValidate = [](const data::DataField& field, const FieldValue& proposed) {
      const QString typed = proposed.toString().trimmed();
      // Only ASCII digits get through: isDigit also accepts other Unicode digits, which the 0x7f
      // bound rejects, and "2010/12/06" fails on the '/'. Length and date validity are left to
      // checkHeader at save time.
      for (const QChar c : typed)
        if (!c.isDigit() || c.unicode() > 0x7f)
          return data::FieldVerdict::reject(
              QStringLiteral("%1請輸入年月日8位數字（如 20101206），空白則不暫停。").arg(field.displayLabel()));
      return data::FieldVerdict::accept();
    };
  }
  data::ClientDataSet& l = *detail();
  // The lambda ignores forDisplay, so the cell always shows the current line's product name, and
  // it is empty for an unknown code.
  l.fieldByName(fields::kWeekday).onGetText = [this](const data::DataField& field, bool) {
    return m_tables->productName(field.dataSet().fieldByName(fields::kProductCode).asString());
  };
}

// The base tables are registered first, then the four cursors of Tables.
void TSTH_MAST::RegisterTables() {
  TFBaseForm2::RegisterTables();
  for (data::TableCursor* table : m_tables->all()) registerTable(*table);
}

// --- lines

bool TSTH_MAST::toastLine() {
  // False when no lines are loaded or the grid is empty, so the toast columns stay locked.
  const data::ClientDataSet* l = detail();
  if (l == nullptr || !l->isActive() || l->isEmpty()) return false;
  // Both look-ups move the customers and products cursors onto the records being checked.
  return m_tables->breakfastShop(masterData().fieldByName(fields::kCustomerNumber).asString()) &&
         m_tables->toastProduct(l->fieldByName(fields::kProductCode).asString());
}

// Numbers a new line one above the highest sequence, zero-padded to two digits. After 07 comes
// "08"; with no lines the aggregate text is empty, toInt gives 0 and the first line is "01". The
// two-character field caps this at 99 lines.
void TSTH_MAST::lineInserted() {
  data::ClientDataSet& l = *detail();
  const data::Aggregate* maxno = l.aggregate("maxno");
  const int highest = maxno == nullptr ? 0 : maxno->text().trimmed().toInt();
  if (highest >= 99) throw FrameworkError(QStringLiteral("一張固定訂單最多 99 列，無法再加。"));
  l.fieldByName(fields::kSequence).setString(QStringLiteral("%1").arg(highest + 1, 2, 10, QLatin1Char('0')));
  TFBaseForm2::lineInserted();
}

// Refuses a line whose product is unknown. On a toast line, the three cuts together may not exceed
// the quantity: with quantity 10, cuts of 4, 3 and 4 make 11 and are refused, with focus on the
// thick column.
void TSTH_MAST::checkLine() {
  data::ClientDataSet& l = *detail();
  const QString product = l.fieldByName(fields::kProductCode).asString().trimmed();
  if (!m_tables->find(m_tables->products, product)) {
    focusFieldControl(l.fieldByName(fields::kProductCode));
    throw FrameworkError(QStringLiteral("商品代號 %1 不存在。").arg(product));
  }
  if (!toastLine()) return;
  // Each count is rounded to a whole number before the sum.
  const auto whole = [&](std::string_view name) { return l.fieldByName(name).asCurrency().roundedToInteger(); };
  if (whole(fields::kToastThick) + whole(fields::kToastCrustless) + whole(fields::kToastWholeWheat) >
      whole(fields::kLineQuantity)) {
    focusFieldControl(l.fieldByName(fields::kToastThick));
    throw FrameworkError(QStringLiteral("土司處理數量，有誤。"));
  }
}

// The three toast columns are editable only while the current line is a toast line; otherwise they
// are read-only. Nothing happens before the grid has a model.
void TSTH_MAST::updateDetailColumns() {
  forms::DetailGridModel* model = detailModel();
  if (model == nullptr) return;
  const bool cuts = toastLine();
  for (int column : {kThickColumn, kCrustlessColumn, kWholeWheatColumn}) model->setReadOnly(column, !cuts);
}

// Only the product column reacts to its button.
void TSTH_MAST::detailButtonClicked(int column) {
  if (column == kProductColumn) pickProduct();
}

// --- saving

void TSTH_MAST::checkHeader() {
  data::ClientDataSet& h = masterData();
  data::DataField& customer = h.fieldByName(fields::kCustomerNumber);
  if (!customer.asString().trimmed().isEmpty() && !m_tables->find(m_tables->customers, customer.asString())) {
    focusFieldControl(customer);
    throw FrameworkError(QStringLiteral("客戶編號 %1 不存在。").arg(customer.asString().trimmed()));
  }
  data::DataField& from = h.fieldByName(fields::kPauseFrom);
  data::DataField& to = h.fieldByName(fields::kPauseTo);
  for (data::DataField* date : {&from, &to}) {
    const QString stored = date->asString().trimmed();
    if (!stored.isEmpty() && !isDate(stored)) {
      focusFieldControl(*date);
      throw FrameworkError(QStringLiteral("%1日期錯誤，請輸入年月日8位數字或留空白。").arg(date->displayLabel()));
    }
  }
  const QString first = from.asString().trimmed();
  const QString last = to.asString().trimmed();
  // Eight-digit yyyyMMdd strings compare in date order as plain text, so "20101130" < "20101206"
  // means the end comes before the start and is refused. The check is skipped when either date is
  // blank.
  if (!first.isEmpty() && !last.isEmpty() && last < first) {
    focusFieldControl(to);
    throw FrameworkError(QStringLiteral("暫停迄不可早於暫停起。"));
  }
}

void TSTH_MAST::PostEdits() {
  // Commits the open cell editor first so its value reaches the line before the checks.
  if (detailGrid() != nullptr) detailGrid()->finishEditing();
  // A new line left without a product is not a line.
  data::ClientDataSet& l = *detail();
  // A line still being inserted with a blank product is dropped instead of failing the
  // required-field check.
  if (l.isActive() && l.state() == data::DataSetState::Insert &&
      l.fieldByName(fields::kProductCode).asString().trimmed().isEmpty())
    l.cancel();
  if (editState() == EditState::Add || editState() == EditState::Modify) checkHeader();
  TFBaseForm2::PostEdits();
}

// Remembers the stored pause as "from|to" so planPauseOnOtherDays can tell whether this save
// changed it.
void TSTH_MAST::ApplyStep(bool before) {
  // Before a modify's apply the framework stands on the stored header.
  if (before && editState() == EditState::Modify)
    m_storedPause = master().fieldString(fields::kPauseFrom).trimmed() + QLatin1Char('|') +
                    master().fieldString(fields::kPauseTo).trimmed();
}

// Writes this header's pause dates onto the customer's records for every other weekday. A header
// for day 3 gives six edits, days 1, 2, 4, 5, 6 and 7, and a blank weekday matches no day, so all
// seven get one. A cleared pause is copied as blanks, which lifts it everywhere.
void TSTH_MAST::planPauseOnOtherDays(data::RelatedChanges& changes) {
  const EditState state = editState();
  if (state != EditState::Add && state != EditState::Modify) return;
  const data::ClientDataSet& h = masterData();
  const QString customer = h.fieldByName(fields::kCustomerNumber).asString().trimmed();
  const QString weekday = h.fieldByName(fields::kWeekday).asString().trimmed();
  const QString from = h.fieldByName(fields::kPauseFrom).asString().trimmed();
  const QString to = h.fieldByName(fields::kPauseTo).asString().trimmed();
  // Only a pause set in this save goes to the other days: saving a day's
  // lines leaves the week's pause as it is, and a new day without a pause
  // lifts none.
  if (state == EditState::Modify && m_storedPause == from + QLatin1Char('|') + to) return;
  if (state == EditState::Add && from.isEmpty() && to.isEmpty()) return;
  for (int day = 1; day <= 7; ++day) {
    const QString other = QString::number(day);
    if (other == weekday) continue;
    changes.edit(m_tables->otherDays,
                 {{stdName(fields::kCustomerNumber), FieldValue::string(customer)},
                  {stdName(fields::kWeekday), FieldValue::string(other)}},
                 [&](data::RelatedRecord& record) {
                   record.set(fields::kPauseFrom, FieldValue::string(from));
                   record.set(fields::kPauseTo, FieldValue::string(to));
                 });
  }
}

// --- commands

int TSTH_MAST::runDialog(QDialog& dialog) { return m_runDialog ? m_runDialog(dialog) : dialog.exec(); }

// Walks up from the focused widget, so focus in a grid cell editor counts as focus on the grid.
QWidget* TSTH_MAST::focusedControl() const {
  QWidget* focused = QApplication::focusWidget();
  // A cell editor stands for its grid.
  for (QWidget* w = focused; w != nullptr; w = w->parentWidget())
    if (w == detailGrid()) return detailGrid();
  return focused;
}

// Only the List action is handled. It opens the customer pick list when the customer edit has
// focus and the product pick list when the grid has it.
void TSTH_MAST::runWindowAction(FrameworkAction action) {
  if (action != FrameworkAction::List) return;
  QWidget* focused = focusedControl();
  if (focused != nullptr && focused->objectName() == QLatin1String("DBEdit1")) pickCustomer();
  if (focused != nullptr && focused == detailGrid()) pickProduct();
}

// Does nothing outside an edit state. The list opens on the current customer number. Closing it
// without a choice leaves the field untouched, but the List follow-up still runs.
void TSTH_MAST::pickCustomer() {
  if (!framework::isEditState(editState())) return;
  guarded([&] {
    data::ClientDataSet& h = masterData();
    const std::optional<QString> code = picklist::pickCode(
        m_tables->customers, fields::kCustomerNumber, h.fieldByName(fields::kCustomerNumber).asString(),
        {{qtName(fields::kCustomerNumber), QStringLiteral("編號")}, {qtName(fields::kCustomerName), QStringLiteral("名稱")}},
        this, [this](QDialog& dialog) { return runDialog(dialog); });
    if (!code) return;
    // Puts the header into edit first when it is only being browsed, so the chosen code can be
    // written.
    if (h.state() == data::DataSetState::Browse) h.edit();
    h.fieldByName(fields::kCustomerNumber).setString(*code);
  });
  afterCommand(FrameworkAction::List);
}

void TSTH_MAST::pickProduct() {
  forms::DetailGridView* grid = detailGrid();
  if (!framework::isEditState(editState()) || grid == nullptr) return;
  // Stops when the open cell value cannot be committed. A current cell in any column other than
  // the product column also stops it.
  if (!grid->finishEditing()) return;
  const QModelIndex at = grid->currentIndex();
  if (at.isValid() && at.column() != kProductColumn) return;
  guarded([&] {
    data::ClientDataSet& l = *detail();
    // An empty grid gets a new line to receive the chosen code. Otherwise the data set moves to
    // the grid's current row.
    if (l.isEmpty()) l.append();
    if (at.isValid()) detailModel()->moveTo(at.row());
    const std::optional<QString> code = picklist::pickCode(
        m_tables->products, fields::kProductCode, l.fieldByName(fields::kProductCode).asString(),
        {{qtName(fields::kProductCode), QStringLiteral("商品代號")}, {qtName(fields::kProductName), QStringLiteral("商品名稱")}},
        this, [this](QDialog& dialog) { return runDialog(dialog); });
    if (!code) return;
    if (l.state() == data::DataSetState::Browse) l.edit();
    l.fieldByName(fields::kProductCode).setString(*code);
  });
  // Afterwards focus and the current cell go back to the product column of the current line,
  // whether or not a code was chosen.
  grid->setFocus(Qt::OtherFocusReason);
  afterCommand(FrameworkAction::List);
  const int row = detail()->currentDisplayRow();
  if (row >= 0) grid->setCurrentIndex(detailModel()->index(row, kProductColumn));
}

// Needs add or modify state and a customer number. It shows a red status instead when either is
// missing, or when the customer's latest order has no lines.
void TSTH_MAST::fillFromLatestOrder() {
  const EditState state = editState();
  const QString customer = masterData().isActive()
                               ? masterData().fieldByName(fields::kCustomerNumber).asString().trimmed()
                               : QString();
  if (state != EditState::Add && state != EditState::Modify) {
    ShowStatus(QStringLiteral("新增或修改固定訂單時，才能由上次訂單建立。"), StatusColour::Red);
  } else if (customer.isEmpty()) {
    ShowStatus(QStringLiteral("請先輸入客戶編號，再由上次訂單建立。"), StatusColour::Red);
  } else {
    guarded([&] {
      forms::DetailGridView* grid = detailGrid();
      if (grid != nullptr) grid->finishEditing();
      const std::vector<StandingLine> lines = m_book->latestOrderLines(customer);
      if (lines.empty()) {
        ShowStatus(QStringLiteral("客戶 %1 沒有銷售單，無法由上次訂單建立。").arg(customer), StatusColour::Red);
        return;
      }
      data::ClientDataSet& l = *detail();
      // A line still being edited is cancelled, then every existing line is deleted before the
      // copied lines go in.
      if (l.state() != data::DataSetState::Browse) l.cancel();
      l.first();
      while (!l.isEmpty()) l.deleteRecord();
      int typed = 0;
      for (const StandingLine& line : lines) {
        // Lines with a blank product or a quantity of 0 are skipped. From five lines where one has
        // quantity 0, four are typed, and the status reports 4.
        if (line.product.trimmed().isEmpty() || line.quantity == 0) continue;
        l.append();
        l.fieldByName(fields::kProductCode).setString(line.product.trimmed());
        l.fieldByName(fields::kLineQuantity).setCurrency(data::Currency::fromInteger(line.quantity));
        // The three cuts fill the thick, crustless and whole-wheat columns in that order.
        l.fieldByName(fields::kToastThick).setCurrency(data::Currency::fromInteger(line.cuts[0]));
        l.fieldByName(fields::kToastCrustless).setCurrency(data::Currency::fromInteger(line.cuts[1]));
        l.fieldByName(fields::kToastWholeWheat).setCurrency(data::Currency::fromInteger(line.cuts[2]));
        l.post();
        ++typed;
      }
      if (!l.isEmpty()) l.first();
      ShowStatus(QStringLiteral("已由上次訂單建立 %1 列，請確認後存檔。").arg(typed), StatusColour::Navy);
    });
  }
  // Runs after each of the three branches, including the refusals.
  afterCommand(FrameworkAction::List);
}

}  // namespace backoffice::sales
