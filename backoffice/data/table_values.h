// table_values.h: the one edge where table field bytes become client dataset
// values and back. Text fields hold code-page bytes (Big5 or GBK) in the
// tables and QString in the datasets; numbers are blank-padded decimal text
// (N, F), dates CCYYMMDD (D, or C fields declared as dates), logicals T/F.
// Invariants: encodeFieldValue() yields exactly the field's width in bytes or
// throws a DataError naming the field; nothing is ever cut, rounded beyond
// the field's decimals, or replaced by '?'.
#pragma once

#include <string>

#include "backoffice/data/field_def.h"
#include "backoffice/data/text_codec.h"

namespace engine {
class Field;
}

namespace backoffice::data {

// The dataset type a table field takes when no persistent field says otherwise:
// C/M text, N/F/B/Y currency, I integer, D date, L boolean.
FieldType defaultFieldType(const engine::Field& field);

// The value of `field` in the record buffer as a value of `type`. Blank
// numbers, dates and logicals are null; a date that is not valid is null when
// `invalidDatesAsNull`, otherwise read as its text.
FieldValue readFieldValue(const engine::Field& field, FieldType type, const TextCodec& codec, bool invalidDatesAsNull);

// The bytes `value` takes in `field` (exactly its width). `def` names the
// field in errors (display label and name).
std::string encodeFieldValue(const engine::Field& field, const FieldDef& def, const FieldValue& value,
                             const TextCodec& codec);

}  // namespace backoffice::data
