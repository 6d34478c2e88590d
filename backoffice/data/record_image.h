// record_image.h: a read-only view of one row's values together with the
// field definitions that name them, as a change log hands rows to its
// handler.
// Invariants: values() has one entry per field; DataSet fields hold null.
#pragma once

#include <string_view>
#include <vector>

#include "backoffice/data/field_def.h"

namespace backoffice::data {

class RecordImage {
 public:
  RecordImage(const std::vector<FieldDef>& fields, const std::vector<FieldValue>& values)
      : m_fields(&fields), m_values(&values) {}

  const std::vector<FieldDef>& fields() const { return *m_fields; }
  const std::vector<FieldValue>& values() const { return *m_values; }
  // Index of the field (any letter case), or -1.
  int indexOf(std::string_view name) const;
  // The value of the named field; null when there is no such field.
  const FieldValue& value(std::string_view name) const;

 private:
  const std::vector<FieldDef>* m_fields;
  const std::vector<FieldValue>* m_values;
};

}  // namespace backoffice::data
