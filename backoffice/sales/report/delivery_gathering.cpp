// delivery_gathering.cpp: see delivery_gathering.h.
#include "backoffice/sales/report/delivery_gathering.h"

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <tuple>

#include "backoffice/data/cursor_numbers.h"
#include "backoffice/data/database.h"
#include "backoffice/data/range_guard.h"
#include "schema/table_schema.h"

namespace backoffice::sales {

namespace {

namespace fields = schema::fields;
using data::Currency;

// The breakfast flag an order header must hold to count as a breakfast shop. keepsOrder compares
// the raw field with it, without trimming.
const QString kBreakfastShopCode = QStringLiteral("1");
// Key of the one settings record that companyName reads.
constexpr const char* kSettingsRecordKey = "001";

std::string stdName(std::string_view name) { return std::string(name); }

Currency amountOf(const data::TableCursor& cursor, std::string_view field) { return data::currencyOf(cursor, field); }
using data::wholeNumberOf;

}  // namespace

// All, and any value outside the three named kinds, falls through the switch to "3".
QString shopKindCode(ShopKind kind) {
  switch (kind) {
    case ShopKind::Breakfast:
      return QStringLiteral("1");
    case ShopKind::Grocery:
      return QStringLiteral("2");
    case ShopKind::All:
      break;
  }
  return QStringLiteral("3");
}

// "3", blank text and any other text give All, so an unknown code widens the list instead of
// failing.
ShopKind shopKindOfCode(const QString& code) {
  if (code == QStringLiteral("1")) return ShopKind::Breakfast;
  if (code == QStringLiteral("2")) return ShopKind::Grocery;
  return ShopKind::All;
}

// Uses the same fall-through as shopKindCode: All, and any value outside the three, prints 全部.
QString shopKindName(ShopKind kind) {
  switch (kind) {
    case ShopKind::Breakfast:
      return QStringLiteral("早餐");
    case ShopKind::Grocery:
      return QStringLiteral("雜貨");
    case ShopKind::All:
      break;
  }
  return QStringLiteral("全部");
}

// Route and run are compared trimmed on both sides, so a condition of " 03" keeps an order of
// route "03 ", and a blank condition keeps every route or run. Grocery keeps every flag that is
// not exactly "1", a blank flag included.
bool keepsOrder(const DeliveryConditions& conditions, const QString& route, const QString& run,
                const QString& breakfast) {
  if (!conditions.route.trimmed().isEmpty() && conditions.route.trimmed() != route.trimmed()) return false;
  if (!conditions.run.trimmed().isEmpty() && conditions.run.trimmed() != run.trimmed()) return false;
  switch (conditions.shopKind) {
    case ShopKind::Breakfast:
      return breakfast == kBreakfastShopCode;
    case ShopKind::Grocery:
      return breakfast != kBreakfastShopCode;
    case ShopKind::All:
      break;
  }
  return true;
}

// Only the headers walk a separate tag, orders by date. keptHeaders depends on it for keySegment 0
// and 1 and for its date-and-driver range. All six cursors are opened here, in the listed order,
// so the other methods never open them.
DeliveryGathering::DeliveryGathering(data::Database& database)
    : m_database(database),
      m_headers(database, stdName(schema::kOrderHeadersTable), stdName(schema::kOrdersByDateTag)),
      m_lines(database, stdName(schema::kOrderLinesTable), stdName(schema::kOrderLinesTable)),
      m_summaries(database, stdName(schema::kDeliverySummaryTable), stdName(schema::kDeliverySummaryTable)),
      m_customers(database, stdName(schema::kCustomersTable), stdName(schema::kCustomersTable)),
      m_drivers(database, stdName(schema::kDriversTable), stdName(schema::kDriversTable)),
      m_products(database, stdName(schema::kProductsTable), stdName(schema::kProductsTable)) {
  m_headers.setName("cb4SAH_MAST");
  m_lines.setName("cb4SAL_MAST");
  m_summaries.setName("cb4GLO_MAST");
  m_customers.setName("cb4VND_MAST");
  m_drivers.setName("cb4DRV_MAST");
  m_products.setName("cb4PRD_MAST");
  for (data::TableCursor* cursor : {&m_headers, &m_lines, &m_summaries, &m_customers, &m_drivers, &m_products})
    cursor->open();
}

// Closes the six cursors the constructor opened. The settings cursor in companyName is local to
// that call and is not one of them.
DeliveryGathering::~DeliveryGathering() {
  for (data::TableCursor* cursor : {&m_headers, &m_lines, &m_summaries, &m_customers, &m_drivers, &m_products})
    cursor->close();
}

QString DeliveryGathering::blankDriverText() { return QStringLiteral("司機編號，不可空白！"); }

std::vector<DeliveryGathering::Header> DeliveryGathering::keptHeaders(const DeliveryConditions& conditions) {
  // A blank driver is refused before any table is touched, so both lists throw the same error for
  // it.
  if (conditions.driver.trimmed().isEmpty()) throw DeliveryConditionError(blankDriverText().toStdString());
  std::vector<Header> kept;
  // keySegment turns each condition into the stored bytes of the tag's first and second segments.
  // An empty result means the value cannot be stored.
  const std::string date = m_headers.keySegment(0, conditions.saleDate);
  const std::string driver = m_headers.keySegment(1, conditions.driver);
  if (date.empty() || driver.empty()) return kept;  // no stored order can have them
  // The guard is made before setRange and lives through the walk. The header states that every
  // range set here is cleared before the call returns, also when a read throws.
  data::RangeGuard guard(m_headers);
  // Equal low and high keys limit the walk to the one date and driver, in tag order, that is, by
  // order number.
  m_headers.setRange({date, driver}, {date, driver});
  if (m_headers.isEmpty()) return kept;
  // A do-while after the isEmpty check, because the cursor already sits on the first record in
  // range. continue jumps to next(), so a skipped order still advances the cursor.
  do {
    const QString route = m_headers.fieldString(fields::kRoute);
    const QString run = m_headers.fieldString(fields::kRun);
    if (!keepsOrder(conditions, route, run, m_headers.fieldString(fields::kBreakfastShop))) continue;
    kept.push_back({m_headers.fieldString(fields::kOrderNumber), m_headers.fieldString(fields::kCustomerNumber), route,
                    run});
  } while (m_headers.next());
  return kept;
}

std::vector<ProductDeliveryRow> DeliveryGathering::products(const DeliveryConditions& conditions) {
  const std::vector<Header> headers = keptHeaders(conditions);
  // (route, run, product code bytes) -> row; the map's order is the list's.
  std::map<std::tuple<std::string, std::string, std::string>, ProductDeliveryRow> rows;
  // Each kept order's lines are walked under a range on its order number. The guard is scoped to
  // one loop pass, so each order's range is cleared before the next order sets its own.
  for (const Header& header : headers) {
    const std::string number = m_lines.keySegment(0, header.orderNumber);
    if (number.empty()) continue;
    data::RangeGuard guard(m_lines);
    m_lines.setRange({number}, {number});
    if (m_lines.isEmpty()) continue;  // an order without lines adds nothing
    do {
      const std::string code = m_lines.fieldText(fields::kProductCode);
      // When not split, route and run are blank, so the key reduces to the product code and the
      // same product merges across routes. For example, product P with amount 10 on one order and
      // 15 on another gives one row of 25.
      const QString route = conditions.splitByRouteAndRun ? header.route : QString();
      const QString run = conditions.splitByRouteAndRun ? header.run : QString();
      // The map key holds encoded bytes, so rows sort by the byte order of route, run and code.
      // Text that fails to encode keys as empty bytes and sorts first.
      const auto key = std::make_tuple(m_lines.codec().encode(route).value_or(std::string()),
                                       m_lines.codec().encode(run).value_or(std::string()), code);
      auto [it, added] = rows.try_emplace(key);
      ProductDeliveryRow& row = it->second;
      // Code, route and run are set once, from the line that creates the row. Later lines only add
      // to amount and quantity.
      if (added) {
        row.productCode = m_lines.fieldString(fields::kProductCode);
        row.route = route;
        row.run = run;
      }
      row.amount += amountOf(m_lines, fields::kLineAmount);
      // Each line's quantity is rounded on its own before it is added, so the total can differ
      // from rounding the summed quantity.
      row.quantity += amountOf(m_lines, fields::kLineQuantity).roundedToInteger();
    } while (m_lines.next());
  }
  std::vector<ProductDeliveryRow> out;
  out.reserve(rows.size());
  // Names are looked up once per finished row rather than per line, and rows leave in the map's
  // order.
  for (auto& [key, row] : rows) {
    row.productName = productName(row.productCode);
    out.push_back(std::move(row));
  }
  return out;
}

std::vector<CustomerDeliveryRow> DeliveryGathering::customers(const DeliveryConditions& conditions) {
  const std::vector<Header> headers = keptHeaders(conditions);
  // Keeps the byte sort keys beside the row they order. Route and run keys are empty when not
  // split, so the order then rests on customer name and order number.
  struct Sorted {
    std::string route, run, name, number;
    CustomerDeliveryRow row;
  };
  std::vector<Sorted> rows;
  for (const Header& header : headers) {
    const std::string number = m_summaries.keySegment(0, header.orderNumber);
    if (number.empty()) continue;
    // Looked up once per order, before its summaries are walked. The name is empty when the
    // customer is not found.
    const QString name = customerName(header.customerNumber);
    data::RangeGuard guard(m_summaries);
    m_summaries.setRange({number}, {number});
    if (m_summaries.isEmpty()) continue;  // no delivery summary: not on the list
    // Every summary record in range becomes its own row, and nothing is summed.
    do {
      CustomerDeliveryRow row;
      row.orderNumber = m_summaries.fieldString(fields::kOrderNumber);
      row.saleDate = m_summaries.fieldString(fields::kSaleDate);
      row.customerNumber = m_summaries.fieldString(fields::kCustomerNumber);
      row.customerName = name;
      row.hamburgers = wholeNumberOf(m_summaries, fields::kHamburgerQuantity);
      row.toasts = wholeNumberOf(m_summaries, fields::kToastQuantity);
      row.milk = wholeNumberOf(m_summaries, fields::kMilkQuantity);
      row.soyMilk = wholeNumberOf(m_summaries, fields::kSoyMilkQuantity);
      row.unpaid = amountOf(m_summaries, fields::kSummaryCarried);
      row.breakfast = amountOf(m_summaries, fields::kSummaryBreakfast);
      row.other = amountOf(m_summaries, fields::kSummaryOther);
      row.receivable = amountOf(m_summaries, fields::kSummaryTotal);
      row.toastThick = wholeNumberOf(m_summaries, fields::kSummaryCut1);
      row.toastCrustCut = wholeNumberOf(m_summaries, fields::kSummaryCut2);
      row.toastPlain = wholeNumberOf(m_summaries, fields::kSummaryCut3);
      row.toastWholeWheat = wholeNumberOf(m_summaries, fields::kSummaryCut4);
      row.paidOnDelivery = m_summaries.fieldString(fields::kPaidOnDelivery);
      // When not split, the row carries the condition's trimmed route and run. These are blank
      // when every route was asked for.
      row.route = conditions.splitByRouteAndRun ? header.route : conditions.route.trimmed();
      row.run = conditions.splitByRouteAndRun ? header.run : conditions.run.trimmed();
      // Encodes to the summary table's bytes for sorting. A failed encode gives an empty key,
      // which sorts first.
      const auto bytes = [this](const QString& text) {
        return m_summaries.codec().encode(text).value_or(std::string());
      };
      Sorted sorted{conditions.splitByRouteAndRun ? bytes(row.route) : std::string(),
                    conditions.splitByRouteAndRun ? bytes(row.run) : std::string(), bytes(name),
                    m_summaries.fieldText(fields::kOrderNumber), std::move(row)};
      rows.push_back(std::move(sorted));
    } while (m_summaries.next());
  }
  // stable_sort keeps rows that are equal on all four keys in the order they were read.
  std::stable_sort(rows.begin(), rows.end(), [](const Sorted& a, const Sorted& b) {
    return std::tie(a.route, a.run, a.name, a.number) < std::tie(b.route, b.run, b.name, b.number);
  });
  std::vector<CustomerDeliveryRow> out;
  out.reserve(rows.size());
  for (Sorted& sorted : rows) out.push_back(std::move(sorted.row));
  return out;
}

QString DeliveryGathering::customerName(const QString& number) {
  const std::string key = m_customers.keySegment(0, number);
  if (key.empty() || !m_customers.findKey({key})) return QString();
  return m_customers.fieldString(fields::kCustomerName);
}

// Falls back to the code itself, so a product missing from the product list still shows something.
QString DeliveryGathering::productName(const QString& code) {
  const std::string key = m_products.keySegment(0, code);
  if (key.empty() || !m_products.findKey({key})) return code;
  return m_products.fieldString(fields::kProductName);
}

// A driver who is not found yields the trimmed number.
QString DeliveryGathering::driverName(const QString& number) {
  const std::string key = m_drivers.keySegment(0, number);
  if (key.empty() || !m_drivers.findKey({key})) return number.trimmed();
  return m_drivers.fieldString(fields::kDriverName);
}

// Walks the whole drivers table from its first record, in the cursor's order. The isEmpty check
// keeps first() off an empty table.
std::vector<QString> DeliveryGathering::driverNumbers() {
  std::vector<QString> out;
  if (m_drivers.isEmpty()) return out;
  m_drivers.first();
  do {
    out.push_back(m_drivers.fieldString(fields::kDriverNumber));
  } while (m_drivers.next());
  return out;
}

// Opens its own settings cursor on each call and closes it before returning. The name stays empty
// when the settings record is not found.
QString DeliveryGathering::companyName() {
  const std::string table(schema::kSettingsTable);
  data::TableCursor settings(m_database, table, table);
  settings.setName("cb4SYS_MAST");
  settings.open();
  QString name;
  if (settings.findKey({kSettingsRecordKey})) name = settings.fieldString(fields::kCompanyName);
  settings.close();
  return name;
}

}  // namespace backoffice::sales
