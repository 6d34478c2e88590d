// delivery_gathering.h: DeliveryGathering, the data of the drivers' two
// delivery lists: the order headers of one sale date and driver, walked by
// order number on the date-and-driver tag (never the whole table), kept or
// skipped by route, run and kind of shop; for the product list their lines
// summed per product (per route, run and product when split), for the
// customer list their delivery summary records with the customer's name.
// Invariants: it only reads; its cursors are opened when it is made and
// closed when it goes; every range it sets is cleared before a call returns,
// also when reading a table fails part way.
#pragma once

#include <vector>

#include <QString>

#include "backoffice/data/table_cursor.h"
#include "backoffice/sales/report/delivery_list_data.h"

namespace backoffice::data {
class Database;
}

namespace backoffice::sales {

// What a list was asked for is refused: the driver is required.
class DeliveryConditionError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class DeliveryGathering {
 public:
  // Opens the order headers (on the date-and-driver tag), the order lines,
  // the delivery summaries, the customers, drivers and products. Throws
  // DataError when a table cannot be opened.
  explicit DeliveryGathering(data::Database& database);
  ~DeliveryGathering();
  DeliveryGathering(const DeliveryGathering&) = delete;
  DeliveryGathering& operator=(const DeliveryGathering&) = delete;

  // The product list. Throws DeliveryConditionError for a blank driver,
  // DataError when reading a table fails.
  std::vector<ProductDeliveryRow> products(const DeliveryConditions& conditions);
  // The customer list, from the delivery summaries (an order without one is
  // left out). Throws as products() does.
  std::vector<CustomerDeliveryRow> customers(const DeliveryConditions& conditions);

  // The driver's name; the number itself when the driver is not in the list.
  QString driverName(const QString& number);
  // Every driver's number, in number order.
  std::vector<QString> driverNumbers();
  // The company's name from the settings record (blank when there is none).
  QString companyName();

  // "司機編號，不可空白！": the refusal of a blank driver.
  static QString blankDriverText();

 private:
  struct Header {
    QString orderNumber;
    QString customerNumber;
    QString route;
    QString run;
  };
  // The kept headers of the conditions' date and driver, by order number.
  std::vector<Header> keptHeaders(const DeliveryConditions& conditions);
  QString customerName(const QString& number);
  QString productName(const QString& code);

  data::Database& m_database;
  data::TableCursor m_headers;    // cb4SAH_MAST on SAH_SDAT
  data::TableCursor m_lines;      // cb4SAL_MAST on SAL_MAST
  data::TableCursor m_summaries;  // cb4GLO_MAST on GLO_MAST
  data::TableCursor m_customers;  // cb4VND_MAST
  data::TableCursor m_drivers;    // cb4DRV_MAST
  data::TableCursor m_products;   // cb4PRD_MAST
};

}  // namespace backoffice::sales
