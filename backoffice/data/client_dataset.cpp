// client_dataset.cpp: see client_dataset.h.
#include "backoffice/data/client_dataset.h"

#include <strings.h>

#include <algorithm>
#include <cassert>
#include <functional>

#include "backoffice/data/data_error.h"
#include "backoffice/data/dataset_provider.h"
#include "backoffice/data/row_store.h"

namespace backoffice::data {

namespace {

// Compares ASCII case-insensitively. The size check comes first because strncasecmp only looks at
// a.size() bytes, so "Qty" against "QtyX" would otherwise match.
bool equalsNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && ::strncasecmp(a.data(), b.data(), a.size()) == 0;
}

// Strips trailing blanks only, so a stored fixed-width "AB  " compares equal to "AB", while
// leading blanks still count.
QString trimmedRight(QString s) {
  while (!s.isEmpty() && s.back() == QLatin1Char(' ')) s.chop(1);
  return s;
}

}  // namespace

// How the values of a packet's rows land in this dataset's fields.
struct ClientDataSet::Mapping {
  // The entries follow this dataset's field order, not the packet's. A value of -1 means the field
  // is taken from the nested rows and not from values.
  std::vector<int> valueIndex;         // per field: index in the packet's fields (-1 for DataSet fields)
  // This is the position among the packet's DataSet fields, which is how PacketRow::nested is
  // indexed. It is not the packet field index.
  std::vector<int> nestedPacketIndex;  // per DataSet field: its index among the packet's DataSet fields
  std::vector<Mapping> nested;         // per DataSet field
};

ClientDataSet::ClientDataSet(std::string name) : m_name(std::move(name)) {}

ClientDataSet::~ClientDataSet() = default;

// ---------------------------------------------------------------- structure

void ClientDataSet::requireActive() const {
  if (m_state == DataSetState::Inactive) throw DataError(DataErrorKind::NotOpen, m_name + ": the dataset is not open");
}

void ClientDataSet::requireEditing(const DataField& field) const {
  requireActive();
  if (m_state != DataSetState::Edit && m_state != DataSetState::Insert)
    throw DataError(DataErrorKind::WrongState, m_name + ": not in edit or insert mode", field.name());
  // While a ReadRow points at a row other than the current one, writes are refused. They would
  // otherwise land in the buffer while a different row is shown.
  if (m_readRow >= 0 && m_readRow != m_current)
    throw DataError(DataErrorKind::WrongState, m_name + ": a field is written while another row is read", field.name());
}

// Recurses for DataSet fields. Each one gets its own ClientDataSet linked back to this dataset and
// field. m_nestedIndex is its position among the DataSet fields only: with fields Id,
// Lines(DataSet), Notes(DataSet), Notes has index 2 and nested index 1.
void ClientDataSet::rebuildFields(const std::vector<FieldDef>& defs) {
  m_fields.clear();
  m_nestedFieldIndexes.clear();
  for (const FieldDef& def : defs) {
    // FromTable fields carry no type of their own, so they cannot become dataset fields.
    if (def.type == FieldType::FromTable)
      throw DataError(DataErrorKind::InvalidValue, m_name + ": field " + def.name + " has no type", def.name);
    auto field = std::make_unique<DataField>(*this, def, static_cast<int>(m_fields.size()));
    if (def.type == FieldType::DataSet) {
      field->m_nestedIndex = static_cast<int>(m_nestedFieldIndexes.size());
      m_nestedFieldIndexes.push_back(field->index());
      field->m_nested = std::make_unique<ClientDataSet>(def.name);
      field->m_nested->m_master = this;
      field->m_nested->m_masterField = field.get();
      field->m_nested->rebuildFields(def.nestedFields);
    }
    m_fields.push_back(std::move(field));
  }
}

void ClientDataSet::defineFields(std::vector<FieldDef> fields) {
  if (isActive())
    throw DataError(DataErrorKind::WrongState, m_name + ": fields are defined while the dataset is closed");
  rebuildFields(fields);
}

// Rebuilds the definitions recursively from the nested datasets, so nestedFields reflects the
// current nested structure.
std::vector<FieldDef> ClientDataSet::fieldDefs() const {
  std::vector<FieldDef> defs;
  for (const auto& f : m_fields) {
    FieldDef d = f->def();
    if (f->m_nested) d.nestedFields = f->m_nested->fieldDefs();
    defs.push_back(std::move(d));
  }
  return defs;
}

DataField& ClientDataSet::field(int index) const {
  if (index < 0 || index >= fieldCount())
    throw DataError(DataErrorKind::FieldNotFound, m_name + ": no field number " + std::to_string(index));
  return *m_fields[static_cast<std::size_t>(index)];
}

// Returns the first field whose name matches in ASCII case-insensitive form, or null. fieldByName
// is the throwing form.
DataField* ClientDataSet::findField(std::string_view name) const {
  for (const auto& f : m_fields)
    if (equalsNoCase(f->name(), name)) return f.get();
  return nullptr;
}

DataField& ClientDataSet::fieldByName(std::string_view name) const {
  DataField* f = findField(name);
  if (f == nullptr)
    throw DataError(DataErrorKind::FieldNotFound, m_name + ": field '" + std::string(name) + "' not found",
                    std::string(name));
  return *f;
}

ClientDataSet& ClientDataSet::nestedDataSet(std::string_view name) const { return fieldByName(name).nestedDataSet(); }

// Matches fields by name, case-insensitively. Every field of this dataset must exist in the
// packet, while extra packet fields are ignored. DataSet fields recurse with the nested
// definitions of the matched packet field.
ClientDataSet::Mapping ClientDataSet::mappingFor(const std::vector<FieldDef>& packetFields) const {
  Mapping m;
  std::vector<int> packetNested;  // packet field index of each packet DataSet field
  for (std::size_t i = 0; i < packetFields.size(); ++i)
    if (packetFields[i].type == FieldType::DataSet) packetNested.push_back(static_cast<int>(i));
  for (const auto& f : m_fields) {
    int found = -1;
    // There is no break, so when the packet has two fields with the same name, the later index
    // wins.
    for (std::size_t i = 0; i < packetFields.size(); ++i)
      if (equalsNoCase(packetFields[i].name, f->name())) found = static_cast<int>(i);
    if (found < 0)
      throw DataError(DataErrorKind::FieldNotFound, m_name + ": field '" + f->name() + "' not found in the data",
                      f->name());
    if (f->type() == FieldType::DataSet) {
      if (packetFields[static_cast<std::size_t>(found)].type != FieldType::DataSet)
        throw DataError(DataErrorKind::InvalidValue, m_name + ": field '" + f->name() + "' holds no nested rows",
                        f->name());
      m.valueIndex.push_back(-1);
      int position = 0;
      while (packetNested[static_cast<std::size_t>(position)] != found) ++position;
      m.nestedPacketIndex.push_back(position);
      m.nested.push_back(f->m_nested->mappingFor(packetFields[static_cast<std::size_t>(found)].nestedFields));
    } else {
      m.valueIndex.push_back(found);
    }
  }
  return m;
}

void ClientDataSet::loadPacket(const DataPacket& packet) {
  if (m_master != nullptr)
    throw DataError(DataErrorKind::WrongState, m_name + ": a nested dataset opens with its master");
  // Fields come from the packet only when none were defined, so defineFields or createDataSet
  // shapes win and the packet must supply them.
  if (m_fields.empty()) rebuildFields(packet.fields);
  const Mapping mapping = mappingFor(packet.fields);
  // Reloading an open dataset drops any pending edit or insert without cancel events.
  if (isActive()) {
    m_state = DataSetState::Browse;
    m_buffer.clear();
    m_bufferNested.clear();
  }

  // Builds the stores recursively, and each store numbers its own row ids from nextId. A value
  // missing from a short packet row becomes null, and missing nested rows give an empty store.
  std::function<std::shared_ptr<RowStore>(const std::vector<PacketRow>&, const Mapping&)> build =
      [&](const std::vector<PacketRow>& rows, const Mapping& m) {
        auto store = std::make_shared<RowStore>();
        for (const PacketRow& pr : rows) {
          Row row;
          row.id = store->nextId++;
          for (int vi : m.valueIndex) {
            const bool present = vi >= 0 && static_cast<std::size_t>(vi) < pr.values.size();
            row.values.push_back(present ? pr.values[static_cast<std::size_t>(vi)] : FieldValue());
          }
          for (std::size_t k = 0; k < m.nested.size(); ++k) {
            const auto pk = static_cast<std::size_t>(m.nestedPacketIndex[k]);
            static const std::vector<PacketRow> kNone;
            row.nested.push_back(build(pk < pr.nested.size() ? pr.nested[pk] : kNone, m.nested[k]));
          }
          store->rows.push_back(std::move(row));
        }
        // Called before the store is returned, so the loaded rows start without change log
        // entries. checkInvariants requires every row without an Insert entry to have a base row.
        store->merge();
        return store;
      };
  m_store = build(packet.rows, mapping);
  m_codePage = packet.codePage;
  m_state = DataSetState::Browse;
  m_modified = false;
  // The cursor goes to the first row, or to -1 on an empty packet. bof is set in both cases, and
  // eof is set only when there are no rows.
  m_current = m_store->rows.empty() ? -1 : 0;
  m_bof = true;
  m_eof = m_store->rows.empty();
  attachNested();
  checkInvariants();
  if (m_events.afterOpen) m_events.afterOpen(*this);
  if (m_events.afterScroll) m_events.afterScroll(*this);
}

// Reuses loadPacket with an empty packet shaped by the current field definitions, so the dataset
// opens with no rows and the same events fire.
void ClientDataSet::createDataSet(std::vector<FieldDef> fields) {
  if (m_master != nullptr)
    throw DataError(DataErrorKind::WrongState, m_name + ": a nested dataset opens with its master");
  if (!fields.empty()) rebuildFields(fields);
  DataPacket empty;
  empty.fields = fieldDefs();
  empty.codePage = m_codePage;
  loadPacket(empty);
}

void ClientDataSet::open() {
  if (isActive()) return;
  if (m_master != nullptr)
    throw DataError(DataErrorKind::WrongState, m_name + ": a nested dataset opens with its master");
  if (m_provider == nullptr) throw DataError(DataErrorKind::NotOpen, m_name + ": missing data provider");
  loadPacket(m_provider->getRecords());
}

// Closes nested datasets recursively, after this one's store is dropped.
void ClientDataSet::close() {
  if (!isActive()) return;
  m_state = DataSetState::Inactive;
  m_buffer.clear();
  m_bufferNested.clear();
  m_store.reset();
  m_current = -1;
  m_eof = m_bof = true;
  m_modified = false;
  for (int index : m_nestedFieldIndexes) m_fields[static_cast<std::size_t>(index)]->m_nested->close();
}

// Used only for nested datasets, whose state follows the master's. A detached store is a throwaway
// empty one with no master row behind it, and startInsert refuses to add to it.
void ClientDataSet::attachStore(std::shared_ptr<RowStore> store, bool detached) {
  m_store = std::move(store);
  m_detached = detached;
  m_state = m_master->isActive() ? DataSetState::Browse : DataSetState::Inactive;
  m_buffer.clear();
  m_bufferNested.clear();
  m_modified = false;
  m_codePage = m_master->m_codePage;
  m_current = m_store->rows.empty() ? -1 : 0;
  m_bof = true;
  m_eof = m_store->rows.empty();
  attachNested();
  if (isActive() && m_events.afterScroll) m_events.afterScroll(*this);
}

// Picks each child's rows by case. While inserting, the child gets the new row's nested stores
// from m_bufferNested. On a stored row it gets that row's stores, so child edits land directly in
// the master row. Otherwise it gets a fresh empty store marked detached.
void ClientDataSet::attachNested() {
  for (std::size_t k = 0; k < m_nestedFieldIndexes.size(); ++k) {
    ClientDataSet& child = *m_fields[static_cast<std::size_t>(m_nestedFieldIndexes[k])]->m_nested;
    if (!isActive()) {
      child.close();
      continue;
    }
    std::shared_ptr<RowStore> store;
    bool detached = false;
    if (m_state == DataSetState::Insert) {
      store = m_bufferNested[k];
    } else if (m_current >= 0 && static_cast<std::size_t>(m_current) < m_store->rows.size()) {
      store = m_store->rows[static_cast<std::size_t>(m_current)].nested[k];
    } else {
      store = std::make_shared<RowStore>();
      detached = true;
    }
    child.attachStore(std::move(store), detached);
  }
}

// Every cursor move ends here, so nested datasets follow the new current row before afterScroll
// fires.
void ClientDataSet::afterMove() {
  attachNested();
  checkInvariants();
  if (m_events.afterScroll) m_events.afterScroll(*this);
}

// Counts the row being inserted as a display row: three stored rows during an insert give 4.
int ClientDataSet::displayRowCount() const {
  if (!isActive()) return 0;
  return static_cast<int>(m_store->rows.size()) + (m_state == DataSetState::Insert ? 1 : 0);
}

int ClientDataSet::currentDisplayRow() const {
  if (!isActive() || isEmpty()) return -1;
  return m_current;
}

// Sets the row to read and restores the previous one on destruction, so ReadRow scopes can nest.
ClientDataSet::ReadRow::ReadRow(const ClientDataSet& dataSet, int row) : m_dataSet(dataSet), m_saved(dataSet.m_readRow) {
  m_dataSet.m_readRow = row;
}

ClientDataSet::ReadRow::~ReadRow() { m_dataSet.m_readRow = m_saved; }

const FieldValue& ClientDataSet::currentValue(int index) const {
  static const FieldValue kNull;
  const auto i = static_cast<std::size_t>(index);
  // Display rows include the pending insert. Take stored rows A, B, C with an insert at m_current
  // 1: display row 1 is the buffer, display row 2 maps to stored row 1 (B), and display row 3 maps
  // to C.
  if (m_readRow >= 0 && m_state != DataSetState::Inactive) {
    // The display row: the edited row shows its buffer; while inserting,
    // the rows after the insert position sit one further down.
    int row = m_readRow;
    if (m_state != DataSetState::Browse && row == m_current) return m_buffer[i];
    if (m_state == DataSetState::Insert && row > m_current) --row;
    if (row < 0 || static_cast<std::size_t>(row) >= m_store->rows.size()) return kNull;
    return m_store->rows[static_cast<std::size_t>(row)].values[i];
  }
  // Without a ReadRow, an edit or insert shows the buffer, and browsing shows the stored current
  // row. Null is returned when closed or when there is no current row.
  if (m_state == DataSetState::Edit || m_state == DataSetState::Insert) return m_buffer[i];
  if (m_state == DataSetState::Inactive || m_current < 0 || static_cast<std::size_t>(m_current) >= m_store->rows.size())
    return kNull;
  return m_store->rows[static_cast<std::size_t>(m_current)].values[i];
}

// ---------------------------------------------------------------- navigation

bool ClientDataSet::isEmpty() const {
  // A dataset counts as empty when it is closed, or when it has no stored rows and no pending
  // insert.
  return !isActive() || (m_store->rows.empty() && m_state != DataSetState::Insert);
}

int ClientDataSet::recordCount() const { return isActive() ? static_cast<int>(m_store->rows.size()) : 0; }

// Gives a 1-based number, where 0 means no row. During an insert it is the insert position plus
// one, even when the store is empty.
int ClientDataSet::recNo() const {
  if (!isActive()) return 0;
  if (m_state == DataSetState::Insert) return m_current + 1;
  return m_current < 0 ? 0 : m_current + 1;
}

// checkBrowseMode posts or cancels a pending edit before the move, so moving can throw from post's
// checks.
void ClientDataSet::first() {
  requireActive();
  checkBrowseMode();
  if (m_events.beforeScroll) m_events.beforeScroll(*this);
  m_current = m_store->rows.empty() ? -1 : 0;
  m_bof = true;
  m_eof = m_store->rows.empty();
  afterMove();
}

void ClientDataSet::last() {
  requireActive();
  checkBrowseMode();
  if (m_events.beforeScroll) m_events.beforeScroll(*this);
  // On an empty store this leaves m_current at -1.
  m_current = static_cast<int>(m_store->rows.size()) - 1;
  m_eof = true;
  m_bof = m_store->rows.empty();
  afterMove();
}

bool ClientDataSet::next() {
  requireActive();
  checkBrowseMode();
  // At the last row this only sets eof: no scroll events fire and nested datasets are not
  // re-attached.
  if (m_current + 1 >= static_cast<int>(m_store->rows.size())) {
    m_eof = true;
    return false;
  }
  if (m_events.beforeScroll) m_events.beforeScroll(*this);
  ++m_current;
  m_eof = m_bof = false;
  afterMove();
  return true;
}

bool ClientDataSet::prior() {
  requireActive();
  checkBrowseMode();
  // At the first row, or with no rows, only bof is set and false is returned.
  if (m_current <= 0) {
    m_bof = true;
    return false;
  }
  if (m_events.beforeScroll) m_events.beforeScroll(*this);
  --m_current;
  m_eof = m_bof = false;
  afterMove();
  return true;
}

void ClientDataSet::moveToRecNo(int recNo) {
  requireActive();
  checkBrowseMode();
  const int count = static_cast<int>(m_store->rows.size());
  if (count == 0) return;
  // Clamps into range: with 4 rows, recNo 0 goes to row 0 and recNo 10 goes to row 3. An empty
  // store returns before any event.
  const int target = std::clamp(recNo, 1, count) - 1;
  if (m_events.beforeScroll) m_events.beforeScroll(*this);
  m_current = target;
  m_eof = m_bof = false;
  afterMove();
}

// Returns the first matching row in store order. When nothing matches, the cursor stays put and no
// events fire.
bool ClientDataSet::locate(const std::vector<std::string>& fields, const std::vector<FieldValue>& values,
                           DataSetLocateOptions options) {
  requireActive();
  checkBrowseMode();
  if (fields.size() != values.size() || fields.empty())
    throw DataError(DataErrorKind::InvalidValue, m_name + ": locate needs one value for each field");
  std::vector<const DataField*> targets;
  for (const auto& f : fields) targets.push_back(&fieldByName(f));
  auto matches = [&](const Row& row) {
    for (std::size_t i = 0; i < targets.size(); ++i) {
      const FieldValue& have = row.values[static_cast<std::size_t>(targets[i]->index())];
      if (targets[i]->type() == FieldType::String) {
        QString h = trimmedRight(have.toString());
        QString w = trimmedRight(values[i].toString());
        // With partialKey, the stored text is cut to the wanted length, so "ABCD" matches "AB" but
        // "A" does not.
        if (options.partialKey) h = h.left(w.size());
        if (h.compare(w, options.caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive) != 0) return false;
      } else {
        // Non-string values are converted to the field's type first. A value that cannot be
        // converted never matches.
        auto wanted = values[i].convertedTo(targets[i]->type());
        if (!wanted || !(*wanted == have)) return false;
      }
    }
    return true;
  };
  for (std::size_t r = 0; r < m_store->rows.size(); ++r) {
    if (!matches(m_store->rows[r])) continue;
    if (m_events.beforeScroll) m_events.beforeScroll(*this);
    m_current = static_cast<int>(r);
    m_eof = m_bof = false;
    afterMove();
    return true;
  }
  return false;
}

// ---------------------------------------------------------------- edits

void ClientDataSet::checkBrowseMode() {
  if (!isActive()) return;
  for (int index : m_nestedFieldIndexes) m_fields[static_cast<std::size_t>(index)]->m_nested->checkBrowseMode();
  if (m_state == DataSetState::Edit || m_state == DataSetState::Insert) {
    if (m_modified)
      post();
    else
      cancel();
  }
}

void ClientDataSet::append() {
  requireActive();
  checkBrowseMode();
  // The insert position equals the row count, one past the last row, which Insert state allows.
  startInsert(static_cast<int>(m_store->rows.size()));
}

void ClientDataSet::insert() {
  requireActive();
  checkBrowseMode();
  // Inserts before the current row, or at 0 when the store is empty.
  startInsert(std::max(m_current, 0));
}

void ClientDataSet::startInsert(int position) {
  // A detached nested dataset has no master row for its rows to belong to.
  if (m_detached) throw DataError(DataErrorKind::WrongState, m_name + ": the master dataset has no current record");
  if (m_events.beforeInsert) m_events.beforeInsert(*this);
  if (m_events.beforeScroll) m_events.beforeScroll(*this);
  m_current = position;
  // The new row starts with null values and one empty nested store per DataSet field. Those stores
  // become the row's nested rows when it is posted.
  m_buffer.assign(m_fields.size(), FieldValue());
  m_bufferNested.clear();
  for (std::size_t k = 0; k < m_nestedFieldIndexes.size(); ++k) m_bufferNested.push_back(std::make_shared<RowStore>());
  m_state = DataSetState::Insert;
  m_eof = m_bof = false;
  attachNested();
  checkInvariants();
  if (m_events.onNewRecord) m_events.onNewRecord(*this);
  // This is reset after onNewRecord, so defaults set there do not count as changes. An untouched
  // new row is then cancelled rather than posted by checkBrowseMode.
  m_modified = false;
  if (m_events.afterInsert) m_events.afterInsert(*this);
  if (m_events.afterScroll) m_events.afterScroll(*this);
}

void ClientDataSet::edit() {
  requireActive();
  if (m_state == DataSetState::Edit || m_state == DataSetState::Insert) return;
  // With no current row, editing becomes an append.
  if (m_current < 0) {
    append();
    return;
  }
  if (m_events.beforeEdit) m_events.beforeEdit(*this);
  m_buffer = m_store->rows[static_cast<std::size_t>(m_current)].values;
  m_state = DataSetState::Edit;
  m_modified = false;
  checkInvariants();
  if (m_events.afterEdit) m_events.afterEdit(*this);
}

// Checks the buffer before a post. A required field fails on null and, for strings, on empty text.
void ClientDataSet::checkRow() const {
  for (const auto& f : m_fields) {
    if (f->type() == FieldType::DataSet) continue;
    const FieldValue& v = m_buffer[static_cast<std::size_t>(f->index())];
    if (f->isRequired() && (v.isNull() || (f->type() == FieldType::String && v.toString().isEmpty())))
      throw DataError(DataErrorKind::FieldRequired, "Field '" + f->displayLabel().toStdString() + "' must have a value",
                      f->name());
    // A value read from the table that is wider than the dataset's field (a
    // field narrower than the table's) stays as it is while nobody changes it:
    // only new or changed texts must fit.
    const bool unchanged = m_state == DataSetState::Edit && m_current >= 0 &&
                           v == m_store->rows[static_cast<std::size_t>(m_current)].values[static_cast<std::size_t>(f->index())];
    // The width check runs only on new or changed text.
    if (f->type() == FieldType::String && !v.isNull() && !unchanged) {
      if (std::optional<DataError> problem = f->fitError(v.toString())) throw *problem;
    }
  }
}

void ClientDataSet::post() {
  requireActive();
  if (m_state == DataSetState::Browse) return;
  // Nested datasets post or cancel first, so their changes are in this row's nested stores before
  // it is stored.
  for (int index : m_nestedFieldIndexes) m_fields[static_cast<std::size_t>(index)]->m_nested->checkBrowseMode();
  if (m_events.beforePost) m_events.beforePost(*this);
  checkRow();
  if (m_state == DataSetState::Insert) {
    Row row;
    row.id = m_store->nextId++;
    row.values = m_buffer;
    row.nested = m_bufferNested;
    // The insert is logged with the new row's id, and the row is then placed at the insert
    // position, which becomes the current row.
    m_store->log.recordInsert(row.id, row.values);
    m_store->rows.insert(m_store->rows.begin() + m_current, std::move(row));
  } else {
    Row& row = m_store->rows[static_cast<std::size_t>(m_current)];
    const Row* loaded = m_store->baseRow(row.id);
    // Passes the row as loaded when a base row exists, and the current values otherwise.
    // recordModify ignores this argument when the row already has an entry.
    m_store->log.recordModify(row.id, loaded != nullptr ? loaded->values : row.values, m_buffer);
    row.values = m_buffer;
  }
  m_state = DataSetState::Browse;
  m_buffer.clear();
  m_bufferNested.clear();
  m_modified = false;
  // Marks an editing master as modified, so its checkBrowseMode posts rather than cancels and
  // nested changes are not lost silently.
  if (m_master != nullptr && (m_master->m_state == DataSetState::Edit || m_master->m_state == DataSetState::Insert))
    m_master->m_modified = true;
  checkInvariants();
  if (m_events.afterPost) m_events.afterPost(*this);
}

void ClientDataSet::cancel() {
  requireActive();
  if (m_state == DataSetState::Browse) return;
  // Cancels nested datasets first, so their pending edits are dropped too. Nested rows already
  // posted stay in their stores.
  for (int index : m_nestedFieldIndexes) m_fields[static_cast<std::size_t>(index)]->m_nested->cancel();
  if (m_events.beforeCancel) m_events.beforeCancel(*this);
  const bool wasInsert = m_state == DataSetState::Insert;
  m_state = DataSetState::Browse;
  m_buffer.clear();
  m_modified = false;
  if (wasInsert) {
    m_bufferNested.clear();
    const int count = static_cast<int>(m_store->rows.size());
    // An insert at the end leaves m_current at the row count. With 3 rows it goes back to 2, and
    // an empty store gives -1.
    if (m_current >= count) m_current = count - 1;
    m_eof = count == 0;
    m_bof = count == 0 || m_current == 0;
    attachNested();
  }
  checkInvariants();
  if (m_events.afterCancel) m_events.afterCancel(*this);
  if (wasInsert && m_events.afterScroll) m_events.afterScroll(*this);
}

void ClientDataSet::deleteRecord() {
  requireActive();
  // Deleting a row that was never posted just cancels it.
  if (m_state == DataSetState::Insert) {
    cancel();
    return;
  }
  // Pending edits are discarded rather than posted before the delete.
  if (m_state == DataSetState::Edit) cancel();
  if (m_current < 0) throw DataError(DataErrorKind::NoCurrentRecord, m_name + ": no record to delete");
  if (m_events.beforeDelete) m_events.beforeDelete(*this);
  for (int index : m_nestedFieldIndexes) m_fields[static_cast<std::size_t>(index)]->m_nested->checkBrowseMode();
  Row& row = m_store->rows[static_cast<std::size_t>(m_current)];
  const Row* loaded = m_store->baseRow(row.id);
  // Logs the values as loaded, not as edited, and keeps the row's nested stores, so replay can
  // report the nested rows removed with it.
  m_store->log.recordDelete(row.id, loaded != nullptr ? loaded->values : row.values, row.nested);
  m_store->rows.erase(m_store->rows.begin() + m_current);
  const int count = static_cast<int>(m_store->rows.size());
  // The cursor stays at the same index, which is now the following row, or moves to the new last
  // row.
  if (m_current >= count) m_current = count - 1;
  m_eof = count == 0;
  m_bof = count == 0 || m_current == 0;
  if (m_master != nullptr && (m_master->m_state == DataSetState::Edit || m_master->m_state == DataSetState::Insert))
    m_master->m_modified = true;
  attachNested();
  checkInvariants();
  if (m_events.afterDelete) m_events.afterDelete(*this);
  if (m_events.afterScroll) m_events.afterScroll(*this);
}

// ---------------------------------------------------------------- change log

int ClientDataSet::changeCount() const { return isActive() ? m_store->log.count() : 0; }

int ClientDataSet::totalChangeCount() const { return isActive() ? m_store->totalChangeCount() : 0; }

const ChangeLog& ClientDataSet::changeLog() const {
  static const ChangeLog kEmpty;
  return isActive() ? m_store->log : kEmpty;
}

// Drops the pending edit, reverts every change in the store, and then clamps the cursor to the
// rows left.
void ClientDataSet::cancelUpdates() {
  requireActive();
  cancel();
  m_store->revertAll();
  const int count = static_cast<int>(m_store->rows.size());
  m_current = count == 0 ? -1 : std::clamp(m_current, 0, count - 1);
  m_eof = count == 0;
  m_bof = count == 0 || m_current == 0;
  afterMove();
}

void ClientDataSet::revertRecord() {
  requireActive();
  cancel();
  if (m_current < 0) return;
  // A negative result from revertRow makes the cursor be clamped to the rows left, as after a
  // delete.
  if (m_store->revertRow(m_store->rows[static_cast<std::size_t>(m_current)].id) < 0) {
    const int count = static_cast<int>(m_store->rows.size());
    if (m_current >= count) m_current = count - 1;
    m_eof = count == 0;
    m_bof = count == 0 || m_current == 0;
  }
  afterMove();
}

void ClientDataSet::mergeChangeLog() {
  requireActive();
  m_store->merge();
}

// Static and recursive: `shape` supplies the field definitions for each level. Each nested level
// gets a ChangeContext whose parent points at `where`, and whose master images are locals that
// live only during these handler calls.
void ClientDataSet::replayStore(const RowStore& store, const ClientDataSet& shape, ChangeLog::Handler& handler,
                                const ChangeContext& where) {
  const std::vector<FieldDef> defs = shape.fieldDefs();
  auto replayNested = [&](const std::vector<std::shared_ptr<RowStore>>& nested, const RecordImage* before,
                          const RecordImage* after) {
    for (std::size_t k = 0; k < nested.size() && k < shape.m_nestedFieldIndexes.size(); ++k) {
      if (!nested[k]) continue;
      const DataField& field = *shape.m_fields[static_cast<std::size_t>(shape.m_nestedFieldIndexes[k])];
      ChangeContext inner{field.name(), before, after, &where};
      replayStore(*nested[k], *field.m_nested, handler, inner);
    }
  };
  for (const Change& c : store.log.entries()) {
    const int index = store.indexOf(c.rowId);
    switch (c.kind) {
      case ChangeKind::Insert: {
        RecordImage after(defs, c.after);
        handler.inserted(where, after);
        // Inserted and modified rows are reported before their nested changes, so the handler sees
        // the master first.
        if (index >= 0) replayNested(store.rows[static_cast<std::size_t>(index)].nested, nullptr, &after);
        break;
      }
      case ChangeKind::Modify: {
        RecordImage before(defs, c.before);
        RecordImage after(defs, c.after);
        handler.modified(where, before, after);
        if (index >= 0) replayNested(store.rows[static_cast<std::size_t>(index)].nested, &before, &after);
        break;
      }
      case ChangeKind::Delete: {
        RecordImage before(defs, c.before);
        // For a delete, the nested rows go first and the master after them.
        replayNested(c.nestedOfDeleted, &before, nullptr);
        handler.deleted(where, before);
        break;
      }
    }
  }
  // Rows with no entry of their own but with changed nested rows are reported through their nested
  // changes only, with the same image as master before and after.
  for (const Row& row : store.rows) {
    if (store.log.find(row.id) != nullptr) continue;
    bool nestedChanged = false;
    for (const auto& s : row.nested) nestedChanged = nestedChanged || (s && s->hasChanges());
    if (!nestedChanged) continue;
    RecordImage image(defs, row.values);
    replayNested(row.nested, &image, &image);
  }
}

void ClientDataSet::replayChanges(ChangeLog::Handler& handler) const {
  requireActive();
  replayStore(*m_store, *this, handler, ChangeContext{});
}

// Only a top-level dataset applies, and it covers all levels. Pending edits are settled first. If
// the provider throws, the merge is skipped and the change log stays as it was.
void ClientDataSet::applyUpdates() {
  requireActive();
  if (m_master != nullptr)
    throw DataError(DataErrorKind::WrongState, m_name + ": changes of nested rows are applied with their master");
  if (m_provider == nullptr) throw DataError(DataErrorKind::NotOpen, m_name + ": missing data provider");
  checkBrowseMode();
  if (m_events.beforeApplyUpdates) m_events.beforeApplyUpdates(*this);
  m_provider->applyUpdates(*this);
  mergeChangeLog();
  if (m_events.afterApplyUpdates) m_events.afterApplyUpdates(*this);
}

// ---------------------------------------------------------------- aggregates

Aggregate& ClientDataSet::addAggregate(std::string name, AggregateKind kind, std::string fieldName) {
  m_aggregates.push_back(std::make_unique<Aggregate>(*this, std::move(name), kind, std::move(fieldName)));
  return *m_aggregates.back();
}

const Aggregate* ClientDataSet::aggregate(std::string_view name) const {
  for (const auto& a : m_aggregates)
    if (equalsNoCase(a->name(), name)) return a.get();
  return nullptr;
}

// Runs only in builds without NDEBUG, and is called after each state change.
void ClientDataSet::checkInvariants() const {
#ifndef NDEBUG
  if (m_state == DataSetState::Inactive) {
    assert(m_buffer.empty());
    return;
  }
  assert(m_store != nullptr);
  const int count = static_cast<int>(m_store->rows.size());
  const bool editing = m_state == DataSetState::Edit || m_state == DataSetState::Insert;
  // Editing goes with a non-empty buffer. A dataset with no fields is exempt, since its buffer is
  // empty even while editing.
  assert(editing == !m_buffer.empty() || m_fields.empty());
  assert(!editing || m_buffer.size() == m_fields.size());
  if (m_state == DataSetState::Insert) {
    // An insert position may equal the row count, which covers an append. When browsing, an empty
    // store requires m_current to be -1.
    assert(m_current >= 0 && m_current <= count);
    assert(m_bufferNested.size() == m_nestedFieldIndexes.size());
  } else {
    assert(count == 0 ? m_current == -1 : (m_current >= 0 && m_current < count));
  }
  assert(!(m_state == DataSetState::Browse && m_modified));
  for (const Row& row : m_store->rows) {
    assert(row.values.size() == m_fields.size());
    assert(row.nested.size() == m_nestedFieldIndexes.size());
    const Change* c = m_store->log.find(row.id);
    assert(c == nullptr || c->kind != ChangeKind::Delete);
    assert(m_store->baseRow(row.id) != nullptr || (c != nullptr && c->kind == ChangeKind::Insert));
  }
  for (const Change& c : m_store->log.entries()) assert(c.kind != ChangeKind::Modify || c.before != c.after);
#endif
}

}  // namespace backoffice::data
