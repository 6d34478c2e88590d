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

#include "backoffice/shell/forms/tvnd_masta.h"
#include "backoffice/shell/picklist/twinlist.h"

namespace backoffice::forms {

namespace {

using framework::EditState;
using framework::FrameworkAction;

constexpr const char* kTable = "VND_MAST";
constexpr const char* kDriversTable = "DRV_MAST";
constexpr const char* kNumberField = "V_NO";
constexpr const char* kSortField = "V_SORT";
constexpr const char* kDriverField = "D_NO";
// The values the breakfast flag may take; a blank flag is accepted too.
const QString kSortCodes = QStringLiteral("1 ");

data::FieldDef customerField(const char* name, const QString& label, int size) {
  data::FieldDef def;
  def.name = name;
  def.displayLabel = label;
  def.size = size;
  return def;
}

framework::EditTableSetup customerSetup() {
  data::FieldDef number = customerField(kNumberField, QStringLiteral("客戶編號"), 5);
  number.keyForUpdate = true;
  data::FieldDef name = customerField("V_NAME", QStringLiteral("客戶名稱"), 14);
  name.required = true;
  return {kTable,
          kTable,
          {number, name, customerField("V_OTEL", QStringLiteral("公司電話"), 10),
           // The table holds 10 characters; the window edits 8.
           customerField("V_HTEL", QStringLiteral("住家電話"), 8), customerField("V_AD", QStringLiteral("地址"), 40),
           customerField(kSortField, QStringLiteral("分類"), 1), customerField("V_LINE", QStringLiteral("路線"), 2),
           customerField(kDriverField, QStringLiteral("司機編號"), 3)},
          {kNumberField},
          {"V_NAME"},
          QStringLiteral("客戶資料建檔")};
}

}  // namespace

QString TVND_MAST::breakfastText(const QString& flag) {
  return flag == QLatin1String("1") ? QStringLiteral("是") : QStringLiteral("否");
}

TVND_MAST::TVND_MAST(data::Database& database, framework::EditQuestions* questions, QWidget* parent)
    : TFBaseForm1(database, customerSetup(), questions, parent),
      m_drivers(database, kDriversTable, kDriversTable),
      m_customers(database, kTable, kTable) {
  setObjectName(QString::fromLatin1(kTable));
  m_drivers.setName("cb4DRV_MAST");
  m_customers.setName("cb4VND_MAST");
  auto* form = new QFormLayout(editPanel());
  addLabelledEdit(form, "DBEdit1", kNumberField, QStringLiteral("客戶編號"), kKeyLabel, 60);
  addLabelledEdit(form, "DBEdit2", "V_NAME", QStringLiteral("客戶名稱"), kRequiredLabel, 150);
  addLabelledEdit(form, "DBEdit3", "V_OTEL", QStringLiteral("公司電話"), QColor(), 100);
  addLabelledEdit(form, "DBEdit4", "V_HTEL", QStringLiteral("住家電話"), QColor(), 100);
  addLabelledEdit(form, "DBEdit5", "V_AD", QStringLiteral("地址"), QColor(), 300);
  QLineEdit* sortEdit = addLabelledEdit(form, "DBEdit6", kSortField, QStringLiteral("早餐"), QColor(), 40);

  // Route and driver share the last row, the pick list button right of the driver.
  auto* routeLabel = new QLabel(QStringLiteral("路線"));
  auto* routeEdit = new QLineEdit;
  routeEdit->setObjectName(QStringLiteral("DBEdit7"));
  routeEdit->setProperty("dataField", QStringLiteral("V_LINE"));
  routeEdit->setFixedWidth(40);
  routeLabel->setBuddy(routeEdit);
  auto* driverLabel = new QLabel(QStringLiteral("司機編號"));
  auto* driverEdit = new QLineEdit;
  driverEdit->setObjectName(QStringLiteral("DBEdit8"));
  driverEdit->setProperty("dataField", QString::fromLatin1(kDriverField));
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

  setListColumns({{kNumberField, QStringLiteral("客戶編號")}, {"V_NAME", QStringLiteral("客戶名稱")}});
  connect(m_driverButton, &QPushButton::clicked, this, [this] { pickDriver(); });
  createWindow();
  // The look-up by company phone is offered while the number edit has the focus.
  actions().registerControl(FrameworkAction::ElseInquiry, "DBEdit1");

  data::DataField& sort = masterData().fieldByName(kSortField);
  sort.onValidate = [](const data::DataField&, const data::FieldValue& proposed) {
    const QString flag = proposed.toString();
    if (flag.isEmpty() || (flag.size() == 1 && kSortCodes.contains(flag))) return data::FieldVerdict::accept();
    return data::FieldVerdict::reject(QStringLiteral("請輸入空白或1"));
  };
  sort.onGetText = [](const data::DataField& field, bool forDisplay) {
    return forDisplay ? breakfastText(field.asString()) : field.asString();
  };
  masterData().fieldByName(kDriverField).onGetText = [this](const data::DataField& field, bool forDisplay) {
    return forDisplay ? driverName(field.asString()) : field.asString();
  };
  // Entering the breakfast flag explains its code.
  sortEdit->installEventFilter(this);
  m_sortEdit = sortEdit;
  showBuffer();
}

TVND_MAST::~TVND_MAST() = default;

void TVND_MAST::RegisterTables() {
  TFBaseForm1::RegisterTables();
  registerTable(m_drivers);
  registerTable(m_customers);
}

bool TVND_MAST::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_sortEdit && event->type() == QEvent::FocusIn) {
    ShowStatus(QStringLiteral("1.早餐"), framework::StatusColour::Blue);
    paintStatusList();
  }
  return TFBaseForm1::eventFilter(watched, event);
}

QString TVND_MAST::driverName(const QString& number) {
  if (number.isEmpty() || !m_drivers.isOpen()) return number;
  QString name = number;
  guarded([&] {
    const std::optional<std::string> key = m_drivers.codec().encode(number);
    if (key && m_drivers.findKey({*key})) name = m_drivers.fieldString("D_NAME");
  });
  return name;
}

int TVND_MAST::runDialog(QDialog& dialog) { return m_runDialog ? m_runDialog(dialog) : dialog.exec(); }

void TVND_MAST::runWindowAction(FrameworkAction action) {
  if (action == FrameworkAction::ElseInquiry) lookUpByPhone();
}

void TVND_MAST::lookUpByPhone() {
  TVND_MASTA dialog(database(), this);
  if (runDialog(dialog) != QDialog::Accepted) return;
  const std::string number = dialog.cursor().fieldText(kNumberField);
  if (!m_customers.findKey({number})) return;
  abandonEdits();
  if (view().findKey({number})) reloadMasterData();
}

void TVND_MAST::pickDriver() {
  if (!framework::isEditState(editState())) return;
  guarded([&] {
    // Near the number the customer holds (the edit may be showing the name).
    const QString number = masterData().fieldByName(kDriverField).asString();
    const std::optional<std::string> key = m_drivers.codec().encode(number);
    m_drivers.findNearest({key.value_or(std::string())});
    picklist::TWINLIST list(m_drivers, {{QStringLiteral("D_NO"), QStringLiteral("編號")},
                                        {QStringLiteral("D_NAME"), QStringLiteral("姓名")}},
                            this);
    if (runDialog(list) != QDialog::Accepted || m_drivers.isEmpty()) return;
    data::ClientDataSet& buffer = masterData();
    if (buffer.state() == data::DataSetState::Browse) buffer.edit();
    buffer.fieldByName(kDriverField).setString(m_drivers.fieldString(kDriverField));
  });
  afterCommand(FrameworkAction::List);
}

}  // namespace backoffice::forms
