// order_numbering.cpp: see order_numbering.h.
#include "backoffice/sales/order/order_numbering.h"

#include <QDate>

#include "backoffice/sales/order/order_refused.h"

namespace backoffice::sales {

QString OrderNumbering::format(const QString& saleDate, int sequence) {
  // The sequence is zero-padded to three digits after the date, so ("20100203", 7) gives
  // "20100203007"; assign refuses any sequence above 999 before calling this, so every number has
  // eleven characters.
  return saleDate + QStringLiteral("%1").arg(sequence, 3, 10, QLatin1Char('0'));
}

QString OrderNumbering::assign(const QString& saleDate, const DrawNext& drawNext, const IsTaken& isTaken) {
  // The date must be exactly eight digits and also a real calendar day, so "20100230" is refused
  // as well as "2010-2-3".
  bool digits = saleDate.size() == 8;
  for (QChar c : saleDate) digits = digits && c.isDigit();
  if (!digits || !QDate::fromString(saleDate, QStringLiteral("yyyyMMdd")).isValid()) throw OrderRefused(QStringLiteral("銷售日期不正確，無法給號。"));
  // Each draw advances the stored counter, so a taken number is skipped for good. The loop ends
  // only on a free number or a throw.
  for (;;) {
    const int sequence = drawNext(kCounterKey, saleDate);
    // A draw of zero or less is refused as well as one past 999.
    if (sequence < 1 || sequence > kLastSequence)
      throw OrderRefused(QStringLiteral("%1 的銷售單已滿 %2 張，無法再給號。").arg(saleDate).arg(kLastSequence));
    const QString number = format(saleDate, sequence);
    if (!isTaken(number)) return number;
  }
}

}  // namespace backoffice::sales
