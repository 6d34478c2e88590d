// tdrv_mast.cpp: the driver window's table, fields, list columns and edits.
// D_NO is flagged as key for updates; its red label makes it the key edit.
#include "backoffice/shell/forms/tdrv_mast.h"

#include <QFormLayout>

namespace backoffice::forms {

namespace {

constexpr const char* kTable = "DRV_MAST";
constexpr const char* kNumberField = "D_NO";
constexpr const char* kNameField = "D_NAME";

framework::EditTableSetup driverSetup() {
  data::FieldDef number;
  number.name = kNumberField;
  number.displayLabel = QStringLiteral("司機編號");
  number.size = 3;
  number.keyForUpdate = true;
  data::FieldDef name;
  name.name = kNameField;
  name.displayLabel = QStringLiteral("姓名");
  name.size = 8;
  return {kTable, kTable, {number, name}, {kNumberField}, {}, QStringLiteral("司機資料建檔")};
}

}  // namespace

TDRV_MAST::TDRV_MAST(data::Database& database, framework::EditQuestions* questions, QWidget* parent)
    : TFBaseForm1(database, driverSetup(), questions, parent) {
  setObjectName(QString::fromLatin1(kTable));
  auto* form = new QFormLayout(editPanel());
  addLabelledEdit(form, "DBEdit1", kNumberField, QStringLiteral("司機編號"), kKeyLabel, 60);
  addLabelledEdit(form, "DBEdit2", kNameField, QStringLiteral("姓名"), QColor(), 120);
  setListColumns({{kNumberField, QStringLiteral("司機編號")}, {kNameField, QStringLiteral("姓名")}});
  createWindow();
}

}  // namespace backoffice::forms
