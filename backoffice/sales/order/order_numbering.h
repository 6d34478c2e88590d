// order_numbering.h: the order number, the sale date (YYYYMMDD) followed by
// the day's sequence as three digits ("20100203001"), drawn from the daily
// counter "SE1" and drawn again while the number is taken (a counter reset,
// another station's order stored meanwhile).
// Invariant: a number handed out names no stored order at the time it was
// checked, and fits the format (at most 999 orders a day: the next one is
// refused with a message, never stored under a wrong number).
#pragma once

#include <functional>

#include <QString>

namespace backoffice::sales {

class OrderNumbering {
 public:
  static constexpr int kLastSequence = 999;
  static inline const QString kCounterKey = QStringLiteral("SE1");
  static inline const QString kNotYetNumbered = QStringLiteral("自動給號");

  // The counter's next value for (key, day); stores it.
  using DrawNext = std::function<int(const QString& counterKey, const QString& day)>;
  // Whether an order with the number is stored.
  using IsTaken = std::function<bool(const QString& number)>;

  static QString format(const QString& saleDate, int sequence);
  // A free number for `saleDate`. Throws OrderRefused past the day's last
  // sequence or for a sale date that is no date
  // written YYYYMMDD.
  static QString assign(const QString& saleDate, const DrawNext& drawNext, const IsTaken& isTaken);
};

}  // namespace backoffice::sales
