// order_tables.cpp: see order_tables.h.
#include "backoffice/sales/order/order_tables.h"

#include "schema/table_schema.h"

namespace backoffice::sales {

namespace {

namespace fields = schema::fields;

std::string nameOf(std::string_view name) { return std::string(name); }

}  // namespace

OrderTables::OrderTables(data::Database& database, data::TableCursor& headers)
    : m_headers(headers),
      m_lines(database, nameOf(schema::kOrderLinesTable), nameOf(schema::kOrderLinesTable)),
      m_orders(database, nameOf(schema::kOrderHeadersTable), nameOf(schema::kOrderHeadersTable)),
      m_customers(database, nameOf(schema::kCustomersTable), nameOf(schema::kCustomersTable)),
      m_drivers(database, nameOf(schema::kDriversTable), nameOf(schema::kDriversTable)),
      m_products(database, nameOf(schema::kProductsTable), nameOf(schema::kProductsTable)),
      m_summaries(database, nameOf(schema::kDeliverySummaryTable), nameOf(schema::kDeliverySummaryTable)),
      m_lineReader(database, nameOf(schema::kOrderLinesTable), nameOf(schema::kOrderLinesTable)) {
  m_lines.setName("cb4Detail");
  m_orders.setName("cb4SAH_MAST");
  m_customers.setName("cb4VND_MAST");
  m_drivers.setName("cb4DRV_MAST");
  m_products.setName("cb4PRD_MAST");
  m_summaries.setName("cb4GLO_MAST");
  m_lineReader.setName("cb4SAL_READ");
  data::TableOptions lineOptions;
  // Only the detail cursor is given showDeleted.
  lineOptions.showDeleted = true;
  m_lines.setOptions(lineOptions);
  // The detail cursor follows the framework's header cursor, matched on the order number.
  m_lines.setMasterSource(&m_headers, nameOf(fields::kOrderNumber));
}

OrderTables::~OrderTables() {
  // The lines follow the header cursor, which outlives them: detach first.
  m_lines.close();
  m_lines.setMasterSource(nullptr, {});
}

std::vector<data::TableCursor*> OrderTables::all() {
  // m_headers is not in the list; it is the framework's own cursor, which OrderTables does not
  // own.
  return {&m_lines, &m_orders, &m_customers, &m_drivers, &m_products, &m_summaries, &m_lineReader};
}

std::optional<std::string> OrderTables::keyOf(const data::TableCursor& cursor, const QString& text) {
  // The encoding is left to the cursor's codec, and nullopt comes back when the text cannot be
  // encoded.
  return cursor.codec().encode(text);
}

bool OrderTables::find(data::TableCursor& cursor, const QString& key) {
  // An empty key gives false before any cursor is opened.
  if (key.isEmpty()) return false;
  if (!cursor.isOpen()) cursor.open();
  const std::optional<std::string> bytes = keyOf(cursor, key);
  // Finding a record moves the cursor, and the callers read their fields from the record it now
  // stands on.
  return bytes && cursor.findKey({*bytes});
}

std::optional<CustomerFacts> OrderTables::customer(const QString& number) {
  if (!find(m_customers, number)) return std::nullopt;
  return CustomerFacts{m_customers.fieldString(fields::kCustomerName), m_customers.fieldString(fields::kDriverNumber),
                       m_customers.fieldString(fields::kRoute), m_customers.fieldString(fields::kBreakfastShop)};
}

std::optional<ProductFacts> OrderTables::product(const QString& code) {
  if (!find(m_products, code)) return std::nullopt;
  ProductFacts facts;
  facts.name = m_products.fieldString(fields::kProductName);
  if (!m_products.isFieldNull(fields::kUnitPrice))
    facts.price = Currency::fromDouble(m_products.fieldNumber(fields::kUnitPrice));
  // kindBlank keeps the field's null state, and the kind text is read in either case.
  facts.kindBlank = m_products.isFieldNull(fields::kProductKind);
  facts.kind = m_products.fieldString(fields::kProductKind);
  return facts;
}

std::optional<LatestOrder> OrderTables::latestOrder(const QString& customer) {
  if (customer.isEmpty()) return std::nullopt;
  if (!m_orders.isOpen()) m_orders.open();
  const std::optional<std::string> bytes = keyOf(m_orders, customer);
  if (!bytes) return std::nullopt;
  // The tag runs from the highest order number down: the first record of
  // the customer is the latest order.
  m_orders.setIndexTag(nameOf(schema::kOrdersByCustomerTag));
  std::optional<LatestOrder> latest;
  try {
    // The customer's first record under this tag is the latest order.
    if (m_orders.findKey({*bytes}))
      latest = LatestOrder{m_orders.fieldString(fields::kOrderNumber),
                           Currency::fromDouble(m_orders.fieldNumber(fields::kReceivable)),
                           m_orders.fieldString(fields::kPaidOnDelivery)};
  } catch (...) {
    // The order-number tag is put back on the error path too, before the exception is rethrown.
    m_orders.setIndexTag(nameOf(schema::kOrderHeadersTable));
    throw;
  }
  m_orders.setIndexTag(nameOf(schema::kOrderHeadersTable));
  return latest;
}

bool OrderTables::orderExists(const QString& number) { return find(m_orders, number); }

QString OrderTables::customerName(const QString& number) {
  // For an unknown or empty number the number itself is returned in place of a name.
  if (!find(m_customers, number)) return number;
  return m_customers.fieldString(fields::kCustomerName);
}

QString OrderTables::driverName(const QString& number) {
  if (!find(m_drivers, number)) return number;
  return m_drivers.fieldString(fields::kDriverName);
}

QString OrderTables::productName(const QString& code) {
  if (!find(m_products, code)) return code;
  return m_products.fieldString(fields::kProductName);
}

}  // namespace backoffice::sales
