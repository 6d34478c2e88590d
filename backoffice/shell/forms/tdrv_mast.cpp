// tdrv_mast.cpp: the driver window's table, fields, list columns and edits.
// D_NO is flagged as key for updates; its red label makes it the key edit.
#include "backoffice/shell/forms/tdrv_mast.h"

#include <QFormLayout>

#include "backoffice/shell/forms/schema_names.h"

namespace backoffice::forms {

namespace {

using schema::fields::kDriverName;
using schema::fields::kDriverNumber;

framework::EditTableSetup driverSetup() {
  data::FieldDef number;
  number.name = kDriverNumber;
  number.displayLabel = QStringLiteral("司機編號");
  number.size = 3;
  number.keyForUpdate = true;
  data::FieldDef name;
  name.name = kDriverName;
  name.displayLabel = QStringLiteral("姓名");
  name.size = 8;
  const std::string table = stdName(schema::kDriversTable);
  return {table, table, {number, name}, {stdName(kDriverNumber)}, {}, QStringLiteral("司機資料建檔")};
}

}  // namespace

TDRV_MAST::TDRV_MAST(data::Database& database, prompts::UserPrompts* questions, QWidget* parent)
    : TFBaseForm1(database, driverSetup(), questions, parent) {
  setObjectName(qtName(schema::kDriversTable));
  auto* form = new QFormLayout(editPanel());
  addLabelledEdit(form, "DBEdit1", kDriverNumber, QStringLiteral("司機編號"), kKeyLabel, 60);
  addLabelledEdit(form, "DBEdit2", kDriverName, QStringLiteral("姓名"), QColor(), 120);
  setListColumns({{qtName(kDriverNumber), QStringLiteral("司機編號")}, {qtName(kDriverName), QStringLiteral("姓名")}});
  createWindow();
}

}  // namespace backoffice::forms
