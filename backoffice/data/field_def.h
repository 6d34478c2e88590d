// field_def.h: the definition of one field of a client dataset, and of one
// persistent field of a table cursor (the properties the provider carries
// over into the dataset it fills).
// Invariants: in a dataset no definition has the type FromTable; a DataSet
// field lists its nested rows' fields in nestedFields and has no value.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <QString>

#include "backoffice/data/field_value.h"

namespace backoffice::data {

struct FieldDef {
  std::string name;  // as the table spells it (upper case for table fields)
  FieldType type = FieldType::FromTable;
  // Strings: the most bytes the value may take in the table's code page
  // (characters when the dataset has no code page); 0 = the table's width /
  // no limit.
  int size = 0;
  // Numbers: the table field's width (sign, digits and point) and its
  // decimals, which a typed number must fit; 0 and -1: not limited.
  int numberWidth = 0;
  int numberDecimals = -1;
  QString displayLabel;  // empty: the name
  bool required = false;
  bool keyForUpdate = false;  // identifies the stored record when changes are applied
  QString displayPicture;     // e.g. "##,###,##0;-#,###,##0"
  QString editMask;           // e.g. "9999/99/99;0;_"
  bool readOnly = false;
  std::vector<FieldDef> nestedFields;  // DataSet fields only

  QString label() const { return displayLabel.isEmpty() ? QString::fromStdString(name) : displayLabel; }
};

// A labelled string field of at most `size` bytes.
inline FieldDef stringField(std::string_view name, const QString& label, int size) {
  FieldDef def;
  def.name = std::string(name);
  def.type = FieldType::String;
  def.displayLabel = label;
  def.size = size;
  return def;
}

// A labelled currency field (amounts, and counts typed as numbers).
inline FieldDef currencyField(std::string_view name, const QString& label) {
  FieldDef def;
  def.name = std::string(name);
  def.type = FieldType::Currency;
  def.displayLabel = label;
  return def;
}

}  // namespace backoffice::data
