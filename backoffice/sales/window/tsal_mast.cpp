// tsal_mast.cpp: see tsal_mast.h.
#include "backoffice/sales/window/tsal_mast.h"


#include <QApplication>
#include <QDate>
#include <QDialog>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTableView>

#include "backoffice/data/display_picture.h"
#include "backoffice/sales/lookup/tsal_mastb.h"
#include "backoffice/sales/lookup/tsal_mastc.h"
#include "backoffice/sales/order/order_station.h"
#include "backoffice/sales/report/tsal_masta.h"
#include "backoffice/shell/forms/form_controls.h"
#include "backoffice/shell/forms/schema_names.h"
#include "backoffice/shell/picklist/twinlist.h"

namespace backoffice::sales {

namespace {

namespace fields = schema::fields;
using forms::qtName;
using forms::stdName;
using framework::EditState;
using framework::FrameworkAction;
using framework::StatusColour;

// Grid columns, in order.
enum LineColumn { kSequenceColumn, kProductColumn, kPriceColumn, kQuantityColumn, kAmountColumn, kKindColumn,
                  // These indices must follow the order of the columns given to setDetail: they
                  // pick the product column and the toast columns that are made read-only.
                  kThickColumn, kCrustlessColumn, kPlainColumn, kWholeWheatColumn };

// Ctrl+K runs 複製上次訂單.
const QKeySequence kCopyKey(QStringLiteral("Ctrl+K"));

// The lines of stored order `number` as a clerk would type them again: the
// product, the quantity and the toast parts (the price is today's).
std::vector<StationLine> storedLines(data::TableCursor& reader, const QString& number) {
  std::vector<StationLine> lines;
  // The reader is opened on its first use.
  if (!reader.isOpen()) reader.open();
  // An unknown or empty number gives no lines, which copyLatestOrder reports as no order to copy.
  const std::optional<std::string> key = OrderTables::keyOf(reader, number);
  if (!key || number.isEmpty()) return lines;
  // The range is limited to this order's key, so the loop walks only its lines.
  reader.setRange({*key}, {*key});
  try {
    const auto whole = [&](std::string_view field) {
      // The toast parts are stored as numbers; this turns each one into a whole count through
      // Currency's rounding.
      return static_cast<int>(Currency::fromDouble(reader.fieldNumber(field)).roundedToInteger());
    };
    // isEmpty false means the first line is current; next() returns false after the last line in
    // the range.
    for (bool more = !reader.isEmpty(); more; more = reader.next()) {
      StationLine line;
      line.product = reader.fieldString(fields::kProductCode).trimmed();
      line.quantity = Currency::fromDouble(reader.fieldNumber(fields::kLineQuantity));
      line.cuts = {whole(fields::kToastThick), whole(fields::kToastCrustless), whole(fields::kToastWholeWheat)};
      // Lines with a blank product are dropped.
      if (!line.product.isEmpty()) lines.push_back(line);
    }
  } catch (...) {
    // The range is cancelled on failure too, so the reader is not left limited to this order for
    // its next use.
    reader.cancelRange();
    throw;
  }
  reader.cancelRange();
  return lines;
}

using forms::dataEdit;
using forms::labelFor;
using forms::makeDisplayOnly;
using forms::pickButton;

// Turns a print failure into the clerk's message; any outcome not listed gets the general text
// with the detail.
QString printFailure(const report::PrintResult& result) {
  switch (result.outcome) {
    case report::PrintOutcome::NoDefaultPrinter:
      return QStringLiteral("沒有預設印表機，無法列印。");
    case report::PrintOutcome::PrinterNotFound:
      return QStringLiteral("找不到印表機「%1」，無法列印。").arg(result.detail);
    case report::PrintOutcome::NothingToPrint:
      return QStringLiteral("沒有可列印的資料。");
    default:
      return QStringLiteral("列印失敗：%1").arg(result.detail);
  }
}

}  // namespace

QString TSAL_MAST::flagText(const QString& flag) {
  // Only "1" reads 是; anything else, blank included, reads 否.
  return flag == QLatin1String("1") ? QStringLiteral("是") : QStringLiteral("否");
}

QString TSAL_MAST::slashDate(const QString& stored) {
  const QDate date = QDate::fromString(stored.trimmed(), QStringLiteral("yyyyMMdd"));
  // A stored yyyyMMdd is shown as yyyy/MM/dd; blank or unparsable text shows as an empty string.
  return date.isValid() ? date.toString(QStringLiteral("yyyy/MM/dd")) : QString();
}

TSAL_MAST::TSAL_MAST(data::Database& database, OrderNumbering::DrawNext drawNext, prompts::UserPrompts* questions,
                     QWidget* parent)
    : TFBaseForm2(database, OrderEntryRules::setup(), questions, parent) {
  setObjectName(QStringLiteral("SAL_MAST"));
  m_tables = std::make_unique<OrderTables>(database, master());
  // When no number source is given, the window keeps its own daily counter on the same database.
  // The lambda uses m_counter, which lives as long as the window.
  if (!drawNext) {
    m_counter = std::make_unique<data::DailyCounter>(database);
    drawNext = [this](const QString& key, const QString& day) { return m_counter->next(key, day); };
  }
  m_rules = std::make_unique<OrderEntryRules>(*this, *m_tables, std::move(drawNext));
  m_rules->prepare();
  // The printer is chosen in the print dialog; a dialog that is not accepted gives no printer. It
  // runs through runDialog, so tests can answer it.
  m_choosePrinter = [this]() -> std::optional<QString> {
    QPrinter printer;
    QPrintDialog dialog(&printer, this);
    if (runDialog(dialog) != QDialog::Accepted) return std::nullopt;
    return printer.printerName();
  };
  // Printing is held in a member, so printOrder calls it and not the page printer directly.
  m_printSheets = [](const std::vector<report::PageList>& sheets, const QString& printer) {
    return report::PageListPrinter::print(sheets, printer, QStringLiteral("估價單"));
  };

  buildHeader();
  // The list shows the order number and the sale date, the date passed through slashDate.
  setListColumns({{qtName(fields::kOrderNumber), QStringLiteral("銷售單號")},
                  {qtName(fields::kSaleDate), QStringLiteral("銷售日期"), &TSAL_MAST::slashDate}});
  // Printing is offered in browse state; Ctrl+P prints from the keyboard.
  actions().setTag(FrameworkAction::Print, 0);
  actionOf(FrameworkAction::Print)->setShortcut(QKeySequence(QStringLiteral("Ctrl+P")));
  createWindow();
  // "查詢" while the number or the customer edit has the focus: the look-ups by phone.
  actions().registerControl(FrameworkAction::ElseInquiry, "DBEdit1");
  actions().registerControl(FrameworkAction::ElseInquiry, "DBEdit3");

  // The detail columns are given in LineColumn order, with their titles and widths.
  setDetail(m_rules->lines(),
            {{stdName(fields::kSequence), QStringLiteral("序"), 28, true},
             {stdName(fields::kProductCode), QStringLiteral("商品代號"), 88, false, true},
             {stdName(fields::kLinePrice), QStringLiteral("單價"), 53},
             {stdName(fields::kLineQuantity), QStringLiteral("數量"), 47},
             {stdName(fields::kLineAmount), QStringLiteral("金額"), 57, true},
             {stdName(fields::kProductKind), QStringLiteral("分類"), 40, true},
             {stdName(fields::kToastThick), QStringLiteral("厚片"), 32, true},
             {stdName(fields::kToastCrustless), QStringLiteral("切邊"), 34, true},
             {stdName(fields::kToastPlain), QStringLiteral("普通"), 35, true},
             {stdName(fields::kToastWholeWheat), QStringLiteral("全麥"), 37, true}});
  // 列表 is also offered while the line grid has the focus; runWindowAction then opens the products'
  // pick list.
  actions().registerControl(FrameworkAction::List, "edtGRID2");
  m_rules->bind();
  // A line inserted by the rules is passed on to the base form's handling.
  m_rules->setLineInserted([this] { TFBaseForm2::lineInserted(); });
  bindTexts();
  m_copyAction = addWindowAction(QStringLiteral("複製上次訂單"), "A_COPYLAST", kCopyKey, [this] { copyLatestOrder(); });
  resize(kDesignedSize);
  // The newest order (the highest number) is shown first.
  guarded([this] { view().last(); });
  // Updates the window as after a Last command, so the first order shown looks like one reached by
  // moving there.
  afterCommand(FrameworkAction::Last);
}

TSAL_MAST::~TSAL_MAST() {
  // The order tables name the framework's master cursor: they close first.
  for (data::TableCursor* table : m_tables->all()) table->close();
}

void TSAL_MAST::buildHeader() {
  QWidget* panel = headerPanel();
  auto* grid = new QGridLayout(panel);
  grid->setContentsMargins(8, 6, 8, 6);
  grid->setHorizontalSpacing(6);
  grid->setVerticalSpacing(4);

  // The key edit's label gets the key colour.
  QLineEdit* number = dataEdit("DBEdit1", fields::kOrderNumber, 100);
  QLabel* numberLabel = labelFor(QStringLiteral("銷售單號"), number);
  setLabelColour(numberLabel, kKeyLabel);
  grid->addWidget(numberLabel, 0, 0);
  grid->addWidget(number, 0, 1, 1, 2);

  QLineEdit* date = dataEdit("DBEdit2", fields::kSaleDate, 100);
  grid->addWidget(labelFor(QStringLiteral("銷售日期"), date), 1, 0);
  grid->addWidget(date, 1, 1, 1, 2);

  QLineEdit* customer = dataEdit("DBEdit3", fields::kCustomerNumber, 110);
  customer->setProperty("pickList", true);
  m_customerButton = pickButton("Button1");
  QLineEdit* breakfast = dataEdit("DBEdit6", fields::kBreakfastShop, 30);
  QLineEdit* driver = dataEdit("DBEdit4", fields::kDriverNumber, 80);
  driver->setProperty("pickList", true);
  m_driverButton = pickButton("Button2");
  QLineEdit* route = dataEdit("DBEdit5", fields::kRoute, 30);
  auto* row3 = new QHBoxLayout;
  row3->addWidget(customer);
  row3->addWidget(m_customerButton);
  row3->addSpacing(10);
  row3->addWidget(labelFor(QStringLiteral("早餐"), breakfast));
  row3->addWidget(breakfast);
  row3->addSpacing(10);
  row3->addWidget(labelFor(QStringLiteral("司機編號"), driver));
  row3->addWidget(driver);
  row3->addWidget(m_driverButton);
  row3->addSpacing(10);
  row3->addWidget(labelFor(QStringLiteral("路線"), route));
  row3->addWidget(route);
  row3->addStretch(1);
  grid->addWidget(labelFor(QStringLiteral("客戶編號"), customer), 2, 0);
  grid->addLayout(row3, 2, 1, 1, 5);

  QLineEdit* carried = dataEdit("DBEdit7", fields::kCarriedBalance, 90);
  QLineEdit* previous = dataEdit("DBEdit8", fields::kCarriedFromOrder, 100);
  // The previous order number, the order amount and the receivable are shown but never typed.
  makeDisplayOnly(previous);
  QLineEdit* run = dataEdit("DBEdit12", fields::kRun, 30);
  auto* row4 = new QHBoxLayout;
  row4->addWidget(carried);
  row4->addSpacing(10);
  row4->addWidget(labelFor(QStringLiteral("上次單號"), previous));
  row4->addWidget(previous);
  row4->addSpacing(10);
  row4->addWidget(labelFor(QStringLiteral("趟別"), run));
  row4->addWidget(run);
  row4->addStretch(1);
  grid->addWidget(labelFor(QStringLiteral("前期未收"), carried), 3, 0);
  grid->addLayout(row4, 3, 1, 1, 5);

  QLineEdit* amount = dataEdit("DBEdit9", fields::kOrderAmount, 90);
  makeDisplayOnly(amount);
  QLineEdit* receivable = dataEdit("DBEdit10", fields::kReceivable, 90);
  makeDisplayOnly(receivable);
  QLineEdit* cash = dataEdit("DBEdit11", fields::kPaidOnDelivery, 30);
  m_cashEdit = cash;  // its hint is shown from the window's event filter
  // The amounts are right-aligned.
  for (QLineEdit* edit : {amount, receivable, carried}) edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  auto* row5 = new QHBoxLayout;
  row5->addWidget(amount);
  row5->addSpacing(10);
  row5->addWidget(labelFor(QStringLiteral("應收金額"), receivable));
  row5->addWidget(receivable);
  row5->addSpacing(10);
  row5->addWidget(labelFor(QStringLiteral("現收"), cash));
  row5->addWidget(cash);
  row5->addStretch(1);
  grid->addWidget(labelFor(QStringLiteral("本次金額"), amount), 4, 0);
  grid->addLayout(row5, 4, 1, 1, 5);
  grid->setColumnStretch(5, 1);

  // Tab order: the edits as the clerk fills them.
  QWidget* order[] = {number, date, customer, breakfast, driver, route, carried, previous, run, amount, receivable, cash};
  // Links each edit to the next, from the number to 現收.
  for (std::size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);

  connect(m_customerButton, &QPushButton::clicked, this, [this] { pickCustomer(); });
  connect(m_driverButton, &QPushButton::clicked, this, [this] { pickDriver(); });
}

void TSAL_MAST::bindTexts() {
  data::ClientDataSet& h = masterData();
  // While displayed, the customer and driver numbers show the name; while edited they show the
  // number.
  h.fieldByName(fields::kCustomerNumber).onGetText = [this](const data::DataField& field, bool forDisplay) {
    return forDisplay ? m_tables->customerName(field.asString()) : field.asString();
  };
  h.fieldByName(fields::kDriverNumber).onGetText = [this](const data::DataField& field, bool forDisplay) {
    return forDisplay ? m_tables->driverName(field.asString()) : field.asString();
  };
  // The amounts through the amount picture; an order without lines shows 0.
  for (std::string_view amount : {fields::kCarriedBalance, fields::kOrderAmount, fields::kReceivable})
    h.fieldByName(amount).onGetText = [](const data::DataField& field, bool forDisplay) {
      // For editing, a null amount gives an empty text and any other the plain currency text; for
      // display, the amount picture.
      if (!forDisplay) return field.isNull() ? QString() : field.asCurrency().toString().c_str();
      return data::DisplayPicture(OrderEntryRules::kAmountPicture).format(field.asCurrency());
    };
  for (std::string_view flag : {fields::kBreakfastShop, fields::kPaidOnDelivery})
    h.fieldByName(flag).onGetText = [](const data::DataField& field, bool forDisplay) {
      return forDisplay ? flagText(field.asString()) : field.asString();
    };
  data::ClientDataSet& l = m_rules->lines();
  l.fieldByName(fields::kProductCode).onGetText = [this](const data::DataField& field, bool forDisplay) {
    return forDisplay ? m_tables->productName(field.asString()) : field.asString();
  };
  l.fieldByName(fields::kProductKind).onGetText = [](const data::DataField& field, bool forDisplay) {
    return forDisplay ? OrderEntryRules::kindText(field.asString()) : field.asString();
  };
}

// Registers the base form's tables first, then every order table, so the framework handles them
// with its own.
void TSAL_MAST::RegisterTables() {
  TFBaseForm2::RegisterTables();
  for (data::TableCursor* table : m_tables->all()) registerTable(*table);
}

void TSAL_MAST::PostEdits() {
  // The print flag is reset before the post; AfterApply sets it again only if this post stores a
  // new order.
  m_addStored = false;
  // The cell being typed is committed to the lines first, then the blank new line is dropped. The
  // base post stores the order, and the lines are stamped after it.
  if (detailGrid() != nullptr) detailGrid()->finishEditing();
  m_rules->dropEmptyNewLine();
  TFBaseForm2::PostEdits();
  m_rules->stampLines();
}

void TSAL_MAST::BeforeAddPost() { m_rules->beforeAddPost(); }

void TSAL_MAST::ApplyStep(bool before) { m_rules->applyStep(before); }

void TSAL_MAST::AfterApply() {
  // Marks that the stored order was new; afterCommand reads and clears the mark.
  if (editState() == EditState::Add) m_addStored = true;
}

void TSAL_MAST::afterCommand(FrameworkAction action) {
  TFBaseForm2::afterCommand(action);
  // Only a new order that was stored is offered for printing.
  if (action != FrameworkAction::Save || !m_addStored) return;
  m_addStored = false;
  // The question comes only if the window is still in the add state after the save.
  if (editState() != EditState::Add) return;
  if (ask(QStringLiteral("是否列印?"))) {
    guarded([this] { printOrder(); });
    paintStatusList();
  }
}

void TSAL_MAST::updateDetailColumns() {
  forms::DetailGridModel* model = detailModel();
  if (model == nullptr) return;
  const bool cuts = m_rules->toastCutsEditable();
  // The thick, crustless and whole-wheat columns can be typed only when the rules allow toast
  // cuts; the plain column is left as it is.
  for (int column : {kThickColumn, kCrustlessColumn, kWholeWheatColumn}) model->setReadOnly(column, !cuts);
}

void TSAL_MAST::detailButtonClicked(int column) {
  // Only the product column's button does anything: it opens the products' pick list.
  if (column == kProductColumn) pickProduct();
}

// Uses the runner given to the window, or exec() when none is given.
int TSAL_MAST::runDialog(QDialog& dialog) { return m_runDialog ? m_runDialog(dialog) : dialog.exec(); }

QWidget* TSAL_MAST::focusedControl() const {
  QWidget* focused = QApplication::focusWidget();
  // A cell editor stands for its grid.
  for (QWidget* w = focused; w != nullptr; w = w->parentWidget())
    if (w == detailGrid()) return detailGrid();
  return focused;
}

void TSAL_MAST::runWindowAction(FrameworkAction action) {
  QWidget* focused = focusedControl();
  // The action depends on which control has the focus, found by its object name.
  const QString name = focused == nullptr ? QString() : focused->objectName();
  switch (action) {
    case FrameworkAction::List:
      // 列表 opens the pick list of the focused field: customer, driver or product; with any other
      // focus it does nothing.
      if (name == QLatin1String("DBEdit3")) pickCustomer();
      if (name == QLatin1String("DBEdit4")) pickDriver();
      if (focused != nullptr && focused == detailGrid()) pickProduct();
      break;
    case FrameworkAction::ElseInquiry:
      lookUpByPhone();
      break;
    case FrameworkAction::Print:
      printOrder();
      break;
    default:
      break;
  }
}

bool TSAL_MAST::eventFilter(QObject* watched, QEvent* event) {
  // In an edit state, focusing 現收 shows the hint "1或空白" on the status line.
  if (watched == m_cashEdit && event->type() == QEvent::FocusIn && framework::isEditState(editState())) {
    ShowStatus(QStringLiteral("1或空白"), StatusColour::Blue);
    paintStatusList();
  }
  return TFBaseForm2::eventFilter(watched, event);
}

// --- pick lists

void TSAL_MAST::pickHeaderCode(data::TableCursor& table, std::string_view codeField, std::string_view nameField,
                               const QString& nameTitle) {
  // Codes are picked only in an edit state.
  if (!framework::isEditState(editState())) return;
  guarded([&] {
    data::ClientDataSet& h = masterData();
    const std::optional<QString> code =
        picklist::pickCode(table, codeField, h.fieldByName(codeField).asString(),
                           {{qtName(codeField), QStringLiteral("編號")}, {qtName(nameField), nameTitle}}, this,
                           [this](QDialog& dialog) { return runDialog(dialog); });
    if (!code) return;
    // A master still in browse is put into edit before the chosen code is written.
    if (h.state() == data::DataSetState::Browse) h.edit();
    h.fieldByName(codeField).setString(*code);
  });
  // Runs after a cancelled pick too, so the window is updated in either case.
  afterCommand(FrameworkAction::List);
}

void TSAL_MAST::pickCustomer() {
  pickHeaderCode(m_tables->customers(), fields::kCustomerNumber, fields::kCustomerName, QStringLiteral("名稱"));
}

void TSAL_MAST::pickDriver() {
  pickHeaderCode(m_tables->drivers(), fields::kDriverNumber, fields::kDriverName, QStringLiteral("姓名"));
}

void TSAL_MAST::pickProduct() {
  forms::DetailGridView* grid = detailGrid();
  if (!framework::isEditState(editState()) || grid == nullptr) return;
  // Stops if the cell being typed cannot be committed.
  if (!grid->finishEditing()) return;
  const QModelIndex at = grid->currentIndex();
  // A current cell outside the product column does not open the pick list; with no current cell it
  // opens.
  if (at.isValid() && at.column() != kProductColumn) return;
  guarded([&] {
    data::ClientDataSet& l = m_rules->lines();
    // An order with no lines gets one, so the chosen product has a line to go into.
    if (l.isEmpty()) l.append();
    if (at.isValid()) detailModel()->moveTo(at.row());
    const std::optional<QString> code = picklist::pickCode(
        m_tables->products(), fields::kProductCode, l.fieldByName(fields::kProductCode).asString(),
        {{qtName(fields::kProductCode), QStringLiteral("商品代號")}, {qtName(fields::kProductName), QStringLiteral("商品名稱")}},
        this, [this](QDialog& dialog) { return runDialog(dialog); });
    if (!code) return;
    if (l.state() == data::DataSetState::Browse) l.edit();
    l.fieldByName(fields::kProductCode).setString(*code);
  });
  grid->setFocus(Qt::OtherFocusReason);
  afterCommand(FrameworkAction::List);
  const int row = m_rules->lines().currentDisplayRow();
  // The current cell goes back to the product column of the line now current.
  if (row >= 0) grid->setCurrentIndex(detailModel()->index(row, kProductColumn));
}

// --- 複製上次訂單

void TSAL_MAST::copyLatestOrder() {
  // An inactive master gives a blank customer, which is refused below.
  const QString customer = masterData().isActive()
                               ? masterData().fieldByName(fields::kCustomerNumber).asString().trimmed()
                               : QString();
  if (editState() != EditState::Add) {
    ShowStatus(QStringLiteral("新增銷售單時，才能複製上次訂單。"), StatusColour::Red);
  } else if (customer.isEmpty()) {
    ShowStatus(QStringLiteral("請先輸入客戶編號，再複製上次訂單。"), StatusColour::Red);
  } else {
    guarded([&] {
      if (detailGrid() != nullptr) detailGrid()->finishEditing();
      const std::optional<LatestOrder> latest = m_tables->latestOrder(customer);
      const std::vector<StationLine> lines =
          latest ? storedLines(m_tables->lineReader(), latest->number) : std::vector<StationLine>{};
      if (lines.empty()) {
        ShowStatus(QStringLiteral("客戶 %1 沒有上次訂單可複製。").arg(customer), StatusColour::Red);
        return;
      }
      // Typed as the clerk's keys would: the product gives today's price and
      // kind, the quantity the amount, the parts the toast split.
      data::ClientDataSet& l = m_rules->lines();
      // A line being typed is dropped, then every line is deleted from the first until none is
      // left.
      if (l.state() != data::DataSetState::Browse) l.cancel();
      l.first();
      while (!l.isEmpty()) l.deleteRecord();
      for (const StationLine& line : lines) {
        l.append();
        l.fieldByName(fields::kProductCode).setString(line.product);
        l.fieldByName(fields::kLineQuantity).setCurrency(line.quantity);
        // The toast parts are copied only when the rules let them be typed.
        if (m_rules->toastCutsEditable()) {
          l.fieldByName(fields::kToastThick).setCurrency(Currency::fromInteger(line.cuts[0]));
          l.fieldByName(fields::kToastCrustless).setCurrency(Currency::fromInteger(line.cuts[1]));
          l.fieldByName(fields::kToastWholeWheat).setCurrency(Currency::fromInteger(line.cuts[2]));
        }
        l.post();
      }
      l.first();
      ShowStatus(QStringLiteral("已複製上次訂單 %1（%2 列）。").arg(latest->number.trimmed()).arg(lines.size()),
                 StatusColour::Navy);
    });
  }
  // Updates the window in every branch, refused or done.
  afterCommand(FrameworkAction::List);
}

// --- look-ups by phone

void TSAL_MAST::lookUpByPhone() {
  QWidget* focused = focusedControl();
  const QString name = focused == nullptr ? QString() : focused->objectName();
  // In the number edit, the order look-up dialog runs; an order not found in the orders table
  // changes nothing.
  if (name == QLatin1String("DBEdit1")) {
    TSAL_MASTB dialog(database(), this);
    if (runDialog(dialog) != QDialog::Accepted) return;
    const std::string number = dialog.orderCursor().fieldText(fields::kOrderNumber);
    if (!m_tables->orders().isOpen()) m_tables->orders().open();
    if (!m_tables->orders().findKey({number})) return;
    // The order found is shown: what was being typed is dropped.
    abandonEdits();
    // The master data is reloaded only when the view reaches the number.
    if (view().findKey({number})) reloadMasterData();
    afterCommand(FrameworkAction::ElseInquiry);
  } else if (name == QLatin1String("DBEdit3")) {
    TSAL_MASTC dialog(database(), this);
    if (runDialog(dialog) != QDialog::Accepted) return;
    const QString customer = dialog.cursor().fieldString(fields::kCustomerNumber);
    data::ClientDataSet& h = masterData();
    if (h.state() == data::DataSetState::Browse) h.edit();
    h.fieldByName(fields::kCustomerNumber).setString(customer);
  }
}

// --- printing

void TSAL_MAST::printOrder() {
  // With no order shown, nothing is printed.
  if (view().isEmpty()) return;
  const QString number = view().fieldString(fields::kOrderNumber);
  setBusy(true);
  struct NormalCursor {
    TSAL_MAST* window;
    // The busy cursor is cleared on every way out, a throw included.
    ~NormalCursor() { window->setBusy(false); }
  } normalCursor{this};
  TSAL_MASTA sheet(database());
  if (m_printer.isEmpty()) {
    // The printer is asked once per window; closing the dialog still prints,
    // on the default printer.
    setBusy(false);
    const std::optional<QString> chosen = m_choosePrinter();
    setBusy(true);
    // A cancelled dialog or an empty name leaves m_printer empty, so the next print asks again.
    if (chosen && !chosen->isEmpty()) m_printer = *chosen;
  }
  sheet.LoadOrder(number);
  const report::PrintResult result = m_printSheets({sheet.layOut()}, m_printer);
  if (!result.ok()) {
    // A printer that went away is asked for again next time.
    if (result.outcome == report::PrintOutcome::PrinterNotFound) m_printer.clear();
    // The failure leaves as a FrameworkError carrying the clerk's message.
    throw framework::FrameworkError(printFailure(result));
  }
  // The status line names the order printed.
  ShowStatus(QStringLiteral("銷售單 %1 已列印。").arg(number), StatusColour::Blue);
}

}  // namespace backoffice::sales
