// order_sheet_fixture.h: a data directory with the four tables the order
// sheet reads (order headers and lines, customers, products), filled through
// a plain engine handle, and the sample order of the sheet's examples:
// 10 hamburgers at 25, 20 toasts at 30 (5 thick, 3 crust cut, 12 plain),
// 2 jars of salad dressing at 45, 300 unpaid from before.
#pragma once

#include <string>
#include <vector>

#include <QString>

#include "backoffice/data/data_fixture.h"
#include "schema/table_schema.h"

namespace salestest {

namespace fields = schema::fields;

// Turns a field name into a std::string, which is how every row passed to add() below names its
// columns.
inline std::string name(std::string_view n) { return std::string(n); }

// One order line as addOrder() stores it. kind is the product kind ("1", "2" and "5" in the
// samples), and thick, crustCut and plain split the toast quantity by processing. They are written
// as given and never checked against quantity; in the sample toast line, 5 + 3 + 12 make the 20.
struct SampleLine {
  QString productCode;
  QString kind;
  int price = 0;
  int quantity = 0;
  // These default to 0, so a four-value line such as {"0501", "5", 45, 2} has no toast processing.
  int thick = 0, crustCut = 0, plain = 0;
};

// Each instance holds a fresh data directory with the four tables. The constructor fills in the
// three products whose codes and kinds sampleLines() uses, so lines referring to other codes name
// products that are not stored.
class OrderSheetDataDir : public datatest::DataDir {
 public:
  OrderSheetDataDir()
      : DataDir({schema::kOrderHeadersTable, schema::kOrderLinesTable, schema::kCustomersTable,
                 schema::kProductsTable}) {
    // The unit prices stored here match the line prices of sampleLines(); addOrder() takes prices
    // from the lines, not from this table.
    addProduct("0101", QStringLiteral("牛肉漢堡"), 25, "1");
    addProduct("0201", QStringLiteral("白土司"), 30, "2");
    addProduct("0501", QStringLiteral("沙拉醬"), 45, "5");
  }

  // Every customer gets the same phone and address, which is why the header texts in the tests can
  // be fixed strings. The breakfast flag is stored as "1" or as an empty string.
  void addCustomer(const QString& number, const QString& shopName, bool breakfastShop) const {
    add(schema::kCustomersTable, {{name(fields::kCustomerNumber), number},
                                  {name(fields::kCustomerName), shopName},
                                  {name(fields::kCompanyPhone), QStringLiteral("0227001234")},
                                  {name(fields::kAddress), QStringLiteral("台北市大安區復興南路一段1號")},
                                  {name(fields::kBreakfastShop), breakfastShop ? "1" : ""}});
  }

  // The price is stored as its decimal text, like every other value added here.
  void addProduct(const QString& code, const QString& productName, int price, const QString& kind) const {
    add(schema::kProductsTable, {{name(fields::kProductCode), code},
                                 {name(fields::kProductName), productName},
                                 {name(fields::kUnitPrice), QString::number(price)},
                                 {name(fields::kProductKind), kind}});
  }

  // An order with its lines; the header's amounts follow from the lines.
  void addOrder(const QString& orderNumber, const QString& customer, bool breakfastShop, int unpaid,
                const std::vector<SampleLine>& lines, const QString& paidOnDelivery = QString()) const {
    // Sums the line amounts into the header's order amount. The receivable is total + unpaid; for
    // sampleLines() with 300 unpaid, that is 250 + 600 + 90 = 940 and 940 + 300 = 1240.
    int total = 0;
    // Line sequence numbers are zero-padded to two digits, starting at "01" because of the
    // pre-increment.
    int sequence = 0;
    for (const SampleLine& line : lines) {
      const int amount = line.price * line.quantity;
      total += amount;
      // Each line repeats the order's keys. The sale date is the first eight characters of the
      // order number, so "20240105001" gives "20240105".
      add(schema::kOrderLinesTable, {{name(fields::kOrderNumber), orderNumber},
                                     {name(fields::kSaleDate), orderNumber.left(8)},
                                     {name(fields::kCustomerNumber), customer},
                                     {name(fields::kSequence), QStringLiteral("%1").arg(++sequence, 2, 10, QLatin1Char('0'))},
                                     {name(fields::kProductCode), line.productCode},
                                     {name(fields::kLinePrice), QString::number(line.price)},
                                     {name(fields::kLineQuantity), QString::number(line.quantity)},
                                     {name(fields::kLineAmount), QString::number(amount)},
                                     {name(fields::kProductKind), line.kind},
                                     {name(fields::kToastThick), QString::number(line.thick)},
                                     {name(fields::kToastCrustless), QString::number(line.crustCut)},
                                     {name(fields::kToastPlain), QString::number(line.plain)}});
    }
    // The header is written after its lines. Driver, route and run are always "001", "A1" and "1",
    // and paidOnDelivery is stored as passed, empty unless given.
    add(schema::kOrderHeadersTable, {{name(fields::kOrderNumber), orderNumber},
                                     {name(fields::kSaleDate), orderNumber.left(8)},
                                     {name(fields::kCustomerNumber), customer},
                                     {name(fields::kDriverNumber), QStringLiteral("001")},
                                     {name(fields::kRoute), QStringLiteral("A1")},
                                     {name(fields::kBreakfastShop), breakfastShop ? "1" : ""},
                                     {name(fields::kCarriedBalance), QString::number(unpaid)},
                                     {name(fields::kOrderAmount), QString::number(total)},
                                     {name(fields::kReceivable), QString::number(total + unpaid)},
                                     {name(fields::kPaidOnDelivery), paidOnDelivery},
                                     {name(fields::kRun), QStringLiteral("1")}});
  }

  // Gives line amounts of 10 × 25 = 250, 20 × 30 = 600 and 2 × 45 = 90, and a box of 10 hamburgers
  // and 20 toasts.
  static std::vector<SampleLine> sampleLines() {
    return {{"0101", "1", 25, 10, 0, 0, 0}, {"0201", "2", 30, 20, 5, 3, 12}, {"0501", "5", 45, 2, 0, 0, 0}};
  }
};

}  // namespace salestest
