// edit_controller.cpp: the edit framework's state machine and save sequence
// (see edit_controller.h for the states and the components).
#include "backoffice/shell/framework/edit_controller.h"

#include <algorithm>
#include <cassert>
#include <deque>

#include "backoffice/data/data_error.h"
#include "backoffice/shell/framework/framework_messages.h"

namespace backoffice::framework {

using data::ClientDataSet;
using data::DataField;
using data::FieldType;

namespace {

// Linear search by exact name; create() uses it to mark a field required when it is a key field or
// a listed required field.
bool contains(const std::vector<std::string>& names, const std::string& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace

// The master cursor and the view open the same table on the same index tag, and the provider reads
// its records from the master cursor, so these members must be built in this order.
EditController::EditController(data::Database& database, EditTableSetup setup, prompts::UserPrompts& questions)
    : m_database(database),
      m_setup(std::move(setup)),
      m_questions(questions),
      m_master(database, m_setup.tableName, m_setup.indexTag),
      m_view(database, m_setup.tableName, m_setup.indexTag),
      m_provider(m_master) {}

// The scroll hook set in create() captures this, so it is cleared before the view can call it on a
// destroyed controller.
EditController::~EditController() { m_view.setAfterScroll(nullptr); }

// Must run once before any command: it builds the fields, hooks and datasets that every other
// method expects, then leaves the Init state for Browse.
void EditController::create() {
  std::vector<data::FieldDef> defs = m_setup.persistentFields;
  // Key fields are flagged required as well, so CheckRequiredFields (run on each post) refuses a
  // blank or zero key before any save reaches the table.
  for (data::FieldDef& def : defs)
    if (contains(m_setup.keyFields, def.name) || contains(m_setup.requiredFields, def.name)) def.required = true;
  m_master.setPersistentFields(std::move(defs));
  data::TableOptions masterOptions;
  // Only the master cursor shows deleted records; the view keeps its default options.
  masterOptions.showDeleted = true;
  m_master.setOptions(masterOptions);
  m_view.setName("cb4View");
  m_view.setAfterScroll([this](data::TableCursor&) { onViewScrolled(); });

  data::FieldDef no1;
  no1.name = "NO1";
  no1.type = FieldType::String;
  no1.size = 2;
  // The update buffer gets a single two-character string field, NO1.
  m_updateBuffer.createDataSet({no1});

  // The buffer holds the one record under the list: one record per packet.
  m_provider.options().packetRecords = 1;
  // A key is stored once: the apply checks it again under the append lock,
  // so a second station saving the same key at the same moment is refused.
  m_provider.options().uniqueKey = !m_setup.keyFields.empty();
  // Each fetch of the master data first moves the master cursor to the view's record and refreshes
  // it. With an empty list the master stays where it is.
  m_provider.setBeforeGetRecords([this](data::DataSetProvider&) {
    if (m_view.isEmpty()) return;
    positionMasterOnView();
    m_master.refresh();
  });
  m_masterData.setProvider(&m_provider);
  data::DataSetEvents& events = m_masterData.events();
  events.beforePost = [this](ClientDataSet& ds) { CheckRequiredFields(ds); };
  // Before the master record is deleted, every record of each active nested dataset is deleted.
  // Walking m_dataSets backwards empties the deeper levels before their parents, because nested
  // datasets are listed breadth first.
  events.beforeDelete = [this](ClientDataSet&) {
    for (auto it = m_dataSets.rbegin(); it != m_dataSets.rend(); ++it) {
      if (*it == &m_masterData || !(*it)->isActive()) continue;
      (*it)->first();
      while (!(*it)->isEmpty()) (*it)->deleteRecord();
    }
  };
  events.beforeApplyUpdates = [this](ClientDataSet&) { beforeApply(); };
  events.afterApplyUpdates = [this](ClientDataSet&) { afterApply(); };

  // The master dataset stays first in this list; checkInvariants asserts it, and labelOf searches
  // the list in this order.
  m_dataSets = {&m_masterData};
  // The base version registers the master cursor before the view, which checkInvariants requires
  // at the front of m_tables.
  RegisterTables();
  // The master first: a detail cursor follows a master source that is open.
  for (data::TableCursor* table : m_tables)
    if (!table->tableName().empty()) table->open();
  m_masterData.open();
  // Nested datasets exist once the buffer has its fields: all levels, breadth first.
  std::deque<ClientDataSet*> pending{&m_masterData};
  // Example: the master has nested field A, and A has nested field B, so the list ends as master,
  // A, B.
  while (!pending.empty()) {
    ClientDataSet* ds = pending.front();
    pending.pop_front();
    for (int i = 0; i < ds->fieldCount(); ++i) {
      if (ds->field(i).type() != FieldType::DataSet) continue;
      ClientDataSet* nested = &ds->field(i).nestedDataSet();
      m_dataSets.push_back(nested);
      pending.push_back(nested);
    }
  }
  // Coming from Init, SetEditState skips moving focus, and StateChanged only clears the bookmark.
  SetEditState(EditState::Browse);
}

void EditController::RegisterTables() {
  registerTable(m_master);
  registerTable(m_view);
}

// --- state

void EditController::SetEditState(EditState state) {
  // Setting the same state again does nothing, so StateChanged does not cancel pending updates a
  // second time.
  if (state == m_state) return;
  const EditState oldState = m_state;
  m_state = state;
  m_actions.forgetFocusedControl();
  if (!m_status.lastText().isEmpty()) ShowStatus(QString(), StatusColour::Navy);
  m_actions.applyTags(state);
  refreshControls(state);
  // The first change, out of Init, moves no focus, since the window's controls may not be shown
  // yet.
  if (oldState != EditState::Init) FocusFirstField();
  StateChanged(oldState);
  checkInvariants();
}

// These asserts only run when NDEBUG is not defined. A Browse state with a bookmark cannot occur,
// because StateChanged clears the bookmark on every change and sets it only when leaving Browse.
void EditController::checkInvariants() const {
  assert(m_state != EditState::Init);
  assert(!m_tables.empty() && m_tables.front() == &m_master);
  assert(!m_dataSets.empty() && m_dataSets.front() == &m_masterData);
  assert(m_state != EditState::Browse || !m_bookmark.isSet());
}

// Leaving Browse records the master position of the listed record as m_bookmark, which
// beforeApply, afterApply and saveEdit later go back to. Pending master data updates are dropped
// so the edit starts from the stored record.
void EditController::StateChanged(EditState oldState) {
  m_bookmark = {};
  if (oldState != EditState::Browse) return;
  if (!m_view.isEmpty()) {
    positionMasterOnView();
    m_bookmark = m_master.bookmark();
  }
  if (m_masterData.isActive()) m_masterData.cancelUpdates();
}

// --- commands

void EditController::guarded(const std::function<void()>& command) {
  // Only std::exception is caught here; the message names fields by their display labels through
  // labelOf.
  try {
    command();
  } catch (const std::exception& error) {
    // Once per user command: the error ends the command and is shown.
    ShowStatus(statusTextOfError(error, m_codePage, [this](const std::string& name) { return labelOf(name); }),
               StatusColour::Red);
  }
}

// An action that is not offered runs nothing. Exit is not wrapped here because escape guards
// itself. Every other action returns Done even when its command failed and the error was shown.
PerformResult EditController::perform(FrameworkAction action) {
  if (!m_actions.isOffered(action)) return PerformResult::NotOffered;
  if (action == FrameworkAction::Exit) return escape() == CloseOutcome::CloseWindow ? PerformResult::CloseWindow
                                                                                   : PerformResult::Done;
  guarded([&] {
    switch (action) {
      case FrameworkAction::Add: runAdd(); break;
      case FrameworkAction::Inquiry: runInquiry(); break;
      case FrameworkAction::Modify: runModify(); break;
      case FrameworkAction::Delete: runDelete(); break;
      case FrameworkAction::Copy: runCopy(); break;
      case FrameworkAction::ChangeNumber: runChangeNumber(); break;
      case FrameworkAction::First: runFirst(); break;
      case FrameworkAction::Last: runLast(); break;
      case FrameworkAction::Prior: runPrior(); break;
      case FrameworkAction::Next: runNext(); break;
      case FrameworkAction::Save: runSave(); break;
      case FrameworkAction::Refresh: runRefresh(); break;
      case FrameworkAction::ClearStatus: runClearStatus(); break;
      default: runWindowAction(action); break;  // the window's own (pick list, look-up, print) or none
    }
  });
  return PerformResult::Done;
}

// If runExit throws, the window stays.
CloseOutcome EditController::escape() {
  CloseOutcome outcome = CloseOutcome::Stay;
  guarded([&] { outcome = runExit(); });
  return outcome;
}

// Outside Browse, the window is never closed: a yes drops the buffer and master edits and returns
// to Browse, and a no leaves the edit as it is.
CloseOutcome EditController::runExit() {
  if (m_state == EditState::Browse) return CloseOutcome::CloseWindow;
  if (!ask(text(messages::kAbandonEditPrefix) + m_setup.caption + QStringLiteral("】"))) return CloseOutcome::Stay;
  m_updateBuffer.cancelUpdates();
  if (m_masterData.isActive()) m_masterData.cancelUpdates();
  SetEditState(EditState::Browse);
  return CloseOutcome::Stay;
}

// The same drop as runExit, but without asking and without the guard.
void EditController::abandonEdits() {
  m_updateBuffer.cancelUpdates();
  if (m_masterData.isActive()) m_masterData.cancelUpdates();
  SetEditState(EditState::Browse);
}

// Browse closes at once. Add and Modify close unless the user says no. Any other state with active
// master data drops its edits and returns to Browse while the window stays, so a second close
// request is what closes it.
CloseOutcome EditController::closeRequested() {
  CloseOutcome outcome = CloseOutcome::CloseWindow;
  guarded([&] {
    switch (m_state) {
      case EditState::Browse:
        return;
      case EditState::Add:
      case EditState::Modify:
        if (!ask(text(messages::kAbandonEditPrefix) + m_setup.caption + QStringLiteral("】"))) outcome = CloseOutcome::Stay;
        return;
      default:
        if (!m_masterData.isActive()) return;
        outcome = CloseOutcome::Stay;
        m_masterData.cancelUpdates();
        SetEditState(EditState::Browse);
    }
  });
  return outcome;
}

// Enter is handled only while typing a record or a search; other states return nullopt and leave
// the key to the caller. The time of every handled Enter is stored for the next decideEnter.
std::optional<EnterOutcome> EditController::enterPressed(std::int64_t nowMs, bool focusInGrid) {
  if (m_state != EditState::Add && m_state != EditState::Inquiry && m_state != EditState::Modify)
    return std::nullopt;
  const EnterOutcome outcome = decideEnter(m_lastEnterMs, nowMs, focusInGrid);
  m_lastEnterMs = nowMs;
  if (outcome == EnterOutcome::Save) guarded([this] { runSave(); });
  return outcome;
}

// A deleted or missing listed record refuses the command with kNotAllowed before any state change.
void EditController::requireCurrentRecord() {
  if (m_view.isEmpty() || m_view.isCurrentRecordDeleted()) throw FrameworkError(text(messages::kNotAllowed));
}

// The state changes first, so StateChanged takes the bookmark and drops pending updates before the
// new record is appended.
void EditController::runAdd() {
  SetEditState(EditState::Add);
  m_masterData.append();
}

void EditController::runInquiry() {
  requireCurrentRecord();
  SetEditState(EditState::Inquiry);
  m_masterData.append();  // receives the search values
}

void EditController::runModify() {
  requireCurrentRecord();
  SetEditState(EditState::Modify);
  m_masterData.edit();
}

// Only the state changes here; no dataset is put into edit or insert.
void EditController::runCopy() {
  requireCurrentRecord();
  SetEditState(EditState::Copy);
}

void EditController::runChangeNumber() {
  requireCurrentRecord();
  SetEditState(EditState::ChangeNumber);
}

void EditController::runFirst() { m_view.first(); }
void EditController::runLast() { m_view.last(); }
// Prior does nothing at the beginning and Next does nothing at the end.
void EditController::runPrior() {
  if (!m_view.bof()) m_view.prior();
}
void EditController::runNext() {
  if (!m_view.eof()) m_view.next();
}

// Does nothing when the master data is closed or past its last record.
void EditController::runRefresh() {
  if (!m_masterData.isActive() || m_masterData.eof()) return;
  setBusy(true);
  reloadMasterData();
  setBusy(false);
}

// A record number of 0 ends the delete without asking. The Delete state is set before the apply,
// so beforeApply moves the master cursor to the bookmark and targets that record.
void EditController::runDelete() {
  requireCurrentRecord();
  if (m_view.recordNumber() == 0) return;
  if (!ask(text(messages::kConfirmDelete))) return;
  SetEditState(EditState::Delete);
  try {
    m_masterData.deleteRecord();
    m_masterData.applyUpdates();
  } catch (...) {
    // The state stays delete (the browse actions stay offered), but the
    // refused delete must not ride along with the next save: drop it.
    m_masterData.cancelUpdates();
    throw;
  }
  SetEditState(EditState::Browse);
  try {
    m_view.refresh();
    reloadMasterData();
    // Deleting the last record in index order leaves the view at its end, so it goes back to the
    // first record.
    if (m_view.eof()) m_view.first();
  } catch (const std::exception&) {
    // Deliberately ignored: the record is deleted; the list merely could not
    // be re-read, and the next move reloads it.
  }
}

bool EditController::ask(const QString& question) {
  // Asked over the window, titled with its caption.
  return m_questions.confirm(question.toStdString(), m_setup.caption.toStdString());
}

// The first dataset in m_dataSets that has the field wins, so a master field label comes before a
// nested one; an unknown name gives an empty label.
QString EditController::labelOf(const std::string& fieldName) const {
  for (const ClientDataSet* ds : m_dataSets)
    if (const DataField* field = ds->findField(fieldName)) return field->displayLabel();
  return QString();
}

QString EditController::messageOf(const std::exception& error) const {
  return errorMessage(error, m_codePage, [this](const std::string& name) { return labelOf(name); });
}

// --- records

void EditController::positionMasterOnView() { m_master.goToRecord(m_view.recordNumber()); }

// Reopening fetches one packet again through the provider, whose before-fetch hook positions the
// master cursor on the view's record.
void EditController::reloadMasterData() {
  m_masterData.close();
  m_masterData.open();
}

// Scrolling only replaces the shown record in Browse, so a record being edited is never reloaded
// under the user.
void EditController::onViewScrolled() {
  if (m_state == EditState::Browse && !m_view.isEmpty()) reloadMasterData();
}

void EditController::beforeApply() {
  // Modify and Delete return to the record bookmarked on leaving Browse; saveEdit has already done
  // this for ChangeNumber.
  if (m_state == EditState::Modify || m_state == EditState::Delete) m_master.goToBookmark(m_bookmark);
  if (m_state == EditState::Modify || m_state == EditState::Delete || m_state == EditState::ChangeNumber) {
    // The apply writes the record the user is on, never another that holds
    // the same key (older data may hold one key twice).
    ApplyStep(true);
    m_provider.setTargetRecord(m_bookmark.recordNumber);
  }
}

// Add takes its bookmark from where the provider finds the new record, or none if it is not found.
// States other than Add, Modify and ChangeNumber return before AfterApply and ApplyStep(false), so
// a delete runs neither.
void EditController::afterApply() {
  switch (m_state) {
    case EditState::Add:
      m_bookmark = {};
      if (m_provider.LocateSourceRecord(m_master, m_masterData)) m_bookmark = m_master.bookmark();
      break;
    case EditState::Modify:
      m_master.goToBookmark(m_bookmark);
      break;
    case EditState::ChangeNumber:
      break;
    default:
      return;
  }
  AfterApply();
  ApplyStep(false);
}

// --- save

void EditController::runSave() {
  switch (m_state) {
    case EditState::Add:
    case EditState::Modify:
    case EditState::ChangeNumber:
      saveEdit();
      return;
    case EditState::Inquiry:
      saveInquiry();
      return;
    default:
      // Copy, Delete or any other state: drop master data edits and return to Browse.
      if (m_masterData.isActive()) m_masterData.cancelUpdates();
      SetEditState(EditState::Browse);
  }
}

void EditController::saveEdit() {
  const EditState state = m_state;
  // Example: in Add with only one field typed, changeCount is 0 but isModified is true, so the
  // save goes on.
  if (state == EditState::Add && m_masterData.changeCount() == 0 && !m_masterData.isModified()) {
    ShowStatus(text(messages::kMustNotBeBlank), StatusColour::Red);
    return;
  }
  if (state == EditState::ChangeNumber) m_master.goToBookmark(m_bookmark);
  // A failed required-field check throws out of saveEdit itself, past the try below, and leaves
  // the state as it is.
  PostEdits();  // the required-field check runs on every post
  // PendingChangeCount also sets m_nestedChangeCount, which applyOrRunHandlers reads, so it must
  // run after PostEdits and before the apply.
  if (PendingChangeCount() == 0) {
    m_masterData.cancelUpdates();
    SetEditState(EditState::Browse);
    ShowStatus(text(messages::kNoChanges), StatusColour::Blue);
    return;
  }
  try {
    if (state == EditState::Add) {
      if (duplicateKeyExists()) throw FrameworkError(text(messages::kAlreadyExists));
      BeforeAddPost();
      if (m_masterData.state() == data::DataSetState::Edit || m_masterData.state() == data::DataSetState::Insert)
        m_masterData.post();
    }
    applyOrRunHandlers();
  } catch (const std::exception& error) {
    // The state is kept, so the user can correct the record and save again.
    ShowStatus(text(messages::kPostFailedPrefix) + messageOf(error), StatusColour::Red);
    return;
  }
  // After an add the window stays in Add: the list moves to the new record, located by afterApply,
  // and a blank record is appended for the next entry.
  if (state == EditState::Add) {
    setBusy(true);
    m_view.goToRecord(m_master.recordNumber());
    reloadMasterData();
    m_masterData.append();
    FocusFirstField();
    setBusy(false);
    ShowStatus(text(messages::kSaved), StatusColour::Blue);
    return;
  }
  positionMasterOnView();
  SetEditState(EditState::Browse);
  runRefresh();
  // A modify or change-number save says so in the one wording the office
  // knows, under either code page; only the add save has the Simplified twin.
  ShowStatus(QString::fromUtf8(messages::kSaved.traditional), StatusColour::Blue);
}

void EditController::applyOrRunHandlers() {
  if (m_masterData.changeCount() == 0 && m_nestedChangeCount == 0) {
    // Only cdsUpd changed: the apply handlers run without an apply.
    beforeApply();
    afterApply();
    return;
  }
  try {
    m_masterData.applyUpdates();
  } catch (...) {
    // A refused modify or change-number save drops every pending change and shows the stored
    // record again. A refused add keeps what was typed.
    if (m_state == EditState::Modify || m_state == EditState::ChangeNumber) {
      try {
        m_masterData.cancelUpdates();
        m_updateBuffer.cancelUpdates();
        reloadMasterData();
      } catch (const std::exception&) {
        // The apply's own error is the one to show; a failed reload leaves
        // the buffer for the next move or refresh.
      }
    }
    throw;
  }
}

// Each key value is converted with the master cursor's codec before all key fields are located
// together. A value that cannot be converted means no stored key can match it.
bool EditController::duplicateKeyExists() {
  if (m_setup.keyFields.empty()) return false;
  std::vector<std::string> values;
  for (const std::string& name : m_setup.keyFields) {
    auto bytes = m_master.codec().encode(m_masterData.fieldByName(name).asString());
    if (!bytes) return false;  // no stored key can hold it; the apply names the field
    values.push_back(*bytes);
  }
  return m_master.locate(m_setup.keyFields, values);
}

void EditController::saveInquiry() {
  if (!FindByKey()) {
    ShowStatus(text(messages::kNotFound), StatusColour::Red);
    return;
  }
  // FindByKey runs first, so an empty search still moves the list to its first record before it is
  // refused as blank.
  if (m_masterData.changeCount() == 0 && !m_masterData.isModified()) {
    ShowStatus(text(messages::kMustNotBeBlank), StatusColour::Red);
    return;
  }
  positionMasterOnView();
  setBusy(true);
  m_masterData.cancelUpdates();
  reloadMasterData();
  setBusy(false);
  ShowStatus(text(messages::kFound), StatusColour::Blue);
  SetEditState(EditState::Browse);
}

// Reads the typed key values in key-edit order up to the first empty one,
// goes to the nearest record of the list in its index order, and matches
// when every typed value begins the same field of that record.
bool EditController::FindByKey() {
  if (m_view.isEmpty()) return false;
  commitTypedValue();
  std::vector<QString> typed;
  for (const std::string& name : m_setup.keyFields) {
    const QString value = m_masterData.fieldByName(name).asString();
    // Typed values are used only up to the first empty key field. Example: with keys CODE and
    // BRANCH and CODE left empty, a typed BRANCH is ignored and the list goes to its first record.
    if (value.isEmpty()) break;
    typed.push_back(value);
  }
  positionMasterOnView();
  std::vector<std::string> keyBytes;
  for (const QString& value : typed) {
    auto bytes = m_view.codec().encode(value);
    if (!bytes) return false;  // no stored key can begin with it
    keyBytes.push_back(*bytes);
  }
  if (keyBytes.empty())
    m_view.first();
  else
    m_view.findNearest(keyBytes);
  // Being at the end after findNearest means every stored key sorts before the typed value.
  if (m_view.isEmpty() || m_view.eof()) return false;
  // Example: typed CODE "A1" and nearest record "A12" match, while a nearest record of "B01" does
  // not.
  for (std::size_t i = 0; i < typed.size(); ++i)
    if (!m_view.fieldString(m_setup.keyFields[i]).startsWith(typed[i])) return false;
  return true;
}

// The update buffer is posted first, then the datasets deepest first, so nested records are posted
// before the master. The master's beforePost runs CheckRequiredFields, and a throw stops the
// remaining posts.
void EditController::PostEdits() {
  m_updateBuffer.checkBrowseMode();
  for (auto it = m_dataSets.rbegin(); it != m_dataSets.rend(); ++it)
    if ((*it)->isActive()) (*it)->checkBrowseMode();
}

// Example: buffer 1, master 0 and one nested dataset 2 give a total of 3 and m_nestedChangeCount
// 2, so the save applies the master data.
int EditController::PendingChangeCount() {
  int total = m_updateBuffer.changeCount();
  m_nestedChangeCount = 0;
  for (ClientDataSet* ds : m_dataSets) {
    if (!ds->isActive()) continue;
    const int count = ds->changeCount();
    total += count;
    if (ds->dataSetField() != nullptr && count > 0) m_nestedChangeCount += count;
  }
  return total;
}

// Only the first required field that fails is refused, after its control gets focus. Integer 0,
// Currency that rounds half-even to 0, and an empty String fail; other types are never checked.
void EditController::CheckRequiredFields(ClientDataSet& dataSet) {
  for (int i = 0; i < dataSet.fieldCount(); ++i) {
    DataField& field = dataSet.field(i);
    if (!field.isRequired()) continue;
    const TwoWordings* refusal = nullptr;
    switch (field.type()) {
      case FieldType::Integer:
        if (field.asInteger() == 0) refusal = &messages::kFieldZero;
        break;
      case FieldType::Currency:
        if (field.asCurrency().roundedHalfEven() == 0) refusal = &messages::kFieldZero;
        break;
      case FieldType::String:
        if (field.asString().isEmpty()) refusal = &messages::kFieldBlank;
        break;
      default:
        break;
    }
    if (refusal == nullptr) continue;
    focusFieldControl(field);
    throw FrameworkError(QStringLiteral("【") + field.displayLabel() + QStringLiteral("】") + text(*refusal));
  }
}

// A dataset in browse is put into edit first. Read-only fields keep their values, and Currency
// fields get a default-constructed value.
void EditController::ZeroNumericFields(ClientDataSet& dataSet) {
  if (dataSet.state() == data::DataSetState::Browse) dataSet.edit();
  for (int i = 0; i < dataSet.fieldCount(); ++i) {
    DataField& field = dataSet.field(i);
    if (field.def().readOnly) continue;
    if (field.type() == FieldType::Integer) field.setInteger(0);
    if (field.type() == FieldType::Currency) field.setCurrency(data::Currency());
  }
}

}  // namespace backoffice::framework
