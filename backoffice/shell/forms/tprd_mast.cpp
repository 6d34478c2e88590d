// tprd_mast.cpp: the product window's table, fields, list columns and edits,
// and the category rule: a typed category other than blank or 1 to 5 is
// refused with "請輸入空白或12345" in red and the field keeps its value.
#include "backoffice/shell/forms/tprd_mast.h"

#include <QFormLayout>
#include <QLabel>

#include "backoffice/shell/forms/schema_names.h"

namespace backoffice::forms {

namespace {

using namespace schema::fields;
// The codes a category may take; a blank category is accepted too.
const QString kCategoryCodes = QStringLiteral("12345 ");

// Fills in only the name, label and size. Every other flag keeps its default, so the caller marks
// the key and the required field itself. A size of 0 is passed for the two number fields, price
// and stock.
data::FieldDef productField(std::string_view name, const QString& label, int size) {
  data::FieldDef def;
  def.name = stdName(name);
  def.displayLabel = label;
  def.size = size;
  return def;
}

// The code is the only field marked keyForUpdate and the name the only one marked required. The
// first name list after the fields holds the code and the second the name.
framework::EditTableSetup productSetup() {
  data::FieldDef code = productField(kProductCode, QStringLiteral("商品代號"), 4);
  code.keyForUpdate = true;
  data::FieldDef name = productField(kProductName, QStringLiteral("商品名稱"), 10);
  name.required = true;
  const std::string table = stdName(schema::kProductsTable);
  return {table,
          table,
          {code, name, productField(kUnitPrice, QStringLiteral("單價"), 0), productField(kStock, QStringLiteral("存量"), 0),
           productField(kProductKind, QStringLiteral("分類"), 1)},
          {stdName(kProductCode)},
          {stdName(kProductName)},
          QStringLiteral("商品資料建檔")};
}

}  // namespace

// A single character from 1 to 5 indexes kNames by its distance from '1'. For example, "3" gives 3
// − 1 = 2, which is 牛奶. "", "6" and "12" fail the test and come back unchanged.
QString TPRD_MAST::categoryText(const QString& code) {
  static const QString kNames[] = {QStringLiteral("漢堡"), QStringLiteral("土司"), QStringLiteral("牛奶"),
                                   QStringLiteral("豆漿"), QStringLiteral("雜貨")};
  if (code.size() == 1 && code[0] >= QLatin1Char('1') && code[0] <= QLatin1Char('5'))
    return kNames[code[0].unicode() - '1'];
  return code;
}

TPRD_MAST::TPRD_MAST(data::Database& database, prompts::UserPrompts* questions, QWidget* parent)
    : TFBaseForm1(database, productSetup(), questions, parent) {
  setObjectName(qtName(schema::kProductsTable));
  auto* form = new QFormLayout(editPanel());
  addLabelledEdit(form, "DBEdit1", kProductCode, QStringLiteral("商品代號"), kKeyLabel, 60);
  addLabelledEdit(form, "DBEdit2", kProductName, QStringLiteral("商品名稱"), kRequiredLabel, 120);
  addLabelledEdit(form, "DBEdit3", kUnitPrice, QStringLiteral("單價"), QColor(), 80);
  addLabelledEdit(form, "DBEdit4", kStock, QStringLiteral("存量"), QColor(), 80);
  addLabelledEdit(form, "DBEdit5", kProductKind, QStringLiteral("分類"), QColor(), 60);
  form->addRow(new QLabel(QStringLiteral("1.漢堡 2.土司 3.牛奶 4.豆漿 5.雜貨")));
  setListColumns({{qtName(kProductCode), QStringLiteral("商品代號")}, {qtName(kProductName), QStringLiteral("商品名稱")}});
  createWindow();

  data::DataField& category = masterData().fieldByName(stdName(kProductKind));
  // Empty, "1" to "5", or a single space are accepted, since kCategoryCodes holds a space. The
  // size check keeps a multi-character value such as "12" or "45" from passing just because
  // kCategoryCodes contains it as a substring.
  category.onValidate = [](const data::DataField&, const data::FieldValue& proposed) {
    const QString code = proposed.toString();
    if (code.isEmpty() || (code.size() == 1 && kCategoryCodes.contains(code))) return data::FieldVerdict::accept();
    return data::FieldVerdict::reject(QStringLiteral("請輸入空白或12345"));
  };
  // For display the code is turned into its name. For editing the raw code is given, so the user
  // types and sees a digit, not the name.
  category.onGetText = [](const data::DataField& field, bool forDisplay) {
    return forDisplay ? categoryText(field.asString()) : field.asString();
  };
  // Repaints the edits now that the category's text handler exists, so the category edit shows a
  // name rather than the bare digit.
  showBuffer();
}

}  // namespace backoffice::forms
