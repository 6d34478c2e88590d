// order_save_effects.cpp: see order_save_effects.h.
#include "backoffice/sales/order/order_save_effects.h"

#include <map>
#include <string>

#include "backoffice/data/data_error.h"
#include "backoffice/sales/order/order_refused.h"
#include "backoffice/sales/order/order_tables.h"
#include "schema/table_schema.h"

namespace backoffice::sales {

namespace {

namespace fields = schema::fields;
using data::FieldValue;
using data::RelatedKey;
using data::RelatedRecord;

std::string nameOf(std::string_view name) { return std::string(name); }

// The key is the single field `field` holding `value` as a string.
RelatedKey keyOf(std::string_view field, const QString& value) { return {{nameOf(field), FieldValue::string(value)}}; }

// Sets a count or amount, refusing the save in words when the field cannot
// hold it.
void setNumber(RelatedRecord& record, std::string_view field, std::int64_t value, const QString& what) {
  // Only NumberTooWide becomes OrderRefused, with the label `what` and the value in the clerk's
  // message; every other data error is rethrown unchanged.
  try {
    record.set(field, FieldValue::currency(Currency::fromInteger(value)));
  } catch (const data::DataError& error) {
    if (error.kind() != data::DataErrorKind::NumberTooWide) throw;
    throw OrderRefused(QStringLiteral("%1 %2 超過欄位寬度，本單無法存檔。").arg(what).arg(value));
  }
}

// Every count and amount goes through setNumber, so one value too wide for its field refuses the
// whole save. Amounts are stored as whole numbers.
void writeSummary(RelatedRecord& record, const OrderHeaderFacts& header, const DeliverySummary& s) {
  record.set(fields::kSaleDate, FieldValue::string(header.date));
  record.set(fields::kCustomerNumber, FieldValue::string(header.customer));
  const QString prefix = QStringLiteral("送貨彙總");
  setNumber(record, fields::kHamburgerQuantity, s.hamburgers, prefix + QStringLiteral("【漢堡】"));
  setNumber(record, fields::kToastQuantity, s.toasts, prefix + QStringLiteral("【土司】"));
  setNumber(record, fields::kMilkQuantity, s.milk, prefix + QStringLiteral("【牛奶】"));
  setNumber(record, fields::kSoyMilkQuantity, s.soyMilk, prefix + QStringLiteral("【豆漿】"));
  setNumber(record, fields::kSummaryCarried, s.carried.roundedToInteger(), prefix + QStringLiteral("【前期未收】"));
  setNumber(record, fields::kSummaryBreakfast, s.breakfast.roundedToInteger(), prefix + QStringLiteral("【麵包合計】"));
  setNumber(record, fields::kSummaryOther, s.other.roundedToInteger(), prefix + QStringLiteral("【雜貨合計】"));
  setNumber(record, fields::kSummaryTotal, s.total.roundedToInteger(), prefix + QStringLiteral("【應收金額】"));
  setNumber(record, fields::kSummaryCut1, s.cuts[0], prefix + QStringLiteral("【厚片】"));
  setNumber(record, fields::kSummaryCut2, s.cuts[1], prefix + QStringLiteral("【切邊】"));
  setNumber(record, fields::kSummaryCut3, s.cuts[2], prefix + QStringLiteral("【普通】"));
  setNumber(record, fields::kSummaryCut4, s.cuts[3], prefix + QStringLiteral("【全麥】"));
  record.set(fields::kPaidOnDelivery, FieldValue::string(header.paid));
}

// A value counts as blank when its text is empty after trimming whitespace.
bool blank(const FieldValue& value) { return value.toString().trimmed().isEmpty(); }

}  // namespace

// The lines are read on lineReader, which is opened on first use, so the framework's cursors keep
// their position.
std::vector<StoredLineFacts> readStoredLines(OrderTables& tables, const QString& number) {
  std::vector<StoredLineFacts> lines;
  data::TableCursor& reader = tables.lineReader();
  if (!reader.isOpen()) reader.open();
  const std::optional<std::string> key = OrderTables::keyOf(reader, number);
  // An empty number, or one the table's code page cannot encode, gives no lines.
  if (!key || number.isEmpty()) return lines;
  // A range with the same key at both ends limits the cursor to this order's lines. The loop is
  // entered only when that range holds a record, and it stops when next() returns false.
  reader.setRange({*key}, {*key});
  for (bool more = !reader.isEmpty(); more; more = reader.next())
    lines.push_back({reader.fieldString(fields::kProductCode),
                     Currency::fromDouble(reader.fieldNumber(fields::kLineQuantity))});
  // Cancelling the range lets later reads on lineReader see the whole table again.
  reader.cancelRange();
  return lines;
}

void planSaveEffects(data::RelatedChanges& changes, OrderTables& tables, OrderSave kind, const QString& storedNumber,
                     const OrderHeaderFacts& header, const std::vector<OrderLineFacts>& lines) {
  // The stored order stays as it is read until this save ends.
  std::vector<StoredLineFacts> stored;
  // An add has no stored order, so `stored` stays empty and nothing is given back.
  if (kind != OrderSave::Add) {
    // The header is locked before its lines are read, so the lines read are the ones this save
    // replaces.
    changes.lock(tables.headers(), keyOf(fields::kOrderNumber, storedNumber));
    stored = readStoredLines(tables, storedNumber);
  }

  // Stock: per product, what the stored lines gave back and the new lines take.
  struct Movement {
    std::vector<Currency> givenBack;
    std::vector<Currency> taken;
  };
  // std::map keeps product codes sorted, which gives the code order in which the edits below run.
  std::map<QString, Movement> movements;
  for (const StoredLineFacts& line : stored)
    if (!line.product.isEmpty()) movements[line.product].givenBack.push_back(line.quantity);
  // A delete takes nothing, so each product only gets back what the stored lines held.
  if (kind != OrderSave::Delete)
    for (const OrderLineFacts& line : lines)
      if (!line.product.isEmpty()) movements[line.product].taken.push_back(line.quantity);
  // Example: stock 10, a stored line of 3 given back, new lines of 5 and 2 taken: 10 + 3 - 5 - 2 =
  // 6.
  for (const auto& [product, movement] : movements) {
    changes.edit(tables.products(), keyOf(fields::kProductCode, product), [&](RelatedRecord& record) {
      const std::int64_t stock = record.value(fields::kStock).toInteger();
      const std::int64_t after = stockAfterOrder(stock, movement.givenBack, movement.taken);
      // When the give-back and the take cancel out, the stock field is left as it is.
      if (after != stock) setNumber(record, fields::kStock, after, QStringLiteral("【") + product + QStringLiteral("】存量"));
    });
  }

  // The delivery summary, one record per order.
  const RelatedKey summaryKey = keyOf(fields::kOrderNumber, kind == OrderSave::Add ? header.number : storedNumber);
  // A delete removes the summary and returns, so it never fills the customer's defaults.
  if (kind == OrderSave::Delete) {
    changes.remove(tables.summaries(), summaryKey);
    return;
  }
  const DeliverySummary summary = summarize(header.carried, lines);
  const bool found = changes.edit(tables.summaries(), summaryKey,
                                  [&](RelatedRecord& record) { writeSummary(record, header, summary); });
  // edit returns false when no summary has the key; a new record is then appended, with its order
  // number set first.
  if (!found)
    changes.append(tables.summaries(), [&](RelatedRecord& record) {
      record.set(fields::kOrderNumber, FieldValue::string(header.number));
      writeSummary(record, header, summary);
    });

  // The customer's blank defaults; the customer is locked only when one is to be filled.
  const std::optional<CustomerFacts> customer = tables.customer(header.customer);
  if (!customer) return;
  const auto fills = [](const QString& theirs, const QString& ours) {
    return theirs.trimmed().isEmpty() && !ours.trimmed().isEmpty();
  };
  if (!fills(customer->breakfast, header.breakfast) && !fills(customer->route, header.route) &&
      !fills(customer->driver, header.driver))
    return;
  // Each field is checked again on the record that is being edited, because it can differ from the
  // unlocked look-up. A non-blank value is never overwritten.
  changes.edit(tables.customers(), keyOf(fields::kCustomerNumber, header.customer), [&](RelatedRecord& record) {
    if (blank(record.value(fields::kBreakfastShop)) && !header.breakfast.trimmed().isEmpty())
      record.set(fields::kBreakfastShop, FieldValue::string(header.breakfast));
    if (blank(record.value(fields::kRoute)) && !header.route.trimmed().isEmpty())
      record.set(fields::kRoute, FieldValue::string(header.route));
    if (blank(record.value(fields::kDriverNumber)) && !header.driver.trimmed().isEmpty())
      record.set(fields::kDriverNumber, FieldValue::string(header.driver));
  });
}

}  // namespace backoffice::sales
