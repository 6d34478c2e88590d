// tsal_mastc.h: TSAL_MASTC, the sales order window's look-up of a customer
// by company phone, "公司電話查客戶": the customer window's TVND_MASTA under
// the order window's own name. The search text starts empty and the
// customers in company-phone order at their first; every change of Edit1
// moves them to the nearest phone at or after it. "確定調入", Enter or a
// double click closes with OK while a customer is under the cursor;
// "放棄脫離" cancels. The caller reads the chosen customer (V_NO) from
// cursor().
// Invariants: those of TVND_MASTA: the dialog owns its cursor (cb4VND_MAST),
// opened on construction and closed on destruction, and only positions it.
#pragma once

#include "backoffice/shell/forms/tvnd_masta.h"

namespace backoffice::sales {

class TSAL_MASTC : public forms::TVND_MASTA {
  Q_OBJECT

 public:
  explicit TSAL_MASTC(data::Database& database, QWidget* parent = nullptr);
};

}  // namespace backoffice::sales
