// display_picture.h: numbers shown through a display picture such as
// "##,###,##0;-#,###,##0" (the windows' amount format).
// Picture rules: up to three sections "positive;negative;zero"; a missing or
// empty negative section uses the first with a leading "-", a missing zero
// section the first. In a section '0' is a digit that is always shown, '#'
// a digit shown when significant, '.' the decimal point, ',' anywhere in the
// integer part turns on thousands grouping, text in quotes and any other
// character before the first or after the last digit is copied as it is.
#pragma once

#include <QString>

#include "backoffice/data/currency.h"

namespace backoffice::data {

class DisplayPicture {
 public:
  explicit DisplayPicture(QString picture) : m_picture(std::move(picture)) {}
  bool isEmpty() const { return m_picture.isEmpty(); }
  const QString& picture() const { return m_picture; }

  QString format(Currency value) const;

 private:
  QString m_picture;
};

}  // namespace backoffice::data
