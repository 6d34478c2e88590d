// order_sheet_gathering.cpp: see order_sheet_gathering.h.
#include "backoffice/sales/report/order_sheet_gathering.h"

#include <optional>
#include <string>

#include "backoffice/data/cursor_numbers.h"
#include "backoffice/data/database.h"
#include "backoffice/sales/report/order_sheet_texts.h"
#include "schema/table_schema.h"

namespace backoffice::sales {

namespace {

namespace fields = schema::fields;
using data::Currency;

const QString kBreakfastShopCode = QStringLiteral("1");
const QString kHamburgerKind = QStringLiteral("1");
const QString kToastKind = QStringLiteral("2");
// The summary shows this many bytes of a shop's stored name (three Chinese characters).
constexpr std::size_t kShortNameBytes = 6;

std::string stdName(std::string_view name) { return std::string(name); }

Currency amountOf(const data::TableCursor& cursor, std::string_view field) { return data::currencyOf(cursor, field); }
using data::wholeNumberOf;

}  // namespace

OrderSheetGathering::OrderSheetGathering(data::Database& database)
    : m_orders(database, stdName(schema::kOrderHeadersTable), stdName(schema::kOrderHeadersTable)),
      m_lines(database, stdName(schema::kOrderLinesTable), stdName(schema::kOrderLinesTable)),
      m_customers(database, stdName(schema::kCustomersTable), stdName(schema::kCustomersTable)),
      m_products(database, stdName(schema::kProductsTable), stdName(schema::kProductsTable)) {
  // The setName calls give each cursor its name; the lines cursor is tied to the header by order
  // number before any cursor opens, so it only walks the lines of the header it is positioned on.
  m_orders.setName("cb4Master");
  m_lines.setName("cb4Detail");
  m_customers.setName("cb4VND_MAST");
  m_products.setName("cb4PRD_MAST");
  // The lines of the current header, in line-number order (the tag's key is
  // order number + line number).
  m_lines.setMasterSource(&m_orders, stdName(fields::kOrderNumber));
  m_orders.open();
  m_lines.open();
  m_customers.open();
  m_products.open();
}

// The lines cursor is closed before the header cursor it follows; customers and products are
// independent look-ups.
OrderSheetGathering::~OrderSheetGathering() {
  // The detail first: it follows the header.
  m_lines.close();
  m_orders.close();
  m_customers.close();
  m_products.close();
}

// Example for a breakfast shop: unpaid 100, a hamburger line of quantity 2 and amount 60, a toast
// line of 3 and 45, and a milk line of 20. The box row gets 2 hamburgers, 3 toasts and receivable
// 205; milk alone is listed, so listedTotal is 20 and the listed row carries 205 and 20, together
// 225, the unpaid balance plus every line.
OrderSheetData OrderSheetGathering::load(const QString& orderNumber) {
  OrderSheetData data;
  data.requestedOrderNumber = orderNumber;
  data.orderFound = restrictToOrder(orderNumber);
  // Only requestedOrderNumber is set on this path; every other field keeps its default.
  if (!data.orderFound) return data;  // the empty sheet: nothing more to read

  readHeader(data);
  readCustomer(data);
  const std::vector<StoredLine> lines = readLines();

  // Starting from the unpaid balance means a sheet without a box still carries that balance as
  // boxReceivable.
  data.boxReceivable = data.unpaid;
  bool hasBox = false;
  if (data.breakfastShop) {
    OrderSheetResultRow box;
    box.block = OrderSheetBlock::BreakfastBox;
    for (const StoredLine& line : lines) {
      if (line.productKind == kHamburgerKind) {
        // The quantity is rounded to a whole count for the box, while the amount is added
        // unrounded to the receivable.
        box.hamburgers += static_cast<int>(line.quantity.roundedToInteger());
        data.boxReceivable += line.amount;
      } else if (line.productKind == kToastKind) {
        box.toasts += static_cast<int>(line.quantity.roundedToInteger());
        data.boxReceivable += line.amount;
        box.toastThick += line.toastThick;
        box.toastCrustCut += line.toastCrustCut;
        box.toastPlain += line.toastPlain;
        box.toastWholeWheat += line.toastWholeWheat;
      }
    }
    // The box row is made only when it has something to show: a hamburger or toast count, or an
    // unpaid balance. Otherwise hasBox stays false, and those lines are listed with the rest
    // below.
    if (box.hamburgers != 0 || box.toasts != 0 || data.unpaid != Currency()) {
      box.boxReceivable = data.boxReceivable;
      box.unpaid = data.unpaid;
      box.paidOnDelivery = data.paidOnDelivery;
      data.resultRows.push_back(box);
      hasBox = true;
    }
  }

  // Hamburgers and toasts are in the box when there is one; everything else
  // (everything, for a shop without a box) is listed with its price.
  for (const StoredLine& line : lines) {
    if (hasBox && (line.productKind == kHamburgerKind || line.productKind == kToastKind)) continue;
    OrderSheetListedLine listed;
    listed.productCode = line.productCode;
    // The name comes from the product list, or is the code itself when the look-up fails.
    listed.productName = productName(line.productCode);
    listed.price = line.price;
    listed.quantity = line.quantity;
    listed.amount = line.amount;
    data.listedLines.push_back(listed);
    data.listedTotal += line.amount;
  }
  // The listed row is made only for a non-zero total, so lines whose amounts cancel out are kept
  // in listedLines without a row.
  if (data.listedTotal != Currency()) {
    OrderSheetResultRow listedRow;
    listedRow.block = OrderSheetBlock::ListedGoods;
    // The listed row repeats the box receivable and unpaid balance so the summary can print them
    // under either row.
    listedRow.boxReceivable = data.boxReceivable;
    listedRow.listedTotal = data.listedTotal;
    listedRow.unpaid = data.unpaid;
    listedRow.paidOnDelivery = data.paidOnDelivery;
    data.resultRows.push_back(listedRow);
  }
  return data;
}

// Example with a key width of 8: "A12  " loses its trailing blanks to "A12", is padded back to
// "A12" plus five blanks, and becomes both ends of the range. Empty input, input wider than 8, or
// text the codec cannot encode gives false.
bool OrderSheetGathering::restrictToOrder(const QString& orderNumber) {
  std::optional<std::string> bytes = m_orders.codec().encode(orderNumber);
  if (!bytes) return false;  // a character no stored number can hold
  while (!bytes->empty() && bytes->back() == ' ') bytes->pop_back();
  // The tag's key is the order number alone: its one segment is as wide as the field.
  const auto& segments = m_orders.keyLayout().segments();
  // Without key segments the width is the trimmed length itself, so no padding is added.
  const std::size_t width = segments.empty() ? bytes->size() : static_cast<std::size_t>(segments.front().width);
  if (bytes->empty() || bytes->size() > width) return false;
  // Padded to the full width: the range is this one number, not every number it begins.
  bytes->resize(width, ' ');
  m_orders.setRange({*bytes}, {*bytes});
  // An empty range means no header with exactly this number is stored.
  return !m_orders.isEmpty();
}

void OrderSheetGathering::readHeader(OrderSheetData& data) {
  data.orderNumber = m_orders.fieldString(fields::kOrderNumber);
  data.saleDate = m_orders.fieldString(fields::kSaleDate);
  data.customerNumber = m_orders.fieldString(fields::kCustomerNumber);
  data.breakfastShop = m_orders.fieldString(fields::kBreakfastShop) == kBreakfastShopCode;
  data.paidOnDelivery = m_orders.fieldString(fields::kPaidOnDelivery);
  // The carried balance is what the sheet calls unpaid.
  data.unpaid = amountOf(m_orders, fields::kCarriedBalance);
}

void OrderSheetGathering::readCustomer(OrderSheetData& data) {
  // The customer key is the stored bytes of the header's customer number, not the decoded text, so
  // it matches the key as stored.
  data.customerFound = m_customers.findKey({m_orders.fieldText(fields::kCustomerNumber)});
  if (!data.customerFound) return;
  data.customerName = m_customers.fieldString(fields::kCustomerName);
  data.customerPhone = m_customers.fieldString(fields::kCompanyPhone);
  data.customerAddress = m_customers.fieldString(fields::kAddress);
  // The cut is made on the stored bytes before decoding. A name stored as an ASCII letter followed
  // by two-byte characters keeps 1+2+2 = 5 bytes, because the next character would reach 7.
  const std::string stored = m_customers.fieldText(fields::kCustomerName);
  data.customerNameFirstSixBytes =
      m_customers.codec().decode(leadingBytesOnCharacterBoundary(stored, kShortNameBytes));
}

// All lines are read before load groups them, because load walks the same list twice: once for the
// box and once for the listed goods.
std::vector<OrderSheetGathering::StoredLine> OrderSheetGathering::readLines() {
  std::vector<StoredLine> lines;
  if (m_lines.isEmpty()) return lines;
  m_lines.first();
  do {
    StoredLine line;
    line.productKind = m_lines.fieldString(fields::kProductKind);
    line.productCode = m_lines.fieldString(fields::kProductCode);
    line.price = amountOf(m_lines, fields::kLinePrice);
    line.quantity = amountOf(m_lines, fields::kLineQuantity);
    line.amount = amountOf(m_lines, fields::kLineAmount);
    line.toastThick = wholeNumberOf(m_lines, fields::kToastThick);
    line.toastCrustCut = wholeNumberOf(m_lines, fields::kToastCrustless);
    line.toastPlain = wholeNumberOf(m_lines, fields::kToastPlain);
    line.toastWholeWheat = wholeNumberOf(m_lines, fields::kToastWholeWheat);
    lines.push_back(line);
  } while (m_lines.next());
  return lines;
}

QString OrderSheetGathering::productName(const QString& productCode) {
  // When the code cannot be encoded or is not in the product list, the code is returned as the
  // name.
  std::optional<std::string> code = m_products.codec().encode(productCode);
  if (!code || !m_products.findKey({*code})) return productCode;
  return m_products.fieldString(fields::kProductName);
}

}  // namespace backoffice::sales
