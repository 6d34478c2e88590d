// tprd_mast.h: TPRD_MAST, the product window "商品資料建檔": keeps the
// products of PRD_MAST (code P_NO, the key; name P_NAME, required; unit
// price P_PRICE; stock P_AMOUNT; category P_SORT, blank or 1 to 5, shown by
// its name when not being typed) through the master window framework.
#pragma once

#include <QString>

#include "backoffice/shell/forms/tfbase_form1.h"

namespace backoffice::forms {

class TPRD_MAST : public TFBaseForm1 {
  Q_OBJECT

 public:
  // `questions` null: questions are asked with message boxes.
  explicit TPRD_MAST(data::Database& database, prompts::UserPrompts* questions = nullptr,
                     QWidget* parent = nullptr);

  // The category's name for codes 1 to 5; any other value unchanged.
  static QString categoryText(const QString& code);
};

}  // namespace backoffice::forms
