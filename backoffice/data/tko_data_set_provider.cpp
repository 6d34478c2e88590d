// tko_data_set_provider.cpp: see tko_data_set_provider.h.
#include "backoffice/data/tko_data_set_provider.h"

#include "backoffice/data/client_dataset.h"
#include "backoffice/data/data_error.h"
#include "backoffice/data/table_cursor.h"
#include "backoffice/data/table_values.h"
#include "engine/table.h"

namespace backoffice::data {

// The key fields come from the client row's fields marked key-for-update. When none are marked,
// they are the client fields named by the table's key layout segments, and with neither the call
// throws RecordNotFound.
bool TTkoDataSetProvider::LocateSourceRecord(TableCursor& table, const ClientDataSet& clientData) {
  std::vector<const DataField*> keys;
  for (int i = 0; i < clientData.fieldCount(); ++i)
    if (clientData.field(i).isKeyForUpdate()) keys.push_back(&clientData.field(i));
  if (keys.empty())
    for (const auto& segment : table.keyLayout().segments())
      if (const DataField* f = clientData.findField(segment.fieldName)) keys.push_back(f);
  if (keys.empty()) throw DataError(DataErrorKind::RecordNotFound, table.name() + ": no key fields to locate by");

  std::vector<std::string> fields, values;
  for (const DataField* key : keys) {
    engine::Field& tableField = table.field(key->name());
    fields.push_back(tableField.name());
    // Each key value is encoded as the table stores that field, so both lookups below compare
    // stored forms.
    values.push_back(encodeFieldValue(tableField, key->def(), key->value(), table.codec()));
  }
  // The tag finds the record when the key fields lead its expression.
  const auto& segments = table.keyLayout().segments();
  if (segments.size() >= fields.size()) {
    // This takes the first fields.size() segments in segment order. For example, keys CUST and
    // DATE over segments DATE, CUST, NO give values DATE, CUST, and the index lookup is used only
    // when every one of those segments names a key field.
    std::vector<std::string> ordered;
    for (std::size_t s = 0; s < fields.size(); ++s)
      for (std::size_t k = 0; k < fields.size(); ++k)
        if (fields[k] == segments[s].fieldName) ordered.push_back(values[k]);
    if (ordered.size() == fields.size()) return table.findKey(ordered);
  }
  // This is the fallback when the key fields do not lead the key layout: a search by field names
  // and values.
  return table.locate(fields, values);
}

}  // namespace backoffice::data
