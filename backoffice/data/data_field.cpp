// data_field.cpp: see data_field.h.
#include "backoffice/data/data_field.h"

#include "backoffice/data/client_dataset.h"
#include "backoffice/data/data_error.h"
#include "backoffice/data/display_picture.h"
#include "backoffice/data/edit_mask.h"
#include "backoffice/data/text_codec.h"

namespace backoffice::data {

DataField::DataField(ClientDataSet& dataSet, FieldDef def, int index)
    : m_dataSet(&dataSet), m_def(std::move(def)), m_index(index) {}

DataField::~DataField() = default;

const FieldValue& DataField::value() const { return m_dataSet->currentValue(m_index); }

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
  if (m_def.type == FieldType::String && !m_def.editMask.isEmpty())
    return EditMask(m_def.editMask).format(v.toString());
  if (v.isNull()) return QString();
  if (m_def.type == FieldType::Date) return v.toDate().toString(QStringLiteral("yyyy/MM/dd"));
  return v.toString();
}

void DataField::setEditText(const QString& text) {
  if (m_def.type == FieldType::String && !m_def.editMask.isEmpty()) {
    setString(EditMask(m_def.editMask).strip(text));
    return;
  }
  setString(text);
}

QString DataField::fitProblem(const QString& text) const {
  const std::optional<DataError> error = fitError(text);
  return error ? error->text() : QString();
}

std::optional<DataError> DataField::fitError(const QString& text) const {
  const std::string label = "field '" + m_def.label().toStdString() + "' (" + m_def.name + ")";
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

ClientDataSet& DataField::nestedDataSet() const {
  if (!m_nested)
    throw DataError(DataErrorKind::WrongState, "field '" + m_def.name + "' holds no nested rows", m_def.name);
  return *m_nested;
}

}  // namespace backoffice::data
