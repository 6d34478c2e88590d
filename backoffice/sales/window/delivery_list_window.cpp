// delivery_list_window.cpp: see delivery_list_window.h.
#include "backoffice/sales/window/delivery_list_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <stdexcept>

#include "backoffice/data/database.h"
#include "backoffice/report/report_pictures.h"
#include "backoffice/report/report_preview.h"
#include "backoffice/sales/report/tglo_prnta.h"
#include "backoffice/sales/report/tsal_prnta.h"
#include "backoffice/shell/forms/schema_names.h"
#include "backoffice/shell/picklist/twinlist.h"
#include "schema/table_schema.h"

namespace backoffice::sales {

namespace {

namespace fields = schema::fields;

// The required conditions (sale date and driver) have maroon labels. The route and run labels keep
// the default palette.
const QColor kMaroon(0x80, 0x00, 0x00);

QLabel* maroonLabel(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, kMaroon);
  label->setPalette(palette);
  return label;
}

QLineEdit* conditionEdit(const char* name, int maxLength, int order, QWidget* parent) {
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(QString::fromLatin1(name));
  edit->setMaxLength(maxLength);
  edit->setProperty("tabOrder", order);
  // The width follows the character limit at 12 px per character plus 16 px, so maxLength 2 gives
  // 40 px and 1 gives 28 px.
  edit->setFixedWidth(maxLength * 12 + 16);
  return edit;
}

using forms::qtName;

}  // namespace

DeliveryListWindow::DeliveryListWindow(data::Database& database, const QString& caption, bool splitAtStart,
                                       QWidget* parent)
    : TFBaseForm5(parent),
      m_database(database),
      m_drivers(database, std::string(schema::kDriversTable), std::string(schema::kDriversTable)) {
  setWindowTitle(caption);
  m_drivers.setName("cb4DRV_MAST");
  try {
    m_gathering = std::make_unique<DeliveryGathering>(database);
    m_drivers.open();
  } catch (const std::exception&) {
    // Any failure opening the gathering or the drivers table becomes one generic message, and the
    // original error text is not shown.
    throw std::runtime_error("開檔錯誤，請稍候再試。");
  }

  QWidget* panel = conditionPanel();
  auto* grid = new QGridLayout(panel);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setHorizontalSpacing(6);
  grid->setVerticalSpacing(3);
  grid->addWidget(maroonLabel(QStringLiteral("銷售日期"), panel), 0, 0);
  // The sale date starts as today.
  m_date = new QDateEdit(QDate::currentDate(), panel);
  m_date->setObjectName(QStringLiteral("DateTimePicker1"));
  m_date->setDisplayFormat(QStringLiteral("yyyy/MM/dd"));
  m_date->setCalendarPopup(true);
  m_date->setProperty("tabOrder", 0);
  grid->addWidget(m_date, 0, 1);

  grid->addWidget(maroonLabel(QStringLiteral("司機編號"), panel), 1, 0);
  auto* driverRow = new QWidget(panel);
  driverRow->setObjectName(QStringLiteral("DriverRow"));
  auto* driverLayout = new QHBoxLayout(driverRow);
  driverLayout->setContentsMargins(0, 0, 0, 0);
  driverLayout->setSpacing(0);
  m_driver = conditionEdit("DBEdit2", 3, 1, driverRow);
  // The width is fixed at 110 px rather than the 52 px that conditionEdit's formula gives for 3
  // characters, because outside editing the field shows the driver's name.
  m_driver->setFixedWidth(110);
  m_driver->setMaxLength(14);  // the name is shown here too
  m_driverButton = new QPushButton(QStringLiteral("..."), driverRow);
  m_driverButton->setObjectName(QStringLiteral("Button1"));
  m_driverButton->setFixedWidth(24);
  m_driverButton->setToolTip(QStringLiteral("F4"));
  driverLayout->addWidget(m_driver);
  driverLayout->addWidget(m_driverButton);
  driverLayout->addStretch(1);
  grid->addWidget(driverRow, 1, 1);

  grid->addWidget(new QLabel(QStringLiteral("路線"), panel), 2, 0);
  auto* routeRow = new QWidget(panel);
  auto* routeLayout = new QHBoxLayout(routeRow);
  routeLayout->setContentsMargins(0, 0, 0, 0);
  m_route = conditionEdit("DBEdit3", 2, 2, routeRow);
  routeLayout->addWidget(m_route);
  routeLayout->addWidget(new QLabel(QStringLiteral("(空白則全部)"), routeRow));
  routeLayout->addSpacing(12);
  routeLayout->addWidget(new QLabel(QStringLiteral("趟別"), routeRow));
  m_run = conditionEdit("DBEdit4", 1, 3, routeRow);
  routeLayout->addWidget(m_run);
  routeLayout->addWidget(new QLabel(QStringLiteral("(空白則全部)"), routeRow));
  routeLayout->addStretch(1);
  grid->addWidget(routeRow, 2, 1);

  m_kindGroup = new QGroupBox(QStringLiteral("店分類"), panel);
  m_kindGroup->setObjectName(QStringLiteral("RadioGroup1"));
  m_kindGroup->setProperty("tabOrder", 4);
  m_kindGroup->setMinimumWidth(240);
  auto* kindLayout = new QHBoxLayout(m_kindGroup);
  kindLayout->setContentsMargins(6, 0, 6, 0);
  for (const char* text : {"1.早餐", "2.雜貨", "3.全部"}) {
    auto* radio = new QRadioButton(QString::fromUtf8(text), m_kindGroup);
    kindLayout->addWidget(radio);
    m_kinds.push_back(radio);
  }
  // "3.全部" is selected at start. conditions() maps the three buttons by position.
  m_kinds.back()->setChecked(true);
  // The shop-kind box spans rows 0-1 of column 2, and column 3 takes the spare width so the
  // controls stay at the left.
  grid->addWidget(m_kindGroup, 0, 2, 2, 1);
  m_split = new QCheckBox(QStringLiteral("路線+趟別，分開統計"), panel);
  m_split->setObjectName(QStringLiteral("CheckBox1"));
  m_split->setProperty("tabOrder", 5);
  m_split->setChecked(splitAtStart);
  grid->addWidget(m_split, 2, 2);
  grid->setColumnStretch(3, 1);

  connect(m_driverButton, &QPushButton::clicked, this, [this] { pickDriver(); });
}

DeliveryListWindow::~DeliveryListWindow() {
  m_drivers.close();
  m_gathering.reset();
}

// While the field has focus, its text is the typed number. Otherwise the text may be the driver's
// name, so the stored number is returned instead.
QString DeliveryListWindow::driverNumber() const { return m_driver->hasFocus() ? m_driver->text().trimmed() : m_driverNumber; }

void DeliveryListWindow::setDriverNumber(const QString& number) {
  m_driverNumber = number.trimmed();
  // The field is redrawn in whichever mode it is in now: the number while focused, the name
  // otherwise.
  showDriver(m_driver->hasFocus());
}

// Editing shows the bare number. Otherwise the number is replaced by the driver's name, and a
// lookup failure leaves the number in place.
void DeliveryListWindow::showDriver(bool editing) {
  if (editing) {
    m_driver->setText(m_driverNumber);
    return;
  }
  QString shown = m_driverNumber;
  if (!m_driverNumber.isEmpty()) {
    try {
      shown = m_gathering->driverName(m_driverNumber);
    } catch (const std::exception&) {
      // The number stays shown; the build reads the tables again and says what fails.
    }
  }
  m_driver->setText(shown);
  // Moving the cursor to 0 keeps the start of a long name visible.
  m_driver->setCursorPosition(0);
}

DeliveryConditions DeliveryListWindow::conditions() const {
  DeliveryConditions c;
  c.saleDate = m_date->date().toString(QStringLiteral("yyyyMMdd"));
  c.driver = driverNumber();
  c.route = m_route->text().trimmed();
  c.run = m_run->text().trimmed();
  // Button 0 means Breakfast and button 1 means Grocery; anything else, including the default
  // third button, means All.
  c.shopKind = m_kinds[0]->isChecked() ? ShopKind::Breakfast : m_kinds[1]->isChecked() ? ShopKind::Grocery : ShopKind::All;
  c.splitByRouteAndRun = m_split->isChecked();
  return c;
}

void DeliveryListWindow::pickDriver() {
  // A disabled or read-only driver field cannot be changed through the picker either.
  if (!m_driver->isEnabled() || m_driver->isReadOnly()) return;
  guarded([&] {
    const std::optional<QString> code = picklist::pickCode(
        m_drivers, fields::kDriverNumber, driverNumber(),
        {{qtName(fields::kDriverNumber), QStringLiteral("編號")}, {qtName(fields::kDriverName), QStringLiteral("姓名")}},
        this, m_runDialog);
    if (code) setDriverNumber(*code);
  });
  // Focus goes back to the driver field, so the picked number is shown for editing.
  m_driver->setFocus(Qt::OtherFocusReason);
}

void DeliveryListWindow::runQuery() {
  const DeliveryConditions c = conditions();
  // A blank driver stops the query before clearResult, so the previous result stays shown, and the
  // message names what is missing.
  if (c.driver.isEmpty()) {
    m_driver->setFocus(Qt::OtherFocusReason);
    throw std::runtime_error(DeliveryGathering::blankDriverText().toStdString());
  }
  clearResult();
  build(*m_gathering, c);
  // m_built keeps the conditions of the shown result. preview() prints from m_built, so edits made
  // after the query change nothing until the query runs again.
  m_built = c;
  ShowStatus(QStringLiteral("作業完成！"), framework::StatusColour::Navy);
}

void DeliveryListWindow::preview() {
  // The wait cursor is restored on both paths: before the exception is rethrown, or before the
  // preview opens.
  QApplication::setOverrideCursor(Qt::WaitCursor);
  report::PageList pages;
  try {
    DeliveryListPrint print;
    print.conditions = m_built;
    print.companyName = m_gathering->companyName();
    print.driverName = m_gathering->driverName(m_built.driver);
    print.printDate = QDate::currentDate();
    pages = layOut(print);
  } catch (...) {
    QApplication::restoreOverrideCursor();
    throw;
  }
  QApplication::restoreOverrideCursor();
  // When a preview runner is set, it replaces the preview dialog and receives the pages and the
  // current printer.
  if (m_previewRunner)
    m_previewRunner(pages, currentPrinter());
  else
    report::ReportPreview::showPreview({pages}, currentPrinter(), this);
}

bool DeliveryListWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_driver) {
    if (event->type() == QEvent::FocusIn) {
      // Entering the field shows the number for editing.
      showDriver(true);
    } else if (event->type() == QEvent::FocusOut) {
      // Leaving the field takes the typed text as the number, unless the field is read-only, then
      // shows the name.
      if (!m_driver->isReadOnly()) m_driverNumber = m_driver->text().trimmed();
      showDriver(false);
    } else if (event->type() == QEvent::KeyPress) {
      auto* key = static_cast<QKeyEvent*>(event);
      // F4, Alt+Down, or a plain Enter in an empty field opens the picker, and the key is
      // consumed. Enter with a number typed passes on to the base form.
      const bool enter = (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && key->modifiers() == Qt::NoModifier;
      if (key->key() == Qt::Key_F4 || (key->key() == Qt::Key_Down && key->modifiers() == Qt::AltModifier) ||
          (enter && m_driver->text().trimmed().isEmpty())) {
        pickDriver();
        return true;
      }
    }
  }
  return TFBaseForm5::eventFilter(watched, event);
}

// --- 司機商品送貨清單

TSAL_PRNT::TSAL_PRNT(data::Database& database, QWidget* parent)
    : DeliveryListWindow(database, QStringLiteral("司機商品送貨清單"), false, parent) {
  addPrinterNote(QStringLiteral("80行報表紙"));
  // The grid columns follow the order build() fills them: product name, quantity, amount.
  finishCreation({{QStringLiteral("商品"), 101, false}, {QStringLiteral("數量"), 80, true}, {QStringLiteral("金額"), 90, true}});
}

void TSAL_PRNT::build(DeliveryGathering& gathering, const DeliveryConditions& conditions) {
  // The rows are kept for layOut. The grid shows only name, quantity and amount, but the print
  // also uses code, route and run.
  m_rows = gathering.products(conditions);
  std::vector<QStringList> shown;
  for (const ProductDeliveryRow& r : m_rows)
    shown.push_back({r.productName, report::amountText(data::Currency::fromInteger(r.quantity)),
                     report::amountText(r.amount)});
  setResultRows(std::move(shown));
}

report::PageList TSAL_PRNT::layOut(const DeliveryListPrint& print) {
  // TSAL_PRNTA takes its rows by value, so m_rows is copied and the window's rows stay as they
  // are.
  TSAL_PRNTA list(print, m_rows);
  return list.layOut();
}

// --- 司機客戶送貨清單

TGLO_PRNT::TGLO_PRNT(data::Database& database, QWidget* parent)
    : DeliveryListWindow(database, QStringLiteral("司機客戶送貨清單"), true, parent) {
  // The thirteen columns match the order of the values build() puts in each row.
  finishCreation({{QStringLiteral("銷售單號"), 100, false},
                  {QStringLiteral("客戶"), 63, false},
                  {QStringLiteral("漢堡"), 41, true},
                  {QStringLiteral("土司"), 40, true},
                  {QStringLiteral("牛奶"), 43, true},
                  {QStringLiteral("豆漿"), 42, true},
                  {QStringLiteral("未收"), 70, true},
                  {QStringLiteral("應收"), 70, true},
                  {QStringLiteral("厚片"), 31, true},
                  {QStringLiteral("切邊"), 33, true},
                  {QStringLiteral("普通"), 36, true},
                  {QStringLiteral("全麥"), 34, true},
                  {QStringLiteral("現收"), 36, false}});
}

void TGLO_PRNT::build(DeliveryGathering& gathering, const DeliveryConditions& conditions) {
  // As in TSAL_PRNT, the rows are kept for layOut, and the counts are shown as plain integers
  // while unpaid and receivable use amount formatting.
  m_rows = gathering.customers(conditions);
  std::vector<QStringList> shown;
  const auto count = [](int n) { return QString::number(n); };
  for (const CustomerDeliveryRow& r : m_rows)
    shown.push_back({r.orderNumber, r.customerNumber, count(r.hamburgers), count(r.toasts), count(r.milk),
                     count(r.soyMilk), report::amountText(r.unpaid), report::amountText(r.receivable),
                     count(r.toastThick), count(r.toastCrustCut), count(r.toastPlain), count(r.toastWholeWheat),
                     r.paidOnDelivery});
  setResultRows(std::move(shown));
}

report::PageList TGLO_PRNT::layOut(const DeliveryListPrint& print) {
  TGLO_PRNTA list(print, m_rows);
  return list.layOut();
}

}  // namespace backoffice::sales
