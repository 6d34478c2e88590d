// standing_order_book.cpp: see standing_order_book.h.
#include "backoffice/sales/standing/standing_order_book.h"

#include "backoffice/data/cursor_numbers.h"
#include "backoffice/data/data_error.h"
#include "backoffice/data/database.h"
#include "backoffice/data/range_guard.h"
#include <QDir>

#include "schema/table_schema.h"

namespace backoffice::sales {

namespace {

namespace fields = schema::fields;

// Converts a string_view table or tag name to the std::string the cursors are constructed with.
std::string stdName(std::string_view name) { return std::string(name); }

using data::wholeNumberOf;

// A line as a standing line: product, whole quantity and toast parts (the
// standing lines and the order lines spell these fields alike).
StandingLine lineOf(const data::TableCursor& cursor) {
  StandingLine line;
  // The cuts are filled in the order thick, crustless, whole wheat, matching the indices 0, 1, 2
  // that store() writes.
  line.product = cursor.fieldString(fields::kProductCode);
  line.quantity = wholeNumberOf(cursor, fields::kLineQuantity);
  line.cuts = {wholeNumberOf(cursor, fields::kToastThick), wholeNumberOf(cursor, fields::kToastCrustless),
               wholeNumberOf(cursor, fields::kToastWholeWheat)};
  return line;
}

}  // namespace

// Qt numbers Monday as 1 and Sunday as 7, matching StandingOrder::weekday; an invalid date gives
// 0.
int weekdayOf(const QDate& date) { return date.dayOfWeek(); }

QString weekdayName(int weekday) {
  static const char* const kNames[] = {"一", "二", "三", "四", "五", "六", "日"};
  // Any weekday outside 1-7 (for example 0 or 8) gives an empty name. 1 gives "一" and 7 gives "日".
  return weekday >= 1 && weekday <= 7 ? QString::fromUtf8(kNames[weekday - 1]) : QString();
}

bool pausedOn(const StandingOrder& order, const QString& date) {
  const QString from = order.pauseFrom.trimmed();
  const QString to = order.pauseTo.trimmed();
  // Both ends are inclusive, and a blank end is open. With from "20101201" and to blank,
  // "20101206" is paused. With to "20101205", it is not, because "20101206" > "20101205".
  if (from.isEmpty() && to.isEmpty()) return false;
  // Dates as CCYYMMDD compare as text.
  return (from.isEmpty() || from <= date) && (to.isEmpty() || date <= to);
}

QString StandingOrderBook::missingTablesText() { return QStringLiteral("固定訂單資料檔不存在，請先執行檔案維護。"); }

StandingOrderBook::StandingOrderBook(data::Database& database)
    : m_database(database),
      m_headers(database, stdName(schema::kStandingOrdersTable), stdName(schema::kStandingOrdersTable)),
      m_byWeekday(database, stdName(schema::kStandingOrdersTable), stdName(schema::kStandingByWeekdayTag)),
      m_lines(database, stdName(schema::kStandingLinesTable), stdName(schema::kStandingLinesTable)),
      m_orders(database, stdName(schema::kOrderHeadersTable), stdName(schema::kOrdersByCustomerTag)),
      m_orderLines(database, stdName(schema::kOrderLinesTable), stdName(schema::kOrderLinesTable)) {
  // A data directory from before the standing orders: file maintenance makes their tables.
  const QStringList files = QDir(QString::fromStdString(database.directory().empty() ? "." : database.directory()))
                                .entryList(QDir::Files);
  for (std::string_view table : {schema::kStandingOrdersTable, schema::kStandingLinesTable}) {
    const QString file = QString::fromLatin1(table.data(), static_cast<qsizetype>(table.size())) + QStringLiteral(".dbf");
    if (!files.contains(file, Qt::CaseInsensitive))
      throw data::DataError(data::DataErrorKind::NotOpen, missingTablesText().toStdString());
  }
  m_headers.setName("cb4STH_MAST");
  m_lines.setName("cb4STL_MAST");
  // All five cursors open here, and the destructor closes the same five.
  for (data::TableCursor* cursor : {&m_headers, &m_byWeekday, &m_lines, &m_orders, &m_orderLines}) cursor->open();
}

StandingOrderBook::~StandingOrderBook() {
  for (data::TableCursor* cursor : {&m_headers, &m_byWeekday, &m_lines, &m_orders, &m_orderLines}) cursor->close();
}

std::vector<StandingLine> StandingOrderBook::readLines(const QString& customer, int weekday) {
  std::vector<StandingLine> lines;
  // When the customer number cannot form a key segment, the customer has no lines and no range is
  // set.
  const std::string who = m_lines.keySegment(0, customer);
  if (who.empty()) return lines;
  // The guard is created before setRange, so it is in scope for the early return and the loop
  // below.
  data::RangeGuard guard(m_lines);
  const std::string day = std::to_string(weekday);
  // The range spans exactly one customer and weekday, for example customer "A01" on weekday 3, and
  // the records arrive in index order.
  m_lines.setRange({who, day}, {who, day});
  if (m_lines.isEmpty()) return lines;
  do {
    lines.push_back(lineOf(m_lines));
  } while (m_lines.next());
  return lines;
}

std::optional<StandingOrder> StandingOrderBook::find(const QString& customer, int weekday) {
  const std::string who = m_headers.keySegment(0, customer);
  // The returned customer is the one stored in the record (read below), not the text the caller
  // passed.
  if (who.empty() || !m_headers.findKey({who, std::to_string(weekday)})) return std::nullopt;
  StandingOrder order;
  order.customer = m_headers.fieldString(fields::kCustomerNumber);
  order.weekday = weekday;
  order.run = m_headers.fieldString(fields::kRun);
  order.pauseFrom = m_headers.fieldString(fields::kPauseFrom);
  order.pauseTo = m_headers.fieldString(fields::kPauseTo);
  order.lines = readLines(order.customer, weekday);
  return order;
}

std::vector<StandingOrder> StandingOrderBook::forWeekday(int weekday) {
  std::vector<StandingOrder> out;
  {
    // The braces end the weekday cursor's range guard before any lines are read through m_lines.
    data::RangeGuard guard(m_byWeekday);
    const std::string day = std::to_string(weekday);
    m_byWeekday.setRange({day}, {day});
    if (m_byWeekday.isEmpty()) return out;
    do {
      StandingOrder order;
      order.customer = m_byWeekday.fieldString(fields::kCustomerNumber);
      order.weekday = weekday;
      order.run = m_byWeekday.fieldString(fields::kRun);
      order.pauseFrom = m_byWeekday.fieldString(fields::kPauseFrom);
      order.pauseTo = m_byWeekday.fieldString(fields::kPauseTo);
      out.push_back(std::move(order));
    } while (m_byWeekday.next());
  }
  for (StandingOrder& order : out) order.lines = readLines(order.customer, weekday);
  return out;
}

void StandingOrderBook::store(const StandingOrder& order) {
  const std::string who = m_headers.keySegment(0, order.customer);
  // The input is checked before anything is written. A weekday of 0 or 8, or a customer that gives
  // no key segment, throws and leaves both tables unchanged.
  if (who.empty() || order.weekday < 1 || order.weekday > 7)
    throw data::DataError(data::DataErrorKind::InvalidValue, "a standing order needs a customer and a weekday 1-7");
  const std::string day = std::to_string(order.weekday);
  // An existing header is edited under a lock, while a new one is appended with its key fields.
  // Run and pause dates are then written in both cases.
  if (m_headers.findKey({who, day})) {
    m_headers.edit(data::EditLock::FromEditToPost);
  } else {
    m_headers.append();
    m_headers.setFieldString(fields::kCustomerNumber, order.customer.trimmed());
    m_headers.setFieldText(fields::kWeekday, day);
  }
  m_headers.setFieldString(fields::kRun, order.run.trimmed());
  m_headers.setFieldString(fields::kPauseFrom, order.pauseFrom.trimmed());
  m_headers.setFieldString(fields::kPauseTo, order.pauseTo.trimmed());
  m_headers.post();

  {
    data::RangeGuard guard(m_lines);
    // Every stored line of this customer and weekday is deleted, repeating until the range is
    // empty, before the given lines are appended anew.
    m_lines.setRange({who, day}, {who, day});
    while (!m_lines.isEmpty()) m_lines.deleteRecord();
  }
  int sequence = 0;
  for (const StandingLine& line : order.lines) {
    m_lines.append();
    m_lines.setFieldString(fields::kCustomerNumber, order.customer.trimmed());
    m_lines.setFieldText(fields::kWeekday, day);
    // The sequence is zero-padded to at least two digits: the first line gets "01" and the tenth
    // "10".
    m_lines.setFieldString(fields::kSequence, QStringLiteral("%1").arg(++sequence, 2, 10, QLatin1Char('0')));
    m_lines.setFieldString(fields::kProductCode, line.product.trimmed());
    m_lines.setFieldNumber(fields::kLineQuantity, line.quantity);
    m_lines.setFieldNumber(fields::kToastThick, line.cuts[0]);
    m_lines.setFieldNumber(fields::kToastCrustless, line.cuts[1]);
    m_lines.setFieldNumber(fields::kToastWholeWheat, line.cuts[2]);
    m_lines.post();
  }
}

std::vector<StandingLine> StandingOrderBook::latestOrderLines(const QString& customer) {
  std::vector<StandingLine> lines;
  const std::string who = m_orders.keySegment(0, customer);
  // The tag runs from the highest order number down: the customer's first record is the latest order.
  if (who.empty() || !m_orders.findKey({who})) return lines;
  // The latest order's number is turned into the key segment of the order lines table, so its
  // lines form one range.
  const std::string number = m_orderLines.keySegment(0, m_orders.fieldString(fields::kOrderNumber));
  data::RangeGuard guard(m_orderLines);
  m_orderLines.setRange({number}, {number});
  // An order with no stored lines gives an empty list.
  if (m_orderLines.isEmpty()) return lines;
  do {
    lines.push_back(lineOf(m_orderLines));
  } while (m_orderLines.next());
  return lines;
}

}  // namespace backoffice::sales
