// tko_data_set_provider.h: TTkoDataSetProvider, the edit windows' provider
// (proMaster): a DataSetProvider with one more operation, used right after
// a new record has been applied to find the stored record again.
#pragma once

#include "backoffice/data/dataset_provider.h"

namespace backoffice::data {

class TTkoDataSetProvider : public DataSetProvider {
 public:
  using DataSetProvider::DataSetProvider;

  // Positions `table` (the provider's source) on the record whose
  // key-for-update fields hold the values of `clientData`'s current row: the
  // same key match applyUpdates() uses. False, and the cursor unmoved, when
  // no such record is in its view.
  bool LocateSourceRecord(TableCursor& table, const ClientDataSet& clientData);
};

}  // namespace backoffice::data
