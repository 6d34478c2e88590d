// tdrv_mast.h: TDRV_MAST, the driver window "司機資料建檔": keeps the
// delivery drivers of DRV_MAST (number D_NO, the key; name D_NAME) through
// the master window framework. Everything else is the framework's.
#pragma once

#include "backoffice/shell/forms/tfbase_form1.h"

namespace backoffice::forms {

class TDRV_MAST : public TFBaseForm1 {
  Q_OBJECT

 public:
  // `questions` null: questions are asked with message boxes.
  explicit TDRV_MAST(data::Database& database, prompts::UserPrompts* questions = nullptr,
                     QWidget* parent = nullptr);
};

}  // namespace backoffice::forms
