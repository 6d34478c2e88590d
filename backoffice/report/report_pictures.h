// report_pictures.h: how reports print numbers: amounts through the display
// picture "##,###,##0;-#,###,##0" (thousands grouped, no decimals, a minus
// sign in front), other numbers in their shortest plain form.
// Invariants: the same picture text and formatter as the windows'
// (backoffice/data/display_picture.h), so paper and screen agree.
#pragma once

#include <QString>

#include "backoffice/data/currency.h"
#include "backoffice/data/display_picture.h"

namespace backoffice::report {

inline const QString kAmountPicture = QStringLiteral("##,###,##0;-#,###,##0");

inline QString pictureText(data::Currency value, const QString& picture) {
  return data::DisplayPicture(picture).format(value);
}

inline QString amountText(data::Currency value) { return pictureText(value, kAmountPicture); }

// "12", "-0.5", "2.25": a number with no picture of its own.
inline QString plainNumberText(data::Currency value) { return QString::fromStdString(value.toString()); }

}  // namespace backoffice::report
