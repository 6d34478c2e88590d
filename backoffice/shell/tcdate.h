// tcdate.h: TCdate, the date holder every back-office window owns: a date
// (or none) and its two text forms, CCYYMMDD as the tables store it and
// YYYY/MM/DD as the windows show it.
// Invariants: the value is either a valid date or null (no date); both text
// forms of the null value are empty; invalid() tells only whether the last
// setFromYmdText() failed, and every setter clears it first.
#pragma once

#include <QDate>
#include <QString>

namespace backoffice::shell {

class TCdate {
 public:
  TCdate() = default;

  // The value; a null QDate stands for "no date".
  QDate value() const { return m_value; }
  // Stores `date` (an invalid QDate is kept as no date) and clears invalid().
  void setValue(const QDate& date);
  // True when the last setFromYmdText() was given a text that is no date.
  bool invalid() const { return m_invalid; }

  // "YYYYMMDD" with leading zeros; empty for no date.
  QString asYmdText() const;
  // "YYYY/MM/DD" with leading zeros; empty for no date.
  QString asSlashText() const;
  // An empty text gives no date. Otherwise characters 1-4, 5-6 and 7-8 are
  // year, month and day, each trimmed of blanks and read as a number; a part
  // that is no number, or a day that does not exist, sets invalid() and no date.
  void setFromYmdText(const QString& text);
  // Today's date from the system clock.
  void setToday();

 private:
  QDate m_value;
  bool m_invalid = false;
};

}  // namespace backoffice::shell
