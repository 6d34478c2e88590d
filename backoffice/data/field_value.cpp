// field_value.cpp: see field_value.h.
#include "backoffice/data/field_value.h"

namespace backoffice::data {

namespace {

// Tries yyyyMMdd, then yyyy/MM/dd; an invalid QDate means neither matched, and toDate returns it
// as is.
QDate parseDate(const QString& text) {
  const QString t = text.trimmed();
  QDate d = QDate::fromString(t, QStringLiteral("yyyyMMdd"));
  if (!d.isValid()) d = QDate::fromString(t, QStringLiteral("yyyy/MM/dd"));
  return d;
}

}  // namespace

QString FieldValue::toString() const {
  struct Visitor {
    QString operator()(std::monostate) const { return QString(); }
    QString operator()(const QString& s) const { return s; }
    QString operator()(std::int64_t v) const { return QString::number(v); }
    QString operator()(Currency c) const { return QString::fromStdString(c.toString()); }
    // yyyyMMdd is parseDate's first format, so a date read back as text parses to the same day.
    QString operator()(QDate d) const { return d.toString(QStringLiteral("yyyyMMdd")); }
    QString operator()(bool b) const { return b ? QStringLiteral("True") : QStringLiteral("False"); }
  };
  return std::visit(Visitor{}, m_value);
}

std::int64_t FieldValue::toInteger() const {
  if (auto* v = std::get_if<std::int64_t>(&m_value)) return *v;
  // Text goes through Currency::parse and rounding, so "12.5" gives 13 and text that is no number
  // gives 0; a date gives 0.
  if (auto* c = std::get_if<Currency>(&m_value)) return c->roundedToInteger();
  if (auto* b = std::get_if<bool>(&m_value)) return *b ? 1 : 0;
  if (auto* s = std::get_if<QString>(&m_value)) {
    auto c = Currency::parse(s->toStdString());
    return c ? c->roundedToInteger() : 0;
  }
  return 0;
}

Currency FieldValue::toCurrency() const {
  if (auto* c = std::get_if<Currency>(&m_value)) return *c;
  if (auto* v = std::get_if<std::int64_t>(&m_value)) return Currency::fromInteger(*v);
  if (auto* b = std::get_if<bool>(&m_value)) return Currency::fromInteger(*b ? 1 : 0);
  // Unreadable text and dates give the default Currency.
  if (auto* s = std::get_if<QString>(&m_value)) return Currency::parse(s->toStdString()).value_or(Currency());
  return Currency();
}

QDate FieldValue::toDate() const {
  // Only dates and text have a date reading; numbers and booleans give an invalid QDate.
  if (auto* d = std::get_if<QDate>(&m_value)) return *d;
  if (auto* s = std::get_if<QString>(&m_value)) return parseDate(*s);
  return QDate();
}

bool FieldValue::toBoolean() const {
  if (auto* b = std::get_if<bool>(&m_value)) return *b;
  if (auto* v = std::get_if<std::int64_t>(&m_value)) return *v != 0;
  // Case and surrounding spaces do not matter; any other text reads false, as do currency and date
  // values.
  if (auto* s = std::get_if<QString>(&m_value)) {
    const QString t = s->trimmed().toUpper();
    return t == QLatin1String("T") || t == QLatin1String("Y") || t == QLatin1String("TRUE") || t == QLatin1String("1");
  }
  return false;
}

std::optional<FieldValue> FieldValue::convertedTo(FieldType type) const {
  // Null stays null for every target type, including those with no reading below.
  if (isNull()) return FieldValue();
  const QString* text = std::get_if<QString>(&m_value);
  // Blank text becomes null for every type but String, so an emptied number edit clears the field
  // instead of failing.
  if (text != nullptr && type != FieldType::String && text->trimmed().isEmpty()) return FieldValue();
  switch (type) {
    case FieldType::String:
      return FieldValue::string(toString());
    case FieldType::Integer:
      if (text != nullptr) {
        // Where toInteger reads bad text as 0, this returns nullopt; readable text is parsed as
        // currency and rounded, so "2.5" becomes 3.
        auto c = Currency::parse(text->toStdString());
        if (!c) return std::nullopt;
        return FieldValue::integer(c->roundedToInteger());
      }
      // A date has no number reading here, although toInteger would give 0.
      if (std::holds_alternative<QDate>(m_value)) return std::nullopt;
      return FieldValue::integer(toInteger());
    case FieldType::Currency:
      if (text != nullptr) {
        auto c = Currency::parse(text->toStdString());
        if (!c) return std::nullopt;
        return FieldValue::currency(*c);
      }
      if (std::holds_alternative<QDate>(m_value)) return std::nullopt;
      return FieldValue::currency(toCurrency());
    case FieldType::Date: {
      QDate d = toDate();
      // Numbers and booleans give an invalid date and so fail.
      if (!d.isValid()) return std::nullopt;
      return FieldValue::date(d);
    }
    case FieldType::Boolean:
      // Text must be one of the listed words once trimmed and upper-cased. Unlike toBoolean, any
      // other text fails instead of reading false.
      if (text != nullptr) {
        const QString t = text->trimmed().toUpper();
        static const char* kTrue[] = {"T", "Y", "TRUE", "1"};
        static const char* kFalse[] = {"F", "N", "FALSE", "0"};
        for (const char* s : kTrue)
          if (t == QLatin1String(s)) return FieldValue::boolean(true);
        for (const char* s : kFalse)
          if (t == QLatin1String(s)) return FieldValue::boolean(false);
        return std::nullopt;
      }
      if (std::holds_alternative<QDate>(m_value)) return std::nullopt;
      return FieldValue::boolean(toBoolean());
    // Nested rows and table-typed fields have no converted value.
    case FieldType::DataSet:
    case FieldType::FromTable:
      return std::nullopt;
  }
  // Reached only by a value outside the enum's listed members.
  return std::nullopt;
}

}  // namespace backoffice::data
