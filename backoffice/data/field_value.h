// field_value.h: one value of a client dataset field: null, or a string,
// integer, currency, date or boolean. Values convert the way the original
// field classes did (a number read as text gives its plain digits, a null
// read as text or number gives "" or 0).
// Invariants: a value holds at most one alternative; a null date is null,
// never an invalid QDate.
#pragma once

#include <cstdint>
#include <optional>
#include <variant>

#include <QDate>
#include <QString>

#include "backoffice/data/currency.h"

namespace backoffice::data {

// Types of client dataset fields. Never used as stored numbers.
enum class FieldType {
  FromTable,  // persistent fields of a table cursor only: take the type from the table
  String,
  Integer,
  Currency,  // fixed point, four decimals; also the "float" amounts of the windows
  Date,
  Boolean,
  DataSet,  // the nested rows of a detail table
};

class FieldValue {
 public:
  FieldValue() = default;  // null
  static FieldValue string(QString text) { return FieldValue(Storage(std::move(text))); }
  static FieldValue integer(std::int64_t value) { return FieldValue(Storage(value)); }
  static FieldValue currency(Currency value) { return FieldValue(Storage(value)); }
  static FieldValue date(QDate value) { return value.isValid() ? FieldValue(Storage(value)) : FieldValue(); }
  static FieldValue boolean(bool value) { return FieldValue(Storage(value)); }

  bool isNull() const { return std::holds_alternative<std::monostate>(m_value); }

  // Conversions for reading; null gives "", 0, null date, false.
  QString toString() const;        // dates as yyyyMMdd, booleans "True"/"False"
  std::int64_t toInteger() const;  // currency rounded, halves away from zero
  Currency toCurrency() const;
  QDate toDate() const;  // strings yyyyMMdd or yyyy/MM/dd
  bool toBoolean() const;

  // This value as a value of `type`: nullopt when it has no such reading
  // (a text that is no number, no date). An empty text becomes null for
  // every type but String.
  std::optional<FieldValue> convertedTo(FieldType type) const;

  friend bool operator==(const FieldValue&, const FieldValue&) = default;

 private:
  using Storage = std::variant<std::monostate, QString, std::int64_t, Currency, QDate, bool>;
  explicit FieldValue(Storage value) : m_value(std::move(value)) {}
  Storage m_value;
};

}  // namespace backoffice::data
