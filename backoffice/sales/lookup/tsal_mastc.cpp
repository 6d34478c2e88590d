// tsal_mastc.cpp: the order window's customer look-up by company phone.
#include "backoffice/sales/lookup/tsal_mastc.h"

namespace backoffice::sales {

TSAL_MASTC::TSAL_MASTC(data::Database& database, QWidget* parent) : forms::TVND_MASTA(database, parent) {
  setObjectName(QStringLiteral("SAL_MASTC"));
}

}  // namespace backoffice::sales
