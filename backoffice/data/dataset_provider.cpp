// dataset_provider.cpp: see dataset_provider.h.
#include "backoffice/data/dataset_provider.h"

#include <strings.h>

#include <map>

#include "backoffice/data/apply_plan.h"
#include "backoffice/data/database.h"
#include "backoffice/data/client_dataset.h"
#include "backoffice/data/data_error.h"
#include "backoffice/data/table_cursor.h"
#include "backoffice/data/table_values.h"
#include "engine/table.h"

namespace backoffice::data {

namespace {

// Detail cursor names and field names are matched without regard to case. The lengths are compared
// first, so strncasecmp never reads past either view.
bool equalsNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && ::strncasecmp(a.data(), b.data(), a.size()) == 0;
}

// What a typed number must fit: the width and decimals the table keeps.
void takeNumberLimits(const engine::Field& field, FieldDef& def) {
  // Only limits the definition left unset are filled: a width of 0 or negative decimals. Types
  // other than the four below keep no limits.
  switch (field.type()) {
    case 'N':
    case 'F':
      if (def.numberWidth == 0) def.numberWidth = field.width();
      if (def.numberDecimals < 0) def.numberDecimals = field.decimals();
      break;
    case 'I':
      if (def.numberDecimals < 0) def.numberDecimals = 0;
      // Eleven characters hold a minus sign and ten digits, the widest text of a 32-bit integer.
      if (def.numberWidth == 0) def.numberWidth = 11;  // -2147483648
      break;
    case 'Y':
      // Four decimals are set and the width stays 0, so no width limit comes from the table.
      if (def.numberDecimals < 0) def.numberDecimals = 4;
      break;
    default:
      break;
  }
}

// A definition taken from the table alone: name, default type and number limits, with no size,
// label or key flag. It is used where a row brings no definition of its own.
FieldDef plainDef(const engine::Field& field) {
  FieldDef def;
  def.name = field.name();
  def.type = defaultFieldType(field);
  takeNumberLimits(field, def);
  return def;
}

}  // namespace

// Turns each replayed change into steps of an ApplyPlan (phase 1).
class DataSetProvider::Resolver : public ChangeLog::Handler {
 public:
  Resolver(const DataSetProvider& provider, ApplyPlan& plan) : m_provider(provider), m_plan(plan) {}

  // A new row writes each of its non-null table fields. A nested row has its link fields
  // overwritten with the master's saved values, so it follows a master whose key was set only
  // while saving.
  void inserted(const ChangeContext& where, const RecordImage& after) override {
    TableCursor& cursor = cursorFor(where);
    std::vector<Assignment> assignments = valuesOf(cursor, after, nullptr);
    if (where.parent != nullptr && where.masterAfter != nullptr)
      setOrReplace(assignments, linkValues(cursor, *where.masterAfter));
    // Record 0 excludes nothing: a new record has no stored record of its own to leave out of the
    // check.
    if (checksUniqueKey(where)) m_plan.requireKeyFree(cursor, keyOf(cursor, after), 0);
    m_plan.addAppend(cursor, std::move(assignments));
  }

  void modified(const ChangeContext& where, const RecordImage& before, const RecordImage& after) override {
    TableCursor& cursor = cursorFor(where);
    // The changes are the after-values that differ from before. The expected values are the
    // before-values of those same fields, handed to the plan with them.
    std::vector<Assignment> changes = valuesOf(cursor, after, &before);
    std::vector<Assignment> expected = valuesOf(cursor, before, &after);
    if (where.parent != nullptr && where.masterBefore != nullptr && where.masterAfter != nullptr &&
        linkChanged(cursor, *where.masterBefore, *where.masterAfter))
      setOrReplace(changes, linkValues(cursor, *where.masterAfter));
    // The stored record is found by the key it was loaded with, not by the edited key.
    const KeyLookup key = keyOf(cursor, before);
    const std::uint32_t target = targetOf(where);
    if (checksUniqueKey(where)) {
      const KeyLookup newKey = keyOf(cursor, after);
      // The unique check runs only when the encoded key changes. For example, renaming key A1 to
      // A2 requires that no record other than this one holds A2.
      if (newKey.bytes != key.bytes) {
        // The record keeps its own key out of the check: found by the old key
        // unless the user's record is given.
        std::uint32_t self = target;
        // With no target record, the record is found by its old key. When nothing holds that key,
        // 0 is used and no record is excluded.
        if (self == 0) {
          const std::vector<std::uint32_t> found = m_plan.recordsWithKey(cursor, key);
          self = found.empty() ? 0 : found.front();
        }
        m_plan.requireKeyFree(cursor, newKey, self);
      }
    }
    // A modify that changed only dataset-only or DataSet fields adds no update step, but the
    // cascade below still runs.
    if (!changes.empty()) {
      if (target != 0)
        m_plan.addUpdateAt(cursor, target, key, std::move(changes), expected);
      else
        m_plan.addUpdate(cursor, key, std::move(changes), expected);
    }
    // Cascades compare this row's own before and after images. Each detail whose master fields
    // changed has every stored record holding the old link values given the new ones.
    if (m_provider.options().cascadeUpdates) {
      for (TableCursor* detail : cursor.details())
        if (linkChanged(*detail, before, after))
          m_plan.addUpdateAll(*detail, linkKey(*detail, before), linkValues(*detail, after));
    }
  }

  void deleted(const ChangeContext& where, const RecordImage& before) override {
    TableCursor& cursor = cursorFor(where);
    if (const std::uint32_t target = targetOf(where); target != 0)
      m_plan.addDeleteAt(cursor, target, keyOf(cursor, before));
    else
      m_plan.addDelete(cursor, keyOf(cursor, before));
    // Only the detail cursors of this cursor are cleared, so a deletion goes one level down.
    if (m_provider.options().cascadeDeletes)
      for (TableCursor* detail : cursor.details()) m_plan.addDeleteAll(*detail, linkKey(*detail, before));
  }

 private:
  // Nested rows are never checked for unique keys, and they are always found by key rather than by
  // the target record.
  bool checksUniqueKey(const ChangeContext& where) const {
    return where.parent == nullptr && m_provider.options().uniqueKey;
  }
  std::uint32_t targetOf(const ChangeContext& where) const {
    return where.parent == nullptr ? m_provider.targetRecord() : 0;
  }

  // The parent chain is walked up to the source, then down again. At each level the dataset field
  // names the detail cursor, matched without regard to case. A name that matches no detail throws
  // FieldNotFound.
  TableCursor& cursorFor(const ChangeContext& where) {
    if (where.parent == nullptr) return m_provider.source();
    TableCursor& master = cursorFor(*where.parent);
    for (TableCursor* detail : master.details())
      if (equalsNoCase(detail->name(), where.datasetField)) return *detail;
    throw DataError(DataErrorKind::FieldNotFound,
                    master.name() + ": no detail table gives the nested rows '" + where.datasetField + "'",
                    where.datasetField);
  }

  static const FieldDef* defIn(const RecordImage& image, std::string_view name) {
    const int i = image.indexOf(name);
    return i < 0 ? nullptr : &image.fields()[static_cast<std::size_t>(i)];
  }

  Assignment encode(TableCursor& cursor, const engine::Field& field, const FieldDef* def, const FieldValue& value) {
    const FieldDef fallback = plainDef(field);
    // When the row has a definition for the field, that definition is used; otherwise the
    // table-only fallback is used.
    return {&field, encodeFieldValue(field, def != nullptr ? *def : fallback, value, cursor.codec())};
  }

  // The values of `image` for the table's fields; with `other`, only those that differ from it.
  std::vector<Assignment> valuesOf(TableCursor& cursor, const RecordImage& image, const RecordImage* other) {
    std::vector<Assignment> out;
    engine::Table& table = cursor.table();
    // DataSet fields and fields missing from the table are skipped. So are fields equal to the
    // other image, compared by name. With no other image (an insert), null values are skipped.
    for (std::size_t i = 0; i < image.fields().size(); ++i) {
      const FieldDef& def = image.fields()[i];
      if (def.type == FieldType::DataSet) continue;
      const int number = table.fieldNumber(def.name);
      if (number == 0) continue;  // a dataset-only field
      const FieldValue& value = image.values()[i];
      if (other != nullptr && other->value(def.name) == value) continue;
      if (other == nullptr && value.isNull()) continue;
      out.push_back(encode(cursor, *table.field(number), &def, value));
    }
    return out;
  }

  // The key fields are those flagged key-for-update. When none is flagged, the tag segments
  // present in the image are used. They are encoded as a write would be, so they can be compared
  // with stored bytes.
  KeyLookup keyOf(TableCursor& cursor, const RecordImage& image) {
    std::vector<std::string> names;
    for (const FieldDef& def : image.fields())
      if (def.keyForUpdate && def.type != FieldType::DataSet) names.push_back(def.name);
    if (names.empty())
      for (const auto& segment : cursor.keyLayout().segments())
        if (image.indexOf(segment.fieldName) >= 0) names.push_back(segment.fieldName);
    if (names.empty())
      throw DataError(DataErrorKind::RecordNotFound, cursor.name() + ": no key fields to find the stored record by");
    KeyLookup key;
    for (const std::string& name : names) {
      engine::Field& field = cursor.field(name);
      key.fields.push_back(&field);
      key.bytes.push_back(encode(cursor, field, defIn(image, name), image.value(name)).bytes);
    }
    return key;
  }

  // A detail's link fields set from its master's row.
  std::vector<Assignment> linkValues(TableCursor& detail, const RecordImage& master) {
    // The link fields pair index by index with the master fields. For example, the first link
    // field takes the value of the first master field.
    const std::vector<std::string> link = detail.linkFields();
    const std::vector<std::string>& from = detail.masterFields();
    if (link.size() != from.size())
      throw DataError(DataErrorKind::FieldNotFound,
                      detail.name() + ": its index tag does not begin with fields for every master field");
    std::vector<Assignment> out;
    for (std::size_t i = 0; i < link.size(); ++i) {
      engine::Field& field = detail.field(link[i]);
      out.push_back(encode(detail, field, defIn(master, from[i]), master.value(from[i])));
    }
    return out;
  }

  KeyLookup linkKey(TableCursor& detail, const RecordImage& master) {
    KeyLookup key;
    // The lookup uses the same encoded values as a write of the links, so it finds exactly the
    // records linked to that master row.
    for (const Assignment& a : linkValues(detail, master)) {
      key.fields.push_back(a.field);
      key.bytes.push_back(a.bytes);
    }
    return key;
  }

  static bool linkChanged(const TableCursor& detail, const RecordImage& before, const RecordImage& after) {
    for (const std::string& name : detail.masterFields())
      if (!(before.value(name) == after.value(name))) return true;
    return false;
  }

  // Assignments match by field pointer. For example, a detail row holding order 0 under master 17
  // has that value replaced by 17 instead of receiving a second assignment.
  static void setOrReplace(std::vector<Assignment>& into, std::vector<Assignment> values) {
    for (Assignment& v : values) {
      bool replaced = false;
      for (Assignment& a : into)
        if (a.field == v.field) {
          a.bytes = v.bytes;
          replaced = true;
        }
      if (!replaced) into.push_back(std::move(v));
    }
  }

  const DataSetProvider& m_provider;
  ApplyPlan& m_plan;
};

// The related changes of an apply as steps of its plan (related_changes.h).
class PlanRelatedChanges : public RelatedChanges {
 public:
  explicit PlanRelatedChanges(ApplyPlan& plan) : m_plan(plan) {}

  bool lock(TableCursor& table, const RelatedKey& key) override {
    touch(table);
    // A negative index from claimRecord means the record could not be claimed, so nothing is
    // locked and false is returned.
    return m_plan.claimRecord(table, lookup(table, key)) >= 0;
  }

  bool edit(TableCursor& table, const RelatedKey& key, const std::function<void(RelatedRecord&)>& change) override {
    touch(table);
    const long index = m_plan.claimRecord(table, lookup(table, key));
    if (index < 0) return false;
    // The record reads from the table's buffer. What the handler sets is added to the step of the
    // claimed record.
    Record record(table, true);
    change(record);
    m_plan.addAssignments(static_cast<std::size_t>(index), std::move(record.assignments));
    return true;
  }

  void append(TableCursor& table, const std::function<void(RelatedRecord&)>& fill) override {
    touch(table);
    // A new record reads as null until the handler sets a value.
    Record record(table, false);
    fill(record);
    m_plan.addAppend(table, std::move(record.assignments));
  }

  bool remove(TableCursor& table, const RelatedKey& key) override {
    touch(table);
    const KeyLookup found = lookup(table, key);
    // A key that no record holds adds no step and returns false.
    if (m_plan.recordsWithKey(table, found).empty()) return false;
    m_plan.addDelete(table, found);
    return true;
  }

  // The cursors whose tables the plan moved get their record back once the
  // apply ended (the plan searches and writes through the tables directly).
  void restoreCursors() {
    // Each touched cursor is returned to the record it stood on when first touched. A cursor that
    // was not browsing, or was empty, goes to record 0.
    for (const auto& [cursor, recordNumber] : m_touched) {
      try {
        cursor->resynchronize(recordNumber);
      } catch (const DataError&) {
        // Deliberately ignored: the apply's outcome stands; the cursor's
        // next positioning reads the table again.
      }
    }
  }

 private:
  // Values read from the table's buffer (the claimed record) or, for a new
  // record, nothing; values set become assignments.
  class Record : public RelatedRecord {
   public:
    Record(TableCursor& table, bool stored) : m_table(table), m_stored(stored) {}
    FieldValue value(std::string_view name) const override {
      // A value already set wins. Otherwise a new record reads null, and a stored one is read from
      // the buffer with invalid dates as null.
      for (const Assignment& a : assignments)
        if (equalsNoCase(a.field->name(), name)) return m_values.at(a.field->name());
      if (!m_stored) return FieldValue();
      const engine::Field& field = m_table.field(name);
      return readFieldValue(field, defaultFieldType(field), m_table.codec(), true);
    }
    // Setting the same field twice replaces its bytes, so each field has at most one assignment.
    void set(std::string_view name, const FieldValue& value) override {
      const engine::Field& field = m_table.field(name);
      Assignment a{&field, encodeFieldValue(field, plainDef(field), value, m_table.codec())};
      m_values[field.name()] = value;
      for (Assignment& existing : assignments)
        if (existing.field == a.field) {
          existing.bytes = std::move(a.bytes);
          return;
        }
      assignments.push_back(std::move(a));
    }
    std::vector<Assignment> assignments;

   private:
    TableCursor& m_table;
    bool m_stored;
    std::map<std::string, FieldValue> m_values;
  };

  // Only the first touch of a cursor records its position, so the plan's later moves do not change
  // what is restored.
  void touch(TableCursor& table) {
    for (const auto& [cursor, recordNumber] : m_touched)
      if (cursor == &table) return;
    m_touched.emplace_back(&table, table.state() == CursorState::Browse && !table.isEmpty() ? table.recordNumber() : 0);
  }

  // A RelatedKey is encoded field by field, in its own order, with table-only definitions.
  static KeyLookup lookup(TableCursor& table, const RelatedKey& key) {
    KeyLookup out;
    for (const auto& [name, value] : key) {
      const engine::Field& field = table.field(name);
      out.fields.push_back(&field);
      out.bytes.push_back(encodeFieldValue(field, plainDef(field), value, table.codec()));
    }
    return out;
  }

  ApplyPlan& m_plan;
  std::vector<std::pair<TableCursor*, std::uint32_t>> m_touched;
};

DataSetProvider::DataSetProvider(TableCursor& source) : m_source(&source) {}

DataSetProvider::~DataSetProvider() = default;

std::vector<FieldDef> DataSetProvider::fieldDefsOf(const TableCursor& cursor) const {
  engine::Table& table = cursor.table();
  std::vector<FieldDef> defs;
  // Without persistent fields, every table field except the null-flags field is used, and
  // character fields take their width as their size.
  if (cursor.persistentFields().empty()) {
    for (int i = 1; i <= table.fieldCount(); ++i) {
      const engine::Field& field = *table.field(i);
      if (field.type() == '0') continue;  // _NullFlags
      FieldDef def = plainDef(field);
      if (field.type() == 'C') def.size = field.width();
      defs.push_back(std::move(def));
    }
  } else {
    for (const FieldDef& persistent : cursor.persistentFields()) {
      const engine::Field& field = cursor.field(persistent.name);
      FieldDef def = persistent;
      // The table's spelling of the name replaces the persistent one.
      def.name = field.name();
      if (def.type == FieldType::FromTable) def.type = defaultFieldType(field);
      if (def.size == 0 && field.type() == 'C' && def.type == FieldType::String) def.size = field.width();
      if (def.type == FieldType::Integer || def.type == FieldType::Currency) takeNumberLimits(field, def);
      // Only the label, picture and mask are dropped; types, sizes and key flags stay.
      if (!m_options.includeFieldProperties) {
        def.displayLabel.clear();
        def.displayPicture.clear();
        def.editMask.clear();
      }
      defs.push_back(std::move(def));
    }
  }
  bool anyKey = false;
  for (const FieldDef& def : defs) anyKey = anyKey || def.keyForUpdate;
  // When no field is flagged, the cursor's tag fields become the key-for-update fields.
  if (!anyKey)
    for (const auto& segment : cursor.keyLayout().segments())
      for (FieldDef& def : defs)
        if (def.name == segment.fieldName) def.keyForUpdate = true;
  return defs;
}

std::vector<FieldDef> DataSetProvider::packetFieldsOf(const TableCursor& cursor) const {
  std::vector<FieldDef> defs = fieldDefsOf(cursor);
  // One DataSet field per detail cursor is appended after the cursor's own fields, recursively.
  // readRow then produces the nested lists in the same order.
  for (const TableCursor* detail : cursor.details()) {
    FieldDef nested;
    nested.name = detail->name();
    nested.type = FieldType::DataSet;
    nested.nestedFields = packetFieldsOf(*detail);
    defs.push_back(std::move(nested));
  }
  return defs;
}

PacketRow DataSetProvider::readRow(TableCursor& cursor, const std::vector<FieldDef>& fields) const {
  PacketRow row;
  for (const FieldDef& def : fields) {
    // A DataSet field holds a null value and its own list of nested rows. The detail cursor is
    // read from first to last and left on its last record. When no detail matches, the list is
    // empty.
    if (def.type == FieldType::DataSet) {
      row.values.emplace_back();
      TableCursor* detail = nullptr;
      for (TableCursor* d : cursor.details())
        if (equalsNoCase(d->name(), def.name)) detail = d;
      std::vector<PacketRow> rows;
      if (detail != nullptr && !detail->isEmpty()) {
        detail->first();
        do {
          rows.push_back(readRow(*detail, def.nestedFields));
        } while (detail->next());
      }
      row.nested.push_back(std::move(rows));
      continue;
    }
    row.values.push_back(
        readFieldValue(cursor.field(def.name), def.type, cursor.codec(), cursor.options().invalidDatesAsNull));
  }
  return row;
}

DataPacket DataSetProvider::getRecords() {
  // The hook runs before anything is read, so it can position the source.
  if (m_beforeGetRecords) m_beforeGetRecords(*this);
  TableCursor& source = *m_source;
  DataPacket packet;
  packet.fields = packetFieldsOf(source);
  packet.codePage = source.codec().codePage();
  // An empty source yields the field definitions with no rows.
  if (source.isEmpty()) return packet;
  const std::uint32_t start = source.recordNumber();
  // Only a positive count stops the loop early; -1 or 0 read to the end. For example, with 3 and
  // the source on record 10 of 20, records 10, 11 and 12 are read, then the source goes back to
  // 10.
  int left = m_options.packetRecords;
  bool moved = false;
  for (;;) {
    packet.rows.push_back(readRow(source, packet.fields));
    if (left > 0 && --left == 0) break;
    if (!source.next()) break;
    moved = true;
  }
  // The source goes back only if next() moved it.
  if (moved) source.goToRecord(start);
  return packet;
}

void DataSetProvider::applyUpdates(const ClientDataSet& data) {
  TableCursor& source = *m_source;
  if (source.state() != CursorState::Browse)
    throw DataError(DataErrorKind::WrongState, source.name() + ": the table must be browsing to apply updates");
  // The position is taken before any work, so both outcomes can return the source to it.
  const std::uint32_t position = source.recordNumber();
  Database& database = source.database();
  // A station that died during its apply left a journal: its writes are
  // undone before this apply reads anything.
  m_lastRecovery = ApplyJournal::recoverAbandoned(database.engine(), database.directory());
  // A fresh journal begins only after recovery. It lives until this function returns, which covers
  // the plan's writes.
  auto journal = ApplyJournal::begin(database.directory());
  if (!journal.ok())
    throw DataError(DataErrorKind::Engine, source.name() + ": " + journal.status().message());
  // The plan checks expected values only in WhereChanged mode.
  ApplyPlan plan(m_options.updateMode == UpdateMode::WhereChanged);
  plan.setWriteFault(m_writeFault);
  plan.setJournal(&*journal);
  // The related changes are made before the try, so the failure path can still restore their
  // cursors.
  PlanRelatedChanges related(plan);
  try {
    Resolver resolver(*this, plan);
    data.replayChanges(resolver);
    // Related changes are planned after the dataset's own changes and before execute, so they are
    // found and locked with them.
    if (m_relatedChanges) m_relatedChanges(related);
    plan.execute();
    // The plan's hold on its tables ends on success and on failure alike.
    plan.release();
    related.restoreCursors();
    // The target is reset on both paths, so the next apply finds its rows by key unless a target
    // is set again.
    m_targetRecord = 0;
  } catch (...) {
    plan.release();
    related.restoreCursors();
    m_targetRecord = 0;
    // The failure is what the caller must see; a failing re-read here would
    // only hide it, and the next move re-reads anyway.
    try {
      source.resynchronize(position);
    } catch (const DataError&) {
    }
    throw;
  }
  // The source returns to the record it stood on before, because the plan searched and wrote
  // through the table directly.
  source.resynchronize(position);
}

}  // namespace backoffice::data
