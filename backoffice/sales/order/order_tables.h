// order_tables.h: the tables an order is entered against, besides the
// header table the edit framework keeps (cb4Master): the order's lines
// (cb4Detail, following the header), a second cursor on the headers for
// number checks and a customer's latest order (cb4SAH_MAST), and the
// customers, drivers, products and delivery summaries. The look-ups read
// the tables as they are now; they never lock.
// Invariants: cb4Detail follows the cursor given as the header table, on
// SAL_NO; every cursor is closed before the Database it names; a look-up
// leaves the order-number cursor on its own tag (SAH_MAST).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <QString>

#include "backoffice/data/currency.h"
#include "backoffice/data/table_cursor.h"

namespace backoffice::sales {

using data::Currency;

struct CustomerFacts {
  QString name;
  QString driver;     // D_NO
  QString route;      // V_LINE
  QString breakfast;  // V_SORT: "1" a breakfast shop
};

struct ProductFacts {
  QString name;
  std::optional<Currency> price;  // null when the field is blank
  QString kind;                   // P_SORT
  bool kindBlank = true;
};

// A customer's latest stored order (the highest order number).
struct LatestOrder {
  QString number;
  Currency receivable;  // E_MST_SUM
  QString paid;         // ACC_OK: "1" paid on delivery
};

class OrderTables {
 public:
  // `headers` is the framework's cb4Master; the lines follow it.
  OrderTables(data::Database& database, data::TableCursor& headers);
  ~OrderTables();
  OrderTables(const OrderTables&) = delete;
  OrderTables& operator=(const OrderTables&) = delete;

  data::TableCursor& headers() { return m_headers; }
  data::TableCursor& lines() { return m_lines; }          // cb4Detail
  data::TableCursor& orders() { return m_orders; }        // cb4SAH_MAST
  data::TableCursor& customers() { return m_customers; }  // cb4VND_MAST
  data::TableCursor& drivers() { return m_drivers; }      // cb4DRV_MAST
  data::TableCursor& products() { return m_products; }    // cb4PRD_MAST
  data::TableCursor& summaries() { return m_summaries; }  // cb4GLO_MAST
  // A cursor of its own on the lines, for reading an order's stored lines
  // while a save plans its writes (the framework's cursors stay where they are).
  data::TableCursor& lineReader() { return m_lineReader; }
  // The cursors the window registers with the framework (opened and closed with it).
  std::vector<data::TableCursor*> all();

  std::optional<CustomerFacts> customer(const QString& number);
  std::optional<ProductFacts> product(const QString& code);
  std::optional<LatestOrder> latestOrder(const QString& customer);
  bool orderExists(const QString& number);
  // The name of a customer, driver or product; the code itself when there is none.
  QString customerName(const QString& number);
  QString driverName(const QString& number);
  QString productName(const QString& code);

  // The encoded key bytes of `text` for `cursor`'s code page; nullopt when no
  // stored key can hold it.
  static std::optional<std::string> keyOf(const data::TableCursor& cursor, const QString& text);

 private:
  bool find(data::TableCursor& cursor, const QString& key);

  data::TableCursor& m_headers;
  data::TableCursor m_lines;
  data::TableCursor m_orders;
  data::TableCursor m_customers;
  data::TableCursor m_drivers;
  data::TableCursor m_products;
  data::TableCursor m_summaries;
  data::TableCursor m_lineReader;
};

}  // namespace backoffice::sales
