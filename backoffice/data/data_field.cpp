// data_field.cpp: see data_field.h.
#include "backoffice/data/data_field.h"

#include "backoffice/data/client_dataset.h"
#include "backoffice/data/data_error.h"
#include "backoffice/data/display_picture.h"
#include "backoffice/data/edit_mask.h"
#include "backoffice/data/number_text.h"
#include "backoffice/data/text_codec.h"

namespace backoffice::data {

// index is the slot this field reads through currentValue and writes into the dataset's m_buffer.
DataField::DataField(ClientDataSet& dataSet, FieldDef def, int index)
    : m_dataSet(&dataSet), m_def(std::move(def)), m_index(index) {}

DataField::~DataField() = default;

const FieldValue& DataField::value() const { return m_dataSet->currentValue(m_index); }

// Every check and conversion runs before the buffer is written. A throw from the editing check,
// the DataSet refusal, the conversion or onValidate leaves the buffer and the modified flag
// untouched. onValidate sees the value already converted to the field's type, and onChange runs
// after the write.
void DataField::setValue(const FieldValue& value) {
  m_dataSet->requireEditing(*this);
  if (m_def.type == FieldType::DataSet)
    throw DataError(DataErrorKind::WrongState, "field '" + m_def.name + "' holds nested rows, not a value", m_def.name);
  std::optional<FieldValue> converted = value.convertedTo(m_def.type);
  if (!converted)
    throw DataError(
        DataErrorKind::InvalidValue,
        "'" + value.toString().toStdString() + "' is not a valid value for field '" + m_def.label().toStdString() + "'",
        m_def.name);
  if (onValidate) {
    FieldVerdict verdict = onValidate(*this, *converted);
    if (!verdict.accepted) throw DataError(DataErrorKind::FieldRejected, verdict.message.toStdString(), m_def.name);
  }
  m_dataSet->m_buffer[static_cast<std::size_t>(m_index)] = std::move(*converted);
  m_dataSet->m_modified = true;
  if (onChange) onChange(*this);
}

// A set onGetText replaces all formatting, null handling included. It receives true here and false
// from editText.
QString DataField::displayText() const {
  if (onGetText) return onGetText(*this, true);
  const FieldValue& v = value();
  if (v.isNull()) return QString();
  switch (m_def.type) {
    case FieldType::Integer:
    case FieldType::Currency:
      return m_def.displayPicture.isEmpty() ? v.toString()
                                            : DisplayPicture(m_def.displayPicture).format(v.toCurrency());
    case FieldType::Date:
      return v.toDate().toString(QStringLiteral("yyyy/MM/dd"));
    default:
      return v.toString();
  }
}

QString DataField::editText() const {
  if (onGetText) return onGetText(*this, false);
  const FieldValue& v = value();
  // The mask test comes before the null test, so a masked String field passes even a null value
  // through EditMask.
  if (m_def.type == FieldType::String && !m_def.editMask.isEmpty())
    return EditMask(m_def.editMask).format(v.toString());
  if (v.isNull()) return QString();
  if (m_def.type == FieldType::Date) return v.toDate().toString(QStringLiteral("yyyy/MM/dd"));
  return v.toString();
}

// This mirrors editText: mask characters are stripped before the text reaches setString.
void DataField::setEditText(const QString& text) {
  if (m_def.type == FieldType::String && !m_def.editMask.isEmpty()) {
    setString(EditMask(m_def.editMask).strip(text));
    return;
  }
  setString(text);
}

// An empty result means the text fits.
QString DataField::fitProblem(const QString& text) const {
  const std::optional<DataError> error = fitError(text);
  return error ? error->text() : QString();
}

std::optional<DataError> DataField::numberFitError(const QString& text) const {
  const std::string label = "field '" + m_def.label().toStdString() + "' (" + m_def.name + ")";
  // Empty number text always fits. Otherwise both classifyNumberText and Currency::parse must
  // accept it.
  if (classifyNumberText(text) == NumberText::Empty) return std::nullopt;
  const std::optional<Currency> value = Currency::parse(text.trimmed().toStdString());
  if (classifyNumberText(text) != NumberText::Number || !value)
    return DataError(DataErrorKind::InvalidValue, label + ": '" + text.toStdString() + "' is not a number", m_def.name);
  const std::int64_t units = value->units();
  int decimals = 0;
  // Counts the significant decimals in the fourth-decimal units. For 1.25 (12500), rest goes 2500,
  // then 5000, then 0, which is two decimals. For -0.5 (-5000), rest goes -5000, then 0, which is
  // one decimal.
  for (std::int64_t rest = units % Currency::kScale; rest != 0; rest = (rest * 10) % Currency::kScale) ++decimals;
  // Integer fields keep no decimals, and a negative numberDecimals skips the decimal check.
  const int kept = m_def.type == FieldType::Integer ? 0 : m_def.numberDecimals;
  if (kept >= 0 && decimals > kept)
    return DataError(DataErrorKind::TooManyDecimals,
                     label + " keeps " + std::to_string(kept) + " decimals; " + value->toString() + " has " +
                         std::to_string(decimals),
                     m_def.name);
  if (m_def.numberWidth > 0) {
    // As the table writes it: sign, whole digits, point and the kept decimals.
    const std::int64_t whole = (units < 0 ? -units : units) / Currency::kScale;
    // For example, -123.5 with two kept decimals is 3 digits, plus 1 for the sign, plus 3 for
    // ".50", giving 7.
    int width = static_cast<int>(std::to_string(whole).size()) + (units < 0 ? 1 : 0);
    if (kept > 0) width += kept + 1;
    if (width > m_def.numberWidth)
      return DataError(DataErrorKind::NumberTooWide,
                       label + ": " + value->toString() + " does not fit its width of " +
                           std::to_string(m_def.numberWidth),
                       m_def.name);
  }
  return std::nullopt;
}

std::optional<DataError> DataField::fitError(const QString& typed) const {
  if (isNumber()) return numberFitError(typed);
  const std::string label = "field '" + m_def.label().toStdString() + "' (" + m_def.name + ")";
  // A masked text is stored without what the mask adds ("2010/02/03" is 20100203).
  const QString text = m_def.type == FieldType::String && !m_def.editMask.isEmpty() ? EditMask(m_def.editMask).strip(typed)
                                                                                     : typed;
  // Without a code page, the length is QString's UTF-16 units. With one, it is the encoded byte
  // count, and size 0 sets no limit.
  qsizetype length = text.size();
  if (m_dataSet->codePage() != 0) {
    QString bad;
    auto bytes = TextCodec(m_dataSet->codePage()).encode(text, &bad);
    if (!bytes)
      return DataError(DataErrorKind::NotInCodePage,
                       label + ": the character " + bad.toStdString() + " has no form in code page " +
                           std::to_string(m_dataSet->codePage()),
                       m_def.name);
    length = static_cast<qsizetype>(bytes->size());
  }
  if (m_def.size > 0 && length > m_def.size)
    return DataError(DataErrorKind::FieldTooLong,
                     label + " holds " + std::to_string(m_def.size) +
                         (m_dataSet->codePage() != 0 ? " bytes" : " characters") + "; the value has " +
                         std::to_string(length),
                     m_def.name);
  return std::nullopt;
}

// Throws for any field without a nested dataset attached.
ClientDataSet& DataField::nestedDataSet() const {
  if (!m_nested)
    throw DataError(DataErrorKind::WrongState, "field '" + m_def.name + "' holds no nested rows", m_def.name);
  return *m_nested;
}

}  // namespace backoffice::data
