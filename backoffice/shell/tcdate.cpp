// tcdate.cpp: see tcdate.h.
#include "backoffice/shell/tcdate.h"

namespace backoffice::shell {

namespace {

// A part of the date text as a number; false when it is empty or not one.
bool readPart(const QString& text, int from, int length, int* out) {
  const QString part = text.mid(from, length).trimmed();
  if (part.isEmpty()) return false;
  for (QChar c : part)
    if (!c.isDigit()) return false;
  bool ok = false;
  *out = part.toInt(&ok);
  return ok;
}

}  // namespace

void TCdate::setValue(const QDate& date) {
  m_value = date.isValid() ? date : QDate();
  m_invalid = false;
}

QString TCdate::asYmdText() const {
  if (m_value.isNull()) return {};
  return QStringLiteral("%1%2%3")
      .arg(m_value.year(), 4, 10, QLatin1Char('0'))
      .arg(m_value.month(), 2, 10, QLatin1Char('0'))
      .arg(m_value.day(), 2, 10, QLatin1Char('0'));
}

QString TCdate::asSlashText() const {
  if (m_value.isNull()) return {};
  return QStringLiteral("%1/%2/%3")
      .arg(m_value.year(), 4, 10, QLatin1Char('0'))
      .arg(m_value.month(), 2, 10, QLatin1Char('0'))
      .arg(m_value.day(), 2, 10, QLatin1Char('0'));
}

void TCdate::setFromYmdText(const QString& text) {
  m_invalid = false;
  m_value = QDate();
  if (text.isEmpty()) return;
  int year = 0, month = 0, day = 0;
  const bool numbers = readPart(text, 0, 4, &year) && readPart(text, 4, 2, &month) && readPart(text, 6, 2, &day);
  // Year 0 does not exist in the tables' calendar; QDate would take it as 1 BC.
  const QDate date = numbers && year > 0 ? QDate(year, month, day) : QDate();
  if (!date.isValid()) {
    m_invalid = true;
    return;
  }
  m_value = date;
}

void TCdate::setToday() { setValue(QDate::currentDate()); }

}  // namespace backoffice::shell
