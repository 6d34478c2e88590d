// table_values.cpp: see table_values.h. Byte forms follow docs/formats/dbf.md
// ("Field types and storage").
#include "backoffice/data/table_values.h"

#include <cstdlib>

#include "backoffice/data/data_error.h"
#include "engine/date.h"
#include "engine/table.h"

namespace backoffice::data {

namespace {

// Leading blanks and trailing blanks or NULs are removed, so a number, date or logical padded on
// either side reads as its content alone; a field of only blanks becomes empty, which the readers
// take as null.
std::string_view trimmed(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.remove_suffix(1);
  return s;
}

// Only the right end is trimmed, so text values keep any leading blanks they were stored with.
std::string_view trimmedRight(std::string_view s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.remove_suffix(1);
  return s;
}

// Error texts name the field twice: by its display label from the FieldDef and by its engine name.
std::string nameOf(const FieldDef& def, const engine::Field& field) {
  return "field '" + def.label().toStdString() + "' (" + field.name() + ")";
}

// A number in the field's width and decimals, rounded half away from zero.
std::string formatNumber(const engine::Field& field, const FieldDef& def, Currency value) {
  // units() is treated as ten-thousandths, so at most four decimals carry digits. For example,
  // units 123456 (12.3456) in a field with 2 decimals: divisor 100, scaled 1234, rest 56. Since
  // 2*56 >= 100, scaled becomes 1235 and the text is "12.35".
  const int decimals = std::min(field.decimals(), 4);
  std::int64_t divisor = 1;
  for (int i = decimals; i < 4; ++i) divisor *= 10;
  std::int64_t units = value.units();
  std::int64_t scaled = units / divisor;
  const std::int64_t rest = units % divisor;
  // The rest keeps the sign of units, so llabs makes the rounding symmetric: -12.3456 rounds to
  // -12.35, not -12.34.
  if (2 * std::llabs(rest) >= divisor) scaled += units < 0 ? -1 : 1;
  std::int64_t scale = 1;
  for (int i = 0; i < decimals; ++i) scale *= 10;
  const bool negative = scaled < 0;
  const std::int64_t magnitude = std::llabs(scaled);
  std::string text = std::to_string(magnitude / scale);
  // Adding scale before substr(1) keeps leading zeros. For example, 5 hundredths gives "105", then
  // "05".
  if (decimals > 0) text += "." + std::to_string(magnitude % scale + scale).substr(1);
  // Decimals beyond the four that Currency holds are filled with zeros.
  if (field.decimals() > decimals) text += std::string(static_cast<std::size_t>(field.decimals() - decimals), '0');
  // The sign is added only for a non-zero magnitude, so a value that rounds to zero is written
  // "0", never "-0".
  if (negative && magnitude != 0) text = "-" + text;
  // The width test comes after the sign and padding zeros are in, so it counts every byte that
  // would be written.
  if (text.size() > static_cast<std::size_t>(field.width()))
    throw DataError(
        DataErrorKind::NumberTooWide,
        nameOf(def, field) + ": " + value.toString() + " does not fit its width of " + std::to_string(field.width()),
        field.name());
  // The number is right-aligned and padded with blanks on the left to exactly the field width.
  return std::string(static_cast<std::size_t>(field.width()) - text.size(), ' ') + text;
}

}  // namespace

FieldType defaultFieldType(const engine::Field& field) {
  // Types not listed, C and M among them, become String.
  switch (field.type()) {
    case 'N':
    case 'F':
    case 'B':
    case 'Y':
      return FieldType::Currency;
    case 'I':
      return FieldType::Integer;
    case 'D':
      return FieldType::Date;
    case 'L':
      return FieldType::Boolean;
    default:
      return FieldType::String;
  }
}

FieldValue readFieldValue(const engine::Field& field, FieldType type, const TextCodec& codec, bool invalidDatesAsNull) {
  const std::string_view raw = field.raw();
  // Textual types hold ASCII text in the record. The others are read as numbers through
  // asDouble().
  const bool textual =
      field.type() == 'C' || field.type() == 'N' || field.type() == 'F' || field.type() == 'D' || field.type() == 'L';
  switch (type) {
    case FieldType::String:
      // Memo fields are read through str(), not the record bytes.
      if (field.isMemo()) return FieldValue::string(codec.decode(field.str()));
      if (!textual) return FieldValue::string(QString::number(field.asDouble()));
      return FieldValue::string(codec.decode(trimmedRight(raw)));
    case FieldType::Currency:
    case FieldType::Integer: {
      Currency value;
      if (textual) {
        // A blank number, or one Currency::parse rejects, reads as null rather than raising an
        // error.
        const std::string_view t = trimmed(raw);
        if (t.empty()) return FieldValue();
        auto parsed = Currency::parse(t);
        if (!parsed) return FieldValue();
        value = *parsed;
      } else {
        value = Currency::fromDouble(field.asDouble());
      }
      // Integer fields go through Currency as well and are then rounded.
      return type == FieldType::Integer ? FieldValue::integer(value.roundedToInteger()) : FieldValue::currency(value);
    }
    case FieldType::Date: {
      const std::string_view t = trimmed(raw);
      if (t.empty()) return FieldValue();
      // The text is parsed as yyyyMMdd only after the engine accepts it as a date.
      if (engine::date::isValid(t))
        return FieldValue::date(QDate::fromString(QString::fromLatin1(t.data(), static_cast<qsizetype>(t.size())),
                                                  QStringLiteral("yyyyMMdd")));
      return invalidDatesAsNull ? FieldValue() : FieldValue::string(codec.decode(t));
    }
    case FieldType::Boolean: {
      const std::string_view t = trimmed(raw);
      // Only the first byte decides: T, t, Y or y is true, and any other non-blank byte is false.
      if (t.empty() || t == "?") return FieldValue();
      return FieldValue::boolean(t[0] == 'T' || t[0] == 't' || t[0] == 'Y' || t[0] == 'y');
    }
    // These dataset types have no byte form here and read as null.
    case FieldType::DataSet:
    case FieldType::FromTable:
      break;
  }
  return FieldValue();
}

std::string encodeFieldValue(const engine::Field& field, const FieldDef& def, const FieldValue& value,
                             const TextCodec& codec) {
  const auto width = static_cast<std::size_t>(field.width());
  // The switch goes by the stored field type, not by the type in the FieldDef.
  switch (field.type()) {
    case 'C': {
      // Dates give CCYYMMDD, numbers their plain digits.
      const QString text = value.toString();
      QString bad;
      auto bytes = codec.encode(text, &bad);
      if (!bytes)
        throw DataError(DataErrorKind::NotInCodePage,
                        nameOf(def, field) + ": the character " + bad.toStdString() + " has no form in code page " +
                            std::to_string(codec.codePage()),
                        field.name());
      // Trailing blanks are dropped before the width test, so text that exceeds the width only by
      // trailing blanks still fits. The rest is padded back to the width.
      std::string_view kept = trimmedRight(*bytes);
      if (kept.size() > width)
        throw DataError(DataErrorKind::FieldTooLong,
                        nameOf(def, field) + " holds " + std::to_string(width) + " bytes; \"" + text.toStdString() +
                            "\" needs " + std::to_string(kept.size()),
                        field.name());
      std::string out(kept);
      out.resize(width, ' ');
      return out;
    }
    // Both a null value and a value that converts to null give a blank field. Text that is not a
    // number raises InvalidValue.
    case 'N':
    case 'F': {
      if (value.isNull()) return std::string(width, ' ');
      auto converted = value.convertedTo(FieldType::Currency);
      if (!converted)
        throw DataError(DataErrorKind::InvalidValue,
                        nameOf(def, field) + ": \"" + value.toString().toStdString() + "\" is not a number",
                        field.name());
      if (converted->isNull()) return std::string(width, ' ');
      return formatNumber(field, def, converted->toCurrency());
    }
    case 'D': {
      if (value.isNull()) return std::string(width, ' ');
      QDate d = value.toDate();
      if (!d.isValid())
        throw DataError(DataErrorKind::InvalidValue,
                        nameOf(def, field) + ": \"" + value.toString().toStdString() + "\" is not a date",
                        field.name());
      return d.toString(QStringLiteral("yyyyMMdd")).toStdString();
    }
    case 'L':
      if (value.isNull()) return std::string(width, ' ');
      return value.toBoolean() ? "T" : "F";
    // Other stored types, memo and binary ones among them, are refused rather than written.
    default:
      throw DataError(DataErrorKind::InvalidValue,
                      nameOf(def, field) + ": fields of type " + std::string(1, field.type()) + " are not written here",
                      field.name());
  }
}

}  // namespace backoffice::data
