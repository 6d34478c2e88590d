// edit_controller.h: the edit framework of an edit window without its
// widgets: the edit state and its transitions, the actions of every state,
// the save sequence for every state, inquiry by key, the delete sequence,
// the required-field check, the status list and the fast-entry Enter rule.
// The window base creates one, binds its controls to masterData() and its
// list to view(), and forwards actions, Enter and close requests to it.
// Descendants (the masters, the order window) override the virtual hooks.
//
// Records: view() (cb4View) is the list's cursor; masterData() (cdsMaster)
// holds exactly the one record under it, fed through provider() (proMaster)
// from master() (cb4Master), which saves write into by key.
//
// States (SetEditState names every transition; StateChanged runs last):
//
//   Init --create()--> Browse --runAdd()------------> Add ----save ok---> Add
//                        |  \--runInquiry()--------> Inquiry --found---> Browse
//                        |  \--runModify()---------> Modify --saved / no change--> Browse
//                        |  \--runCopy()-----------> Copy --save--> Browse
//                        |  \--runChangeNumber()---> ChangeNumber --saved--> Browse
//                        \--runDelete() (Yes)--> Delete --applied--> Browse
//   any edit state --runExit() answered Yes--> Browse
//   any edit state --save failed--> unchanged;  Delete --apply failed--> Delete
//
// Errors: every user command runs through perform(), which shows an error
// that escapes it in red on the status list (statusTextOfError) and never
// lets it out.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QString>

#include "backoffice/data/client_dataset.h"
#include "backoffice/data/database.h"
#include "backoffice/data/table_cursor.h"
#include "backoffice/data/text_codec.h"
#include "backoffice/data/tko_data_set_provider.h"
#include "prompts/user_prompts.h"
#include "backoffice/shell/framework/edit_state.h"
#include "backoffice/shell/framework/enter_key_rule.h"
#include "backoffice/shell/framework/framework_actions.h"
#include "backoffice/shell/framework/framework_messages.h"
#include "backoffice/shell/framework/status_list.h"

namespace backoffice::framework {

// What the window declares about the table it edits.
struct EditTableSetup {
  std::string tableName;
  std::string indexTag;
  // cb4Master's persistent fields (key fields flagged keyForUpdate).
  std::vector<data::FieldDef> persistentFields;
  // The fields of the key edits (red labels) in key-edit order; they are
  // made required. Duplicate check and inquiry use them.
  std::vector<std::string> keyFields;
  // Fields of maroon-labelled edits: made required.
  std::vector<std::string> requiredFields;
  QString caption;  // the window caption, quoted in the abandon question
};

enum class CloseOutcome { CloseWindow, Stay };
enum class PerformResult {
  NotOffered,   // the action is disabled or hidden in this state: nothing ran
  Done,         // it ran (an error it raised is on the status list)
  CloseWindow,  // A_EXIT in browse state: the window closes
};

class EditController {
 public:
  EditController(data::Database& database, EditTableSetup setup, prompts::UserPrompts& questions);
  virtual ~EditController();
  EditController(const EditController&) = delete;
  EditController& operator=(const EditController&) = delete;

  // The creation steps that need no widgets: the list takes the master's
  // table and tag, cdsUpd is created, the datasets and tables registered
  // (RegisterTables) and opened (last registered first), then browse state.
  void create();

  // --- state
  EditState editState() const { return m_state; }
  void SetEditState(EditState state);
  ActionSet& actions() { return m_actions; }
  StatusList& statusList() { return m_status; }
  void ShowStatus(const QString& text, StatusColour colour) { m_status.show(text, colour); }
  // 936 shows the Simplified twins; anything else the Traditional texts.
  void setCodePage(int codePage) { m_codePage = codePage; }
  int codePage() const { return m_codePage; }
  const QString& caption() const { return m_setup.caption; }

  // --- components
  data::Database& database() { return m_database; }  // for the window's other tables
  data::TableCursor& master() { return m_master; }
  data::TableCursor& view() { return m_view; }
  data::TTkoDataSetProvider& provider() { return m_provider; }
  data::ClientDataSet& masterData() { return m_masterData; }
  data::ClientDataSet& updateBuffer() { return m_updateBuffer; }  // cdsUpd, one field NO1
  const std::vector<data::TableCursor*>& registeredTables() const { return m_tables; }
  const std::vector<data::ClientDataSet*>& registeredDataSets() const { return m_dataSets; }
  const std::vector<std::string>& keyFields() const { return m_setup.keyFields; }
  const data::Bookmark& rememberedBookmark() const { return m_bookmark; }

  // --- user commands
  // Runs `action` when it is offered (availability of the state), inside
  // the exception handler. Actions without a handler here (A_LST, A_PRN, …)
  // are the window's: Done without doing anything.
  PerformResult perform(FrameworkAction action);
  // Runs any command inside the exception handler (errors go to the status list).
  void guarded(const std::function<void()>& command);
  // Esc anywhere in the window: A_EXIT. CloseWindow when the window must close.
  CloseOutcome escape();
  // The window is being closed: CloseWindow when it may close.
  CloseOutcome closeRequested();
  // A key-down Enter at `nowMs` in this active window. Nothing (nullopt) outside
  // add, inquiry and modify; otherwise what the window must do (Save has
  // already run the save sequence).
  std::optional<EnterOutcome> enterPressed(std::int64_t nowMs, bool focusInGrid);

  // The handlers of the actions (perform() calls them; errors escape).
  void runAdd();
  void runInquiry();
  void runModify();
  void runCopy();
  void runChangeNumber();
  void runDelete();
  void runFirst();
  void runLast();
  void runPrior();
  void runNext();
  void runRefresh();
  void runClearStatus() { m_status.clear(); }
  CloseOutcome runExit();
  void runSave();

  // --- checks for windows and their datasets
  // Sum of the change counts of the registered datasets and cdsUpd; also
  // sets nestedChangeCount() to that of the nested ones.
  int PendingChangeCount();
  int nestedChangeCount() const { return m_nestedChangeCount; }
  // Refuses (FrameworkError, focus on the field) the first required field
  // that is zero (numbers, rounded halves to even) or blank (strings).
  void CheckRequiredFields(data::ClientDataSet& dataSet);
  // Puts `dataSet` in edit and sets every integer field to 0, currency to 0.0.
  void ZeroNumericFields(data::ClientDataSet& dataSet);

  // Asserts (debug builds) what SetEditState keeps: created means out of
  // init; cb4Master and cdsMaster are registered first; a bookmark is
  // remembered only outside browse.
  void checkInvariants() const;

 protected:
  // Called at the end of every SetEditState with the old state. Base:
  // forget the bookmark; leaving browse with a non-empty list, position the
  // master on the list's record and remember it, and cancel the buffer's
  // pending changes.
  virtual void StateChanged(EditState oldState);
  // Once in create(): register the master, then the window's other tables.
  virtual void RegisterTables();
  // After every state change but the first, and after a save in add.
  virtual void FocusFirstField() {}
  // In the add save, after the duplicate check, before the final post.
  virtual void BeforeAddPost() {}
  // The inquiry search (see the base's description in the .cpp).
  virtual bool FindByKey();
  // At the start of the add, modify and change-number save: post (or cancel
  // when unmodified) cdsUpd and every registered dataset, last first.
  virtual void PostEdits();
  virtual void AfterApply() {}
  // Before=true just before an apply in modify, delete, change-number;
  // false just after one in add, modify, change-number.
  virtual void ApplyStep(bool before) { (void)before; }
  // The actions the framework has no handler for (A_LST, A_ELSINQ, A_ADM,
  // A_PRN, …), run when offered; errors escape to the status list.
  virtual void runWindowAction(FrameworkAction action) { (void)action; }

  // Widget bindings: focus the control of `field` (the required-field check);
  // the window moves the focus to the status list so that a value still being
  // typed reaches its field (FindByKey).
  virtual void focusFieldControl(const data::DataField& field) { (void)field; }
  virtual void commitTypedValue() {}
  // The hourglass cursor around reloads.
  virtual void setBusy(bool busy) { (void)busy; }
  // Called by SetEditState after the actions' availability changed: the
  // window arranges the toolbar, locks or unlocks its edits, applies the key
  // edit locks and refreshes the colours for the new state.
  virtual void refreshControls(EditState state) { (void)state; }

  void registerTable(data::TableCursor& table) { m_tables.push_back(&table); }
  // Leaves any edit state for browse without a question: input not yet
  // saved is dropped (a look-up that shows another record).
  void abandonEdits();
  // cdsMaster is read again from the list's current record.
  void reloadMasterData();
  QString text(const TwoWordings& wording) const { return wording.forCodePage(m_codePage); }
  // A Yes/No question to the user; true for Yes.
  bool ask(const QString& question);
  // An error's message, fields named by their labels in the registered datasets.
  QString messageOf(const std::exception& error) const;
  QString labelOf(const std::string& fieldName) const;

 private:
  void requireCurrentRecord();
  void positionMasterOnView();
  void onViewScrolled();
  void beforeApply();
  void afterApply();
  void applyOrRunHandlers();
  void saveEdit();
  void saveInquiry();
  bool duplicateKeyExists();

  data::Database& m_database;
  EditTableSetup m_setup;
  prompts::UserPrompts& m_questions;
  data::TableCursor m_master;
  data::TableCursor m_view;
  data::TTkoDataSetProvider m_provider;
  data::ClientDataSet m_masterData{"cdsMaster"};
  data::ClientDataSet m_updateBuffer{"cdsUpd"};
  std::vector<data::TableCursor*> m_tables;
  std::vector<data::ClientDataSet*> m_dataSets;
  ActionSet m_actions;
  StatusList m_status;
  EditState m_state = EditState::Init;
  data::Bookmark m_bookmark;
  int m_nestedChangeCount = 0;
  std::optional<std::int64_t> m_lastEnterMs;
  int m_codePage = data::TextCodec::processCodePage();
};

}  // namespace backoffice::framework
