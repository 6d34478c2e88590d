// order_sheet_gathering.h: OrderSheetGathering, the order sheet's data
// gathering: the order header (restricted to one order number), its lines
// through the master-detail link, and the customer and product look-ups,
// turned into the plain values the sheet prints (order_sheet_data.h).
// Invariants: it only reads; its four table cursors are opened when it is
// made and closed when it goes; the tables are opened through the caller's
// database connection, in whatever mode that connection opens tables.
#pragma once

#include <QString>

#include "backoffice/data/table_cursor.h"
#include "backoffice/sales/report/order_sheet_data.h"

namespace backoffice::data {
class Database;
}

namespace backoffice::sales {

class OrderSheetGathering {
 public:
  // Opens the order headers (by order number), the order lines (following
  // the header), the customers and the products. Throws DataError when a
  // table cannot be opened.
  explicit OrderSheetGathering(data::Database& database);
  ~OrderSheetGathering();
  OrderSheetGathering(const OrderSheetGathering&) = delete;
  OrderSheetGathering& operator=(const OrderSheetGathering&) = delete;

  // Gathers the sheet of `orderNumber` (as typed: trailing blanks do not
  // matter). An order that is not stored gives the empty sheet. Throws
  // DataError when reading a table fails.
  OrderSheetData load(const QString& orderNumber);

 private:
  // One line of the order as stored.
  struct StoredLine {
    QString productKind;
    QString productCode;
    data::Currency price;
    data::Currency quantity;
    data::Currency amount;
    int toastThick = 0;
    int toastCrustCut = 0;
    int toastPlain = 0;
    int toastWholeWheat = 0;
  };

  // Restricts the headers to `orderNumber`; false when it is not stored.
  bool restrictToOrder(const QString& orderNumber);
  void readHeader(OrderSheetData& data);
  void readCustomer(OrderSheetData& data);
  std::vector<StoredLine> readLines();
  QString productName(const QString& productCode);

  data::TableCursor m_orders;     // cb4Master: the order headers, one order number
  data::TableCursor m_lines;      // cb4Detail: the lines of the current header
  data::TableCursor m_customers;  // cb4VND_MAST
  data::TableCursor m_products;   // cb4PRD_MAST
};

}  // namespace backoffice::sales
