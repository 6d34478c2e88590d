// dataset_provider.h: the provider between a table cursor and a client
// dataset. getRecords() packs the cursor's current record (and, through
// every detail cursor linked to it by a master source, that record's detail
// rows as a nested dataset) into a packet; applyUpdates() writes a dataset's
// change log back into the tables, header and detail rows in one apply.
//
// Apply rules ("where key only"): a modified or deleted row is found by the
// values it was loaded with in its key-for-update fields (the cursor's tag
// fields when none is flagged); a modify writes only the fields that
// changed, so another station's change to other fields is kept. New detail
// rows take their link fields from the master row as saved (a new order's
// number), a master whose link fields change carries its stored detail
// records along (cascade updates), and a deleted master takes its stored
// detail records with it (cascade deletes; one level down). Everything is
// checked, found and locked before the first write, and a failure while
// writing undoes what was written (apply_plan.h): a failed apply leaves the
// tables as they were and the change log untouched. Every write is
// journalled first, so a station killed half-way is undone by the next
// apply of any station (apply_journal.h).
//
// Keys stored once (options().uniqueKey): a new row, or a row whose key
// fields change, is refused with DuplicateKey when a live record already
// holds its key. The check runs under the table's append lock, which the
// apply then keeps until it ends, so two stations saving one key at the
// same moment cannot both store it: the second is refused.
//
// Text values are encoded for the table's code page at this edge
// (table_values.h): a character the code page cannot hold fails the apply
// with an error naming the field, never a '?'.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "backoffice/data/apply_journal.h"
#include "backoffice/data/data_packet.h"
#include "backoffice/data/related_changes.h"

namespace backoffice::data {

class ClientDataSet;
class TableCursor;

enum class UpdateMode {
  WhereKeyOnly,  // find by key only (the edit windows' mode)
  WhereChanged,  // also refuse when a changed field no longer holds the value it was read with
};

struct ProviderOptions {
  bool includeFieldProperties = true;  // labels, pictures and masks of persistent fields reach the dataset
  bool cascadeDeletes = true;
  bool cascadeUpdates = true;
  // Rows per packet, from the current record on; -1 = to the end of the view.
  // One record keeps every move of a long list at one record read.
  int packetRecords = 1;
  UpdateMode updateMode = UpdateMode::WhereKeyOnly;
  // The source's key-for-update fields name at most one live record (see above).
  bool uniqueKey = false;
};

class DataSetProvider {
 public:
  explicit DataSetProvider(TableCursor& source);
  virtual ~DataSetProvider();
  DataSetProvider(const DataSetProvider&) = delete;
  DataSetProvider& operator=(const DataSetProvider&) = delete;

  TableCursor& source() const { return *m_source; }
  ProviderOptions& options() { return m_options; }
  const ProviderOptions& options() const { return m_options; }

  // Writes in other tables that belong to every apply of this provider
  // (related_changes.h): called once the dataset's own changes are planned,
  // before anything is written; what it adds is written, or undone, with them.
  void setRelatedChanges(std::function<void(RelatedChanges&)> handler) { m_relatedChanges = std::move(handler); }

  // Runs first in getRecords() (the edit framework positions the source here).
  void setBeforeGetRecords(std::function<void(DataSetProvider&)> handler) { m_beforeGetRecords = std::move(handler); }

  DataPacket getRecords();
  // Throws DataError when anything is refused; the tables are then unchanged.
  // The source cursor stands on the record it stood on before.
  void applyUpdates(const ClientDataSet& data);
  // The stored record that the next apply's modified or deleted top-level
  // row is (the record the user is on). It must still be live and hold the
  // key the row was loaded with, or the apply fails (RecordNotFound,
  // RecordChanged): a
  // table holding one key twice (older data) gets this record written, never
  // merely the first with the key. 0, the default and the state after every
  // apply, finds the record by its key.
  void setTargetRecord(std::uint32_t recordNumber) { m_targetRecord = recordNumber; }
  std::uint32_t targetRecord() const { return m_targetRecord; }

  // The dataset fields of a cursor's records: its persistent fields (or all
  // of its table's), with their properties, and the key fields flagged.
  std::vector<FieldDef> fieldDefsOf(const TableCursor& cursor) const;

  // What the last apply found of other stations' unfinished applies and
  // undid before it began (apply_journal.h).
  const ApplyJournal::Recovery& lastRecovery() const { return m_lastRecovery; }

  // Fault injection for tests: see ApplyPlan::setWriteFault.
  void setWriteFault(std::function<bool(int writeNumber)> fault) { m_writeFault = std::move(fault); }

 private:
  class Resolver;
  std::vector<FieldDef> packetFieldsOf(const TableCursor& cursor) const;
  PacketRow readRow(TableCursor& cursor, const std::vector<FieldDef>& fields) const;

  TableCursor* m_source;
  ProviderOptions m_options;
  std::function<void(DataSetProvider&)> m_beforeGetRecords;
  std::function<void(RelatedChanges&)> m_relatedChanges;
  std::function<bool(int)> m_writeFault;
  std::uint32_t m_targetRecord = 0;
  ApplyJournal::Recovery m_lastRecovery;
};

}  // namespace backoffice::data
