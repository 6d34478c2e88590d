// data_field.h: one field of a client dataset: its definition, the value of
// the dataset's current row (the edit buffer while editing), typed reads and
// writes, display and edit texts, and the field events.
// Invariants: a DataField lives as long as its dataset and keeps its event
// handlers across close/open (the windows bind them once); a DataSet field
// owns the nested dataset that shows the current row's detail rows.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include <QDate>
#include <QString>

#include "backoffice/data/data_error.h"
#include "backoffice/data/field_def.h"

namespace backoffice::data {

class ClientDataSet;

// The answer of an on-validate handler. A refusal with an empty message
// abandons the change silently (the handler has told the user itself).
struct FieldVerdict {
  bool accepted = true;
  QString message;
  static FieldVerdict accept() { return {}; }
  static FieldVerdict reject(QString message = {}) { return {false, std::move(message)}; }
};

class DataField {
 public:
  DataField(ClientDataSet& dataSet, FieldDef def, int index);
  ~DataField();
  DataField(const DataField&) = delete;
  DataField& operator=(const DataField&) = delete;

  const FieldDef& def() const { return m_def; }
  const std::string& name() const { return m_def.name; }
  FieldType type() const { return m_def.type; }
  QString displayLabel() const { return m_def.label(); }
  bool isRequired() const { return m_def.required; }
  bool isKeyForUpdate() const { return m_def.keyForUpdate; }
  int index() const { return m_index; }
  ClientDataSet& dataSet() const { return *m_dataSet; }

  // The current row's value (the edit buffer while editing); null when there is no current row.
  const FieldValue& value() const;
  bool isNull() const { return value().isNull(); }
  QString asString() const { return value().toString(); }
  std::int64_t asInteger() const { return value().toInteger(); }
  Currency asCurrency() const { return value().toCurrency(); }
  double asFloat() const { return value().toCurrency().toDouble(); }
  QDate asDate() const { return value().toDate(); }
  bool asBoolean() const { return value().toBoolean(); }

  // Writes need the dataset in Edit or Insert. The value is converted to the
  // field's type (InvalidValue when it has no such reading), passed to
  // onValidate (FieldRejected when refused), stored, and onChange runs.
  void setValue(const FieldValue& value);
  void setString(const QString& text) { setValue(FieldValue::string(text)); }
  void setInteger(std::int64_t v) { setValue(FieldValue::integer(v)); }
  void setCurrency(Currency v) { setValue(FieldValue::currency(v)); }
  void setFloat(double v) { setValue(FieldValue::currency(Currency::fromDouble(v))); }
  void setDate(QDate v) { setValue(FieldValue::date(v)); }
  void setBoolean(bool v) { setValue(FieldValue::boolean(v)); }
  void clear() { setValue(FieldValue()); }

  // Texts for controls: onGetText when set; otherwise numbers through the
  // display picture, dates as yyyy/MM/dd, strings through the edit mask when
  // edited.
  QString displayText() const;
  QString editText() const;
  // The edit text typed: the mask's literals removed when not saved, then set.
  void setEditText(const QString& text);
  // Why `text` cannot be stored in this field; empty when it can. Strings:
  // too long for their size in the dataset's code page, or a character
  // outside it. Numbers: not a number (InvalidValue), more decimals than the
  // table keeps (TooManyDecimals), wider than its field (NumberTooWide); a
  // number is refused rather than rounded, so what is typed is what is kept.
  QString fitProblem(const QString& text) const;
  // The same as an error naming the field; nullopt when it fits.
  std::optional<DataError> fitError(const QString& text) const;
  bool isNumber() const { return m_def.type == FieldType::Integer || m_def.type == FieldType::Currency; }

  // The nested dataset of a DataSet field.
  ClientDataSet& nestedDataSet() const;

  // Field events.
  std::function<void(DataField&)> onChange;
  std::function<FieldVerdict(const DataField&, const FieldValue& proposed)> onValidate;
  std::function<QString(const DataField&, bool forDisplay)> onGetText;

 private:
  friend class ClientDataSet;
  std::optional<DataError> numberFitError(const QString& text) const;
  ClientDataSet* m_dataSet;
  FieldDef m_def;
  int m_index;
  int m_nestedIndex = -1;  // DataSet fields: position among the dataset's DataSet fields
  std::unique_ptr<ClientDataSet> m_nested;
};

}  // namespace backoffice::data
