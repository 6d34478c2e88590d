// tvnd_mast.cpp: the customer window's table, fields, list columns and
// edits; the breakfast flag rule (blank or "1", shown 是/否); the driver
// shown by name; the phone look-up and the driver pick list.
#include "backoffice/shell/forms/tvnd_mast.h"

#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "backoffice/shell/forms/schema_names.h"
#include "backoffice/shell/forms/tvnd_masta.h"
#include "backoffice/shell/picklist/twinlist.h"

namespace backoffice::forms {

namespace {

using framework::EditState;
using framework::FrameworkAction;

using namespace schema::fields;
// The values the breakfast flag may take; a blank flag is accepted too.
const QString kSortCodes = QStringLiteral("1 ");

// Same pattern as the product fields. Only the name, label and size are set, and the key and
// required flags are left to the caller.
data::FieldDef customerField(std::string_view name, const QString& label, int size) {
  data::FieldDef def;
  def.name = stdName(name);
  def.displayLabel = label;
  def.size = size;
  return def;
}

// The number is the only key field and the name the only required one. The home phone is defined
// with size 8 while the company phone gets 10.
framework::EditTableSetup customerSetup() {
  data::FieldDef number = customerField(kCustomerNumber, QStringLiteral("客戶編號"), 5);
  number.keyForUpdate = true;
  data::FieldDef name = customerField(kCustomerName, QStringLiteral("客戶名稱"), 14);
  name.required = true;
  const std::string table = stdName(schema::kCustomersTable);
  return {table,
          table,
          {number, name, customerField(kCompanyPhone, QStringLiteral("公司電話"), 10),
           // The table holds 10 characters; the window edits 8.
           customerField(kHomePhone, QStringLiteral("住家電話"), 8), customerField(kAddress, QStringLiteral("地址"), 40),
           customerField(kBreakfastShop, QStringLiteral("分類"), 1), customerField(kRoute, QStringLiteral("路線"), 2),
           customerField(kDriverNumber, QStringLiteral("司機編號"), 3)},
          {stdName(kCustomerNumber)},
          {stdName(kCustomerName)},
          QStringLiteral("客戶資料建檔")};
}

}  // namespace

// Only the exact string "1" is 是. A blank flag, or any other value, shows 否.
QString TVND_MAST::breakfastText(const QString& flag) {
  return flag == QLatin1String("1") ? QStringLiteral("是") : QStringLiteral("否");
}

// Two cursors besides the master: m_drivers on the drivers table and m_customers on the customers
// table. Each uses its table's name as its tag, and each has its own position, separate from the
// master's.
TVND_MAST::TVND_MAST(data::Database& database, prompts::UserPrompts* questions, QWidget* parent)
    : TFBaseForm1(database, customerSetup(), questions, parent),
      m_drivers(database, stdName(schema::kDriversTable), stdName(schema::kDriversTable)),
      m_customers(database, stdName(schema::kCustomersTable), stdName(schema::kCustomersTable)) {
  setObjectName(qtName(schema::kCustomersTable));
  m_drivers.setName("cb4DRV_MAST");
  m_customers.setName("cb4VND_MAST");
  auto* form = new QFormLayout(editPanel());
  addLabelledEdit(form, "DBEdit1", kCustomerNumber, QStringLiteral("客戶編號"), kKeyLabel, 60);
  addLabelledEdit(form, "DBEdit2", kCustomerName, QStringLiteral("客戶名稱"), kRequiredLabel, 150);
  addLabelledEdit(form, "DBEdit3", kCompanyPhone, QStringLiteral("公司電話"), QColor(), 100);
  addLabelledEdit(form, "DBEdit4", kHomePhone, QStringLiteral("住家電話"), QColor(), 100);
  addLabelledEdit(form, "DBEdit5", kAddress, QStringLiteral("地址"), QColor(), 300);
  // The breakfast edit is kept so eventFilter can recognise it when it gets the focus.
  QLineEdit* sortEdit = addLabelledEdit(form, "DBEdit6", kBreakfastShop, QStringLiteral("早餐"), QColor(), 40);

  // Route and driver share the last row, the pick list button right of the driver.
  auto* routeLabel = new QLabel(QStringLiteral("路線"));
  // Route and driver are built by hand so they can share one row. They still get the same kind of
  // object name and dataField property that addLabelledEdit gives, so createWindow treats them as
  // data edits.
  auto* routeEdit = new QLineEdit;
  routeEdit->setObjectName(QStringLiteral("DBEdit7"));
  routeEdit->setProperty("dataField", qtName(kRoute));
  routeEdit->setFixedWidth(40);
  routeLabel->setBuddy(routeEdit);
  auto* driverLabel = new QLabel(QStringLiteral("司機編號"));
  auto* driverEdit = new QLineEdit;
  driverEdit->setObjectName(QStringLiteral("DBEdit8"));
  driverEdit->setProperty("dataField", qtName(kDriverNumber));
  driverEdit->setFixedWidth(90);
  driverLabel->setBuddy(driverEdit);
  m_driverButton = new QPushButton(QStringLiteral("..."));
  m_driverButton->setObjectName(QStringLiteral("edtButton1"));
  m_driverButton->setFixedSize(24, 22);
  auto* lastRow = new QHBoxLayout;
  lastRow->addWidget(routeEdit);
  lastRow->addSpacing(16);
  lastRow->addWidget(driverLabel);
  lastRow->addWidget(driverEdit);
  lastRow->addWidget(m_driverButton);
  lastRow->addStretch(1);
  form->addRow(routeLabel, lastRow);

  setListColumns({{qtName(kCustomerNumber), QStringLiteral("客戶編號")}, {qtName(kCustomerName), QStringLiteral("客戶名稱")}});
  // The button runs pickDriver, which itself does nothing outside the edit states.
  connect(m_driverButton, &QPushButton::clicked, this, [this] { pickDriver(); });
  createWindow();
  // The look-up by company phone is offered while the number edit has the focus.
  actions().registerControl(FrameworkAction::ElseInquiry, "DBEdit1");

  // Accepts an empty flag, "1", or a single space. Anything else, such as "2" or "11", is refused
  // with the message and the field keeps its value.
  data::DataField& sort = masterData().fieldByName(stdName(kBreakfastShop));
  sort.onValidate = [](const data::DataField&, const data::FieldValue& proposed) {
    const QString flag = proposed.toString();
    if (flag.isEmpty() || (flag.size() == 1 && kSortCodes.contains(flag))) return data::FieldVerdict::accept();
    return data::FieldVerdict::reject(QStringLiteral("請輸入空白或1"));
  };
  sort.onGetText = [](const data::DataField& field, bool forDisplay) {
    return forDisplay ? breakfastText(field.asString()) : field.asString();
  };
  // While displayed, the driver number turns into the driver's name via driverName. While being
  // typed, it stays the raw number.
  masterData().fieldByName(stdName(kDriverNumber)).onGetText = [this](const data::DataField& field, bool forDisplay) {
    return forDisplay ? driverName(field.asString()) : field.asString();
  };
  // Entering the breakfast flag explains its code (the window's own key
  // filter sees every event of its controls: no filter of the edit's own).
  m_sortEdit = sortEdit;
  // Repaints the edits so the flag shows 是/否 and the driver shows a name under the handlers just
  // installed.
  showBuffer();
}

TVND_MAST::~TVND_MAST() = default;

// The base's tables are registered first, then the drivers cursor and the second customers cursor.
void TVND_MAST::RegisterTables() {
  TFBaseForm1::RegisterTables();
  registerTable(m_drivers);
  registerTable(m_customers);
}

// Each time the focus enters the breakfast edit, a blue hint is posted and the status list is
// painted at once. The event always goes on to the base filter, so that filter's key handling
// still runs.
bool TVND_MAST::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_sortEdit && event->type() == QEvent::FocusIn) {
    ShowStatus(QStringLiteral("1.早餐"), framework::StatusColour::Blue);
    paintStatusList();
  }
  return TFBaseForm1::eventFilter(watched, event);
}

// name starts as the number. A phone-style encode that fails, a key that is not found, or work
// that guarded() cuts short all leave the number in place. A hit moves m_drivers onto that
// driver's record as a side effect.
QString TVND_MAST::driverName(const QString& number) {
  if (number.isEmpty() || !m_drivers.isOpen()) return number;
  QString name = number;
  guarded([&] {
    const std::optional<std::string> key = m_drivers.codec().encode(number);
    if (key && m_drivers.findKey({*key})) name = m_drivers.fieldString(kDriverName);
  });
  return name;
}

// A runner set by setDialogRunner answers in place of exec(), so the window needs no event loop.
int TVND_MAST::runDialog(QDialog& dialog) { return m_runDialog ? m_runDialog(dialog) : dialog.exec(); }

// Only ElseInquiry is handled here; any other action passed in does nothing.
void TVND_MAST::runWindowAction(FrameworkAction action) {
  if (action == FrameworkAction::ElseInquiry) lookUpByPhone();
}

// Nothing happens if the dialog is cancelled or its number is not in m_customers. Otherwise
// pending edits are abandoned before the master view is moved. The buffer is reloaded only when
// the view finds that number.
void TVND_MAST::lookUpByPhone() {
  TVND_MASTA dialog(database(), this);
  if (runDialog(dialog) != QDialog::Accepted) return;
  const std::string number = dialog.cursor().fieldText(kCustomerNumber);
  if (!m_customers.findKey({number})) return;
  abandonEdits();
  if (view().findKey({number})) reloadMasterData();
}

// Outside the edit states this returns at once. m_drivers is placed nearest the customer's current
// number, and a number that cannot be encoded seeks the empty key. Cancelling or an empty drivers
// table changes nothing. A buffer still in browse is put into edit before the number is written.
// afterCommand runs in every case past the state check, so the edits are repainted even after a
// cancel.
void TVND_MAST::pickDriver() {
  if (!framework::isEditState(editState())) return;
  guarded([&] {
    // Near the number the customer holds (the edit may be showing the name).
    const QString number = masterData().fieldByName(stdName(kDriverNumber)).asString();
    const std::optional<std::string> key = m_drivers.codec().encode(number);
    m_drivers.findNearest({key.value_or(std::string())});
    picklist::TWINLIST list(m_drivers, {{qtName(kDriverNumber), QStringLiteral("編號")},
                                        {qtName(kDriverName), QStringLiteral("姓名")}},
                            this);
    if (runDialog(list) != QDialog::Accepted || m_drivers.isEmpty()) return;
    data::ClientDataSet& buffer = masterData();
    if (buffer.state() == data::DataSetState::Browse) buffer.edit();
    buffer.fieldByName(stdName(kDriverNumber)).setString(m_drivers.fieldString(kDriverNumber));
  });
  afterCommand(FrameworkAction::List);
}

}  // namespace backoffice::forms
