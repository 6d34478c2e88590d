// client_dataset.h: a client dataset of the back office: an in-memory record
// buffer of typed fields with a change log, nested datasets for detail rows,
// aggregates and the dataset and field events. The edit windows edit one
// only; a provider fills it from the tables and applies its changes back.
//
// States (checkInvariants() asserts them in debug builds):
//
//   Inactive --open()/createDataSet()/loadPacket()--> Browse
//   Browse --edit()--------------> Edit   --post()/cancel()--> Browse
//   Browse --append()/insert()---> Insert --post()/cancel()--> Browse
//   any    --close()-------------> Inactive
//
// Moving in Edit or Insert first posts a modified record and cancels an
// unmodified one (post failures stop the move). edit() of an empty dataset
// appends, as the original components did.
//
// Change log: see change_log.h; changeCount() counts this level's entries
// (for a nested dataset: those of the master's current row).
//
// Nested datasets: a DataSet field's nestedDataSet() shows the rows held by
// the master's current row (the new row's while the master inserts) and
// follows the master whenever it moves. Changes of nested rows are logged in
// the nested level only: the master row does not count as modified.
//
// Errors: every failure throws DataError; a before-handler stops an
// operation by throwing.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "backoffice/data/aggregate.h"
#include "backoffice/data/change_log.h"
#include "backoffice/data/data_field.h"
#include "backoffice/data/data_packet.h"

namespace backoffice::data {

class DataSetProvider;
class RowStore;

enum class DataSetState { Inactive, Browse, Edit, Insert };

struct DataSetEvents {
  using Handler = std::function<void(ClientDataSet&)>;
  Handler afterOpen;
  Handler beforeInsert, onNewRecord, afterInsert;  // values set by onNewRecord do not count as modification
  Handler beforeEdit, afterEdit;
  Handler beforePost, afterPost;
  Handler beforeCancel, afterCancel;
  Handler beforeDelete, afterDelete;
  Handler beforeScroll, afterScroll;
  Handler beforeApplyUpdates, afterApplyUpdates;
};

struct DataSetLocateOptions {
  bool caseInsensitive = false;
  bool partialKey = false;
};

class ClientDataSet {
 public:
  explicit ClientDataSet(std::string name = {});
  ~ClientDataSet();
  ClientDataSet(const ClientDataSet&) = delete;
  ClientDataSet& operator=(const ClientDataSet&) = delete;

  const std::string& name() const { return m_name; }

  // --- structure and opening
  // Declares the fields (the persistent fields) before the first open; a
  // later packet must carry every declared field.
  void defineFields(std::vector<FieldDef> fields);
  // Opens empty with `fields` (or the declared fields when none are given).
  void createDataSet(std::vector<FieldDef> fields = {});
  void setProvider(DataSetProvider* provider) { m_provider = provider; }
  DataSetProvider* provider() const { return m_provider; }
  // Opens with the provider's packet. Nested datasets open with their master.
  void open();
  void loadPacket(const DataPacket& packet);
  void close();
  bool isActive() const { return m_state != DataSetState::Inactive; }
  DataSetState state() const { return m_state; }
  // Code page string values must fit (the table's); 0 = characters only.
  int codePage() const { return m_codePage; }
  void setCodePage(int codePage) { m_codePage = codePage; }

  // --- fields
  int fieldCount() const { return static_cast<int>(m_fields.size()); }
  DataField& field(int index) const;
  DataField& fieldByName(std::string_view name) const;  // FieldNotFound when absent
  DataField* findField(std::string_view name) const;
  std::vector<FieldDef> fieldDefs() const;

  // --- navigation
  void first();
  void last();
  bool next();
  bool prior();
  bool eof() const { return m_eof; }
  bool bof() const { return m_bof; }
  bool isEmpty() const;
  int recordCount() const;  // posted rows
  int recNo() const;        // 1-based; 0 when empty (the insert position while inserting)
  void moveToRecNo(int recNo);
  bool locate(const std::vector<std::string>& fields, const std::vector<FieldValue>& values,
              DataSetLocateOptions options = {});

  // --- reading a row without moving (grids paint every row; a save sums
  // them). Rows as a grid shows them: the posted rows with the row being
  // inserted at its place, the row being edited as typed.
  int displayRowCount() const;
  int currentDisplayRow() const;  // -1 without a current row
  // While one lives, the fields read row `row` (no event runs, nothing is
  // posted, writes are refused as ever outside the edited row); nests.
  class ReadRow {
   public:
    ReadRow(const ClientDataSet& dataSet, int row);
    ~ReadRow();
    ReadRow(const ReadRow&) = delete;
    ReadRow& operator=(const ReadRow&) = delete;

   private:
    const ClientDataSet& m_dataSet;
    int m_saved;
  };

  // --- edits
  void append();
  void insert();  // before the current row
  void edit();
  void post();
  void cancel();
  void deleteRecord();
  // Posts a modified record, cancels an unmodified one; nested datasets first.
  void checkBrowseMode();
  bool isModified() const { return m_modified; }

  // --- change log
  int changeCount() const;
  // Changes here and in every nested level below, over all rows.
  int totalChangeCount() const;
  const ChangeLog& changeLog() const;
  // Every pending change undone (nested rows too); an edit in progress is cancelled.
  void cancelUpdates();
  // The current row back as loaded (an inserted row disappears).
  void revertRecord();
  // The current rows become the loaded state; the log is emptied.
  void mergeChangeLog();
  // Replays the pending changes, nested ones included, in apply order: for
  // each changed row in log order its own change and then its nested
  // changes, except that a deleted row's nested changes come first; then the
  // nested changes of rows that did not change themselves.
  void replayChanges(ChangeLog::Handler& handler) const;
  // Applies the pending changes through the provider: pending edits are
  // posted, beforeApplyUpdates runs, the provider writes (all or nothing),
  // the log is merged, afterApplyUpdates runs. A failure throws and leaves
  // the log as it was.
  void applyUpdates();

  // --- nesting
  ClientDataSet* masterDataSet() const { return m_master; }
  DataField* dataSetField() const { return m_masterField; }
  // The nested dataset of the DataSet field `name`.
  ClientDataSet& nestedDataSet(std::string_view name) const;

  // --- aggregates
  Aggregate& addAggregate(std::string name, AggregateKind kind, std::string fieldName);
  const Aggregate* aggregate(std::string_view name) const;

  DataSetEvents& events() { return m_events; }

  void checkInvariants() const;

 private:
  friend class DataField;
  friend class Aggregate;

  struct Mapping;
  void requireActive() const;
  void requireEditing(const DataField& field) const;
  void rebuildFields(const std::vector<FieldDef>& defs);
  Mapping mappingFor(const std::vector<FieldDef>& packetFields) const;
  void attachStore(std::shared_ptr<RowStore> store, bool detached);
  void attachNested();
  void afterMove();
  void startInsert(int position);
  const FieldValue& currentValue(int index) const;
  void checkRow() const;
  static void replayStore(const RowStore& store, const ClientDataSet& shape, ChangeLog::Handler& handler,
                          const ChangeContext& where);

  std::string m_name;
  std::vector<std::unique_ptr<DataField>> m_fields;
  std::vector<int> m_nestedFieldIndexes;  // field index of each DataSet field
  std::shared_ptr<RowStore> m_store;
  DataSetState m_state = DataSetState::Inactive;
  int m_current = -1;  // row index; while inserting, the insert position
  bool m_eof = true;
  bool m_bof = true;
  bool m_modified = false;
  std::vector<FieldValue> m_buffer;                       // Edit/Insert: the row being edited
  std::vector<std::shared_ptr<RowStore>> m_bufferNested;  // Insert: the new row's nested stores
  bool m_detached = false;                                // nested, and the master has no current row
  mutable int m_readRow = -1;                             // display row read by a ReadRow; -1 the current one
  int m_codePage = 0;

  ClientDataSet* m_master = nullptr;
  DataField* m_masterField = nullptr;
  DataSetProvider* m_provider = nullptr;
  std::vector<std::unique_ptr<Aggregate>> m_aggregates;
  DataSetEvents m_events;
};

}  // namespace backoffice::data
