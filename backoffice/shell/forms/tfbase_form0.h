// tfbase_form0.h: TFBaseForm0, the edit window base with its toolbar
// buttons: one 31 x 21 button per framework action, showing the action's
// hint, packed from the left in the order below (hidden actions leave no
// gap). Adds no operations.
#pragma once

#include "backoffice/shell/forms/tfbase_form7.h"

namespace backoffice::forms {

class TFBaseForm0 : public TFBaseForm7 {
  Q_OBJECT

 public:
  TFBaseForm0(data::Database& database, framework::EditTableSetup setup, prompts::UserPrompts* questions,
              QWidget* parent = nullptr);
  // The button of `action` (named "btn" + the action's name without "A_").
  QToolButton* button(framework::FrameworkAction action) const;
};

}  // namespace backoffice::forms
