// order_generation.cpp: see order_generation.h.
#include "backoffice/sales/standing/order_generation.h"

#include <QDate>
#include <thread>

#include "backoffice/data/data_error.h"
#include "backoffice/data/database.h"
#include "backoffice/sales/order/order_refused.h"
#include "backoffice/sales/order/order_station.h"
#include "schema/table_schema.h"

namespace backoffice::sales {

namespace {

namespace fields = schema::fields;

// How often a standing order held by another station's generation is asked for again.
constexpr int kLockRounds = 15;

}  // namespace

// Created and AlreadyOrdered append the order number, and Paused has fixed text. Refused breaks
// out of the switch, and so does any unlisted value; both return reason.
QString GenerationOutcome::text() const {
  switch (kind) {
    case Kind::Created:
      return QStringLiteral("已建立 ") + orderNumber;
    case Kind::AlreadyOrdered:
      return QStringLiteral("已有訂單 ") + orderNumber;
    case Kind::Paused:
      return QStringLiteral("暫停中");
    case Kind::Refused:
      break;
  }
  return reason;
}

OrderGeneration::OrderGeneration(data::Database& database, OrderStation& station)
    : m_database(database),
      m_station(station),
      m_book(database),
      m_dayOrders(database, std::string(schema::kOrderHeadersTable), std::string(schema::kOrderHeadersTable)) {
  // m_dayOrders reads the order headers through their own index tag and stays open for the
  // object's life. The destructor closes it.
  m_dayOrders.open();
}

OrderGeneration::~OrderGeneration() { m_dayOrders.close(); }

std::vector<StandingOrder> OrderGeneration::planned(const GenerationRequest& request) {
  // The date must parse as yyyyMMdd. "20101206" gives a valid Monday (weekday 1), while a
  // malformed text throws InvalidValue before any table is read.
  const QDate date = QDate::fromString(request.date, QStringLiteral("yyyyMMdd"));
  if (!date.isValid())
    throw data::DataError(data::DataErrorKind::InvalidValue, "銷售日期不正確：" + request.date.toStdString());
  std::vector<StandingOrder> out;
  // Each filter is skipped when blank, and both sides are compared trimmed. The customer's facts
  // are looked up only when a driver or route is requested, so a customer missing from the list is
  // dropped only in that case.
  for (StandingOrder& standing : m_book.forWeekday(weekdayOf(date))) {
    if (!request.run.trimmed().isEmpty() && standing.run.trimmed() != request.run.trimmed()) continue;
    if (!request.driver.trimmed().isEmpty() || !request.route.trimmed().isEmpty()) {
      const std::optional<CustomerFacts> facts = m_station.tables().customer(standing.customer);
      if (!facts) continue;  // a customer no longer in the list has no driver or route to match
      if (!request.driver.trimmed().isEmpty() && facts->driver.trimmed() != request.driver.trimmed()) continue;
      if (!request.route.trimmed().isEmpty() && facts->route.trimmed() != request.route.trimmed()) continue;
    }
    out.push_back(std::move(standing));
  }
  return out;
}

QString OrderGeneration::orderOn(const QString& customer, const QString& date) {
  // When the date cannot be encoded as a key, no order can be found, and the caller treats the
  // empty result as "no order yet".
  const std::optional<std::string> day = m_dayOrders.codec().encode(date);
  if (!day) return QString();
  // The order numbers of a date begin with it: the date's orders are one range.
  m_dayOrders.setRange({*day}, {*day});
  QString found;
  try {
    // The date's range is scanned in key order, comparing customer numbers. The first match wins,
    // so with two orders on one day the lower-keyed number is reported.
    if (!m_dayOrders.isEmpty()) {
      do {
        if (m_dayOrders.fieldString(fields::kCustomerNumber) == customer.trimmed()) {
          found = m_dayOrders.fieldString(fields::kOrderNumber);
          break;
        }
      } while (m_dayOrders.next());
    }
  } catch (...) {
    // The range is cancelled on the error path as well as the normal one, so the shared cursor is
    // not left narrowed for the next customer.
    m_dayOrders.cancelRange();
    throw;
  }
  m_dayOrders.cancelRange();
  return found;
}

GenerationOutcome OrderGeneration::generateOne(const StandingOrder& standing, const GenerationRequest& request) {
  GenerationOutcome outcome;
  outcome.customer = standing.customer;
  outcome.customerName = m_station.tables().customerName(standing.customer);
  // The pause is checked before locking, so a paused customer never waits on another station's
  // lock.
  if (pausedOn(standing, request.date)) {
    outcome.kind = GenerationOutcome::Kind::Paused;
    return outcome;
  }
  // The standing order's record is held from the check to the save: another
  // station generating the same date waits here and then finds the order.
  data::TableCursor& headers = m_book.headers();
  const std::optional<std::string> who = headers.codec().encode(standing.customer);
  // A standing order deleted since planned() read it is reported as Refused instead of aborting
  // the whole run.
  if (!who || !headers.findKey({*who, std::to_string(standing.weekday)})) {
    outcome.kind = GenerationOutcome::Kind::Refused;
    outcome.reason = QStringLiteral("固定訂單已被刪除");
    return outcome;
  }
  // Up to kLockRounds attempts are made. A Locked error is retried until the 15th attempt, which
  // rethrows; any other DataError is rethrown at once.
  for (int round = 1;; ++round) {
    try {
      headers.edit(data::EditLock::FromEditToPost);
      break;
    } catch (const data::DataError& error) {
      if (error.kind() != data::DataErrorKind::Locked || round >= kLockRounds) throw;
    }
  }
  try {
    const QString existing = orderOn(standing.customer, request.date);
    if (!existing.isEmpty()) {
      outcome.kind = GenerationOutcome::Kind::AlreadyOrdered;
      outcome.orderNumber = existing;
    } else {
      StationOrder order;
      order.date = request.date;
      order.customer = standing.customer;
      order.run = standing.run;
      for (const StandingLine& line : standing.lines) {
        // Lines with a blank product or zero quantity are not copied. For example, a line with
        // quantity 0 adds nothing to the new order.
        if (line.product.trimmed().isEmpty() || line.quantity == 0) continue;
        StationLine typed;
        typed.product = line.product;
        typed.quantity = Currency::fromInteger(line.quantity);
        typed.cuts = line.cuts;
        order.lines.push_back(typed);
      }
      // An OrderRefused from the station becomes a Refused outcome carrying its message, so one
      // refusal does not stop the other customers. Any other exception leaves through the outer
      // catch.
      try {
        outcome.orderNumber = m_station.add(order);
        outcome.kind = GenerationOutcome::Kind::Created;
      } catch (const OrderRefused& refused) {
        outcome.kind = GenerationOutcome::Kind::Refused;
        outcome.reason = QString::fromUtf8(refused.what());
      }
    }
  } catch (...) {
    // The record lock is released before the exception propagates, just as it is after a normal
    // outcome.
    headers.cancel();
    throw;
  }
  headers.cancel();  // nothing changed: the lock goes
  return outcome;
}

std::vector<GenerationOutcome> OrderGeneration::run(const GenerationRequest& request, const Progress& progress) {
  const std::vector<StandingOrder> standing = planned(request);
  std::vector<GenerationOutcome> outcomes;
  const int total = static_cast<int>(standing.size());
  for (const StandingOrder& order : standing) {
    outcomes.push_back(generateOne(order, request));
    // done is the number of outcomes so far (for example 3 of 10). Returning false stops the loop,
    // but the outcome just made is still in the returned list.
    if (progress && !progress(static_cast<int>(outcomes.size()), total, outcomes.back())) break;
  }
  return outcomes;
}

}  // namespace backoffice::sales
