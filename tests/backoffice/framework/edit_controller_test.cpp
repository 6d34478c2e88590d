// edit_controller_test.cpp: the edit framework driven without windows over a
// real driver table (DRV_MAST, key D_NO, name D_NAME required): the actions
// offered in each state, the save sequence of add, modify and inquiry with
// its messages, the delete sequence with its question, the abandon and close
// questions, the Enter rule as the window feeds it, and refusals on a record
// deleted at another station.
#include <gtest/gtest.h>

#include <set>

#include "backoffice/data/data_fixture.h"
#include "backoffice/shell/framework/edit_controller.h"
#include "support/scripted_prompts.h"
#include "engine/engine.h"
#include "engine/table.h"

namespace {

using namespace backoffice::framework;
using backoffice::data::Database;
using backoffice::data::DataField;
using backoffice::data::FieldDef;
using A = FrameworkAction;

// The window caption; the abandon question ends with it in brackets, as the exit and close test
// checks.
const QString kCaption = QStringLiteral("司機資料維護");

// Builds the setup for DRV_MAST. D_NO is the key for updates, and the display labels feed refusal
// texts such as "【司機姓名】 不得空白!". The tests below show that a blank D_NAME is refused, while a blank
// D_NO is refused with "不可空白！".
EditTableSetup driverSetup() {
  FieldDef number;
  number.name = "D_NO";
  number.displayLabel = QStringLiteral("司機編號");
  number.keyForUpdate = true;
  FieldDef name;
  name.name = "D_NAME";
  name.displayLabel = QStringLiteral("司機姓名");
  return {"DRV_MAST", "DRV_MAST", {number, name}, {"D_NO"}, {"D_NAME"}, kCaption};
}

// The driver window as the framework sees it, recording the hooks it is given.
class DriverWindow : public EditController {
 public:
  // The questions object is the ScriptedPrompts each test loads with answers. The calls field
  // records hook names in the order the framework runs them, and tests clear it just before the
  // step they check.
  DriverWindow(Database& db, prompts::UserPrompts& questions) : EditController(db, driverSetup(), questions) {}
  std::vector<std::string> calls;

 protected:
  // Each override only records its name, or the field for focusFieldControl. Tests can then
  // compare whole hook sequences, such as BeforeAddPost, AfterApply, ApplyStep(false),
  // FocusFirstField after an add.
  void FocusFirstField() override { calls.push_back("FocusFirstField"); }
  void BeforeAddPost() override { calls.push_back("BeforeAddPost"); }
  void AfterApply() override { calls.push_back("AfterApply"); }
  void ApplyStep(bool before) override { calls.push_back(before ? "ApplyStep(true)" : "ApplyStep(false)"); }
  void focusFieldControl(const DataField& field) override { calls.push_back("focus " + field.name()); }
};

class EditControllerTest : public ::testing::Test {
 protected:
  // Seeds three drivers as records 1 to 3: A10, A20, B10. The tests rely on this order: the window
  // opens on A10, Next reaches A20, and Last reaches B10.
  EditControllerTest() : dir({"DRV_MAST"}) {
    dir.add("DRV_MAST", {{"D_NO", "A10"}, {"D_NAME", "王大明"}});
    dir.add("DRV_MAST", {{"D_NO", "A20"}, {"D_NAME", "李小華"}});
    dir.add("DRV_MAST", {{"D_NO", "B10"}, {"D_NAME", "陳志強"}});
  }
  // Each test gets a fresh Database over the same directory. It allows one lock attempt, and
  // create() runs before any action so the buffer already holds the list's first record.
  void SetUp() override {
    db = std::make_unique<Database>(dir.path());
    db->engine().settings().lockAttempts = 1;
    window = std::make_unique<DriverWindow>(*db, questions);
    window->create();
  }
  // Releases the window before the database it was constructed over. The exit and close test also
  // calls this pair directly to get a new window per case.
  void TearDown() override {
    window.reset();
    db.reset();
  }

  // Reads the edit buffer (masterData), not the list (view()). Several tests check both to show
  // they can differ, for example after an add.
  QString field(const char* name) { return window->masterData().fieldByName(name).asString(); }
  // Puts the buffer into edit only when it is in Browse. In add the buffer is already in insert,
  // as the add test asserts, and is typed into as it stands.
  void type(const char* name, const QString& value) {
    auto& cds = window->masterData();
    if (cds.state() == backoffice::data::DataSetState::Browse) cds.edit();
    cds.fieldByName(name).setString(value);
  }
  // Returns an empty StatusLine when nothing was shown, so comparisons fail instead of reading
  // past the end.
  StatusLine lastLine() {
    const auto& lines = window->statusList().lines();
    return lines.empty() ? StatusLine{} : lines.back();
  }
  // Reads the rows straight from the table file through the fixture, so it reports what was
  // written, not what the window holds. Entries are "D_NO=D_NAME" strings.
  std::set<QString> storedNames() {
    std::set<QString> out;
    for (auto& row : dir.rows("DRV_MAST")) out.insert(row.at("D_NO") + "=" + row.at("D_NAME"));
    return out;
  }

  datatest::DataDir dir;
  testsupport::ScriptedPrompts questions;
  std::unique_ptr<Database> db;
  std::unique_ptr<DriverWindow> window;
};

// The colour is part of the comparison: refusals are expected in red and successes in blue.
const StatusLine red(const char* text) { return {QString::fromUtf8(text), StatusColour::Red}; }
const StatusLine blue(const char* text) { return {QString::fromUtf8(text), StatusColour::Blue}; }

TEST_F(EditControllerTest, EachStateOffersExactlyItsActions) {
  const std::vector<A> browse{A::Exit, A::Add,  A::Inquiry, A::Modify,  A::Delete,
                              A::First, A::Last, A::Prior,  A::Next, A::Refresh, A::ClearStatus};
  EXPECT_EQ(window->editState(), EditState::Browse);
  EXPECT_EQ(window->actions().offered(), browse);
  EXPECT_EQ(field("D_NO"), "A10");  // the buffer holds the list's first record

  struct Case {
    A action;
    EditState state;
  } cases[] = {{A::Add, EditState::Add}, {A::Inquiry, EditState::Inquiry}, {A::Modify, EditState::Modify}};
  // Add, inquiry and modify each offer only Exit and Save. Add is reported NotOffered while one of
  // them is active.
  for (const Case& c : cases) {
    SCOPED_TRACE(definitionOf(c.action).name);
    ASSERT_EQ(window->perform(c.action), PerformResult::Done);
    EXPECT_EQ(window->editState(), c.state);
    EXPECT_EQ(window->actions().offered(), (std::vector<A>{A::Exit, A::Save}));
    EXPECT_EQ(window->perform(A::Add), PerformResult::NotOffered);
    // Tag-2 actions follow the focused control in the edit states.
    window->actions().registerControl(A::List, "DBEdit1");
    window->actions().focusChanged(window->editState(), "DBEdit1");
    EXPECT_EQ(window->actions().offered(), (std::vector<A>{A::Exit, A::List, A::Save}));
    window->actions().focusChanged(window->editState(), "DBEdit2");
    EXPECT_FALSE(window->actions().isOffered(A::List));
    // Esc in an edit state asks the abandon question. Answered Yes, the window stays open and
    // returns to the full browse set.
    questions.answer(true);
    EXPECT_EQ(window->escape(), CloseOutcome::Stay);
    EXPECT_EQ(window->editState(), EditState::Browse);
    EXPECT_EQ(window->actions().offered(), browse);
  }
}

TEST_F(EditControllerTest, AddSavesRecordsOneAfterAnother) {
  window->perform(A::Add);
  // With nothing typed the save is refused and add continues.
  window->perform(A::Save);  // nothing typed
  EXPECT_EQ(lastLine(), red("不可空白！"));
  EXPECT_EQ(window->editState(), EditState::Add);

  for (const char* key : {"C10", "C20"}) {
    SCOPED_TRACE(key);
    window->calls.clear();
    type("D_NO", QString::fromLatin1(key));
    type("D_NAME", QStringLiteral("新司機"));
    window->perform(A::Save);
    EXPECT_EQ(lastLine(), blue("存檔完成ＯＫ！"));
    // After a successful save the state stays add with a blank buffer in insert, so the next key
    // can be typed at once. Meanwhile the list shows the record just stored.
    EXPECT_EQ(window->editState(), EditState::Add);
    EXPECT_EQ(window->view().fieldText("D_NO"), key);  // the list moved to the new record
    EXPECT_EQ(field("D_NO"), "");                      // and the buffer is blank again
    EXPECT_EQ(window->masterData().state(), backoffice::data::DataSetState::Insert);
    EXPECT_EQ(window->calls,
              (std::vector<std::string>{"BeforeAddPost", "AfterApply", "ApplyStep(false)", "FocusFirstField"}));
  }
  EXPECT_TRUE(storedNames().count(QStringLiteral("C20=新司機")));
  // Three seeded records plus C10 and C20 make five.
  EXPECT_EQ(storedNames().size(), 5u);
}

TEST_F(EditControllerTest, AddRefusesAnExistingKeyAndAMissingName) {
  // Raw file bytes are taken as a baseline: each refused save below must leave the table byte for
  // byte unchanged.
  const std::string before = dir.bytes("DRV_MAST");
  window->perform(A::Add);
  type("D_NO", QStringLiteral("A20"));
  type("D_NAME", QStringLiteral("重複"));
  window->perform(A::Save);
  EXPECT_EQ(lastLine(), red("過帳失敗,資料已存在!"));
  EXPECT_EQ(window->editState(), EditState::Add);
  EXPECT_EQ(field("D_NO"), "A20");  // the typed record stays for correction
  EXPECT_EQ(dir.bytes("DRV_MAST"), before);

  // Corrected key, name cleared: the post is refused naming the field.
  window->calls.clear();
  type("D_NO", QStringLiteral("A30"));
  type("D_NAME", QString());
  window->perform(A::Save);
  EXPECT_EQ(lastLine(), red("【司機姓名】 不得空白!"));
  // The refusal runs none of the save hooks, only focusing the named field.
  EXPECT_EQ(window->calls, std::vector<std::string>{"focus D_NAME"});
  EXPECT_EQ(window->editState(), EditState::Add);
  EXPECT_EQ(dir.bytes("DRV_MAST"), before);

  type("D_NAME", QStringLiteral("補上"));
  window->perform(A::Save);
  EXPECT_EQ(lastLine(), blue("存檔完成ＯＫ！"));
  EXPECT_TRUE(storedNames().count(QStringLiteral("A30=補上")));
}

TEST_F(EditControllerTest, ModifyWithoutChangeReturnsToBrowseAndWithChangeWrites) {
  // Moves from A10 to A20.
  window->perform(A::Next);
  ASSERT_EQ(field("D_NO"), "A20");
  window->perform(A::Modify);
  window->perform(A::Save);
  // Unlike add, modify returns to browse after saving, both with and without a change.
  EXPECT_EQ(lastLine(), blue("資料無異動。"));
  EXPECT_EQ(window->editState(), EditState::Browse);

  window->perform(A::Modify);
  window->calls.clear();
  type("D_NAME", QStringLiteral("李大華"));
  window->perform(A::Save);
  EXPECT_EQ(lastLine(), blue("存檔完成ＯＫ！"));
  EXPECT_EQ(window->editState(), EditState::Browse);
  EXPECT_EQ(field("D_NAME"), QStringLiteral("李大華"));
  EXPECT_TRUE(storedNames().count(QStringLiteral("A20=李大華")));
  // Modify's hooks start with ApplyStep(true), where add's start with BeforeAddPost.
  EXPECT_EQ(window->calls, (std::vector<std::string>{"ApplyStep(true)", "AfterApply", "ApplyStep(false)",
                                                     "FocusFirstField"}));

  // Only the spare buffer changed: the apply hooks run without an apply.
  const std::string before = dir.bytes("DRV_MAST");
  window->perform(A::Modify);
  window->calls.clear();
  // Only the spare buffer gains a row, with NO1 set. PendingChangeCount counts it, and the save
  // runs the full hook sequence while DRV_MAST's bytes stay unchanged.
  window->updateBuffer().append();
  window->updateBuffer().fieldByName("NO1").setString(QStringLiteral("01"));
  window->updateBuffer().post();
  EXPECT_EQ(window->PendingChangeCount(), 1);
  window->perform(A::Save);
  EXPECT_EQ(lastLine(), blue("存檔完成ＯＫ！"));
  EXPECT_EQ(window->calls, (std::vector<std::string>{"ApplyStep(true)", "AfterApply", "ApplyStep(false)",
                                                     "FocusFirstField"}));
  EXPECT_EQ(dir.bytes("DRV_MAST"), before);
}

TEST_F(EditControllerTest, InquiryFindsByKeyPrefix) {
  struct Case {
    const char* typed;
    StatusLine message;
    EditState after;
    const char* listKey;  // the list's record afterwards; nullptr: not checked
  } cases[] = {
      {"A2", blue("查詢ＯＫ！"), EditState::Browse, "A20"},
      {"C", red("找不到符合條件資料"), EditState::Inquiry, nullptr},
      {"A3", red("找不到符合條件資料"), EditState::Inquiry, nullptr},
      {"", red("不可空白！"), EditState::Inquiry, "A10"},  // nothing typed: the list went to its first record
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    // Each case starts from B10, so landing on A20 proves the search moved the list.
    window->perform(A::Last);
    window->perform(A::Inquiry);
    if (*c.typed) type("D_NO", QString::fromLatin1(c.typed));
    window->perform(A::Save);
    const auto& lines = window->statusList().lines();
    // Returning to browse adds a separator after the message.
    const StatusLine shown = c.after == EditState::Browse ? lines[lines.size() - 2] : lines.back();
    EXPECT_EQ(shown, c.message);
    EXPECT_EQ(window->editState(), c.after);
    if (c.listKey != nullptr) {
      EXPECT_EQ(window->view().fieldText("D_NO"), c.listKey);
    }
    if (c.after == EditState::Browse) {
      EXPECT_EQ(field("D_NO"), c.listKey);
    }
    // Leaves inquiry with a Yes to the abandon question, so the next case starts from browse.
    if (window->editState() != EditState::Browse) {
      questions.answer(true);
      window->escape();
    }
  }
}

TEST_F(EditControllerTest, DeleteAsksAndRemovesTheRecord) {
  window->perform(A::Next);
  // Only the question's text is checked. All three records remain.
  window->perform(A::Delete);  // answered No
  EXPECT_EQ(questions.asked().back(), "是否確定刪除?");
  EXPECT_EQ(storedNames().size(), 3u);

  questions.answer(true);
  window->calls.clear();
  window->perform(A::Delete);
  EXPECT_EQ(window->editState(), EditState::Browse);
  EXPECT_EQ(storedNames(), (std::set<QString>{QStringLiteral("A10=王大明"), QStringLiteral("B10=陳志強")}));
  // Deleting A20 leaves the buffer on B10. The first two hooks are FocusFirstField, then
  // ApplyStep(true).
  EXPECT_EQ(field("D_NO"), "B10");  // the buffer follows the list to the next record
  EXPECT_EQ(window->calls[0], "FocusFirstField");
  EXPECT_EQ(window->calls[1], "ApplyStep(true)");

  // The last record: the list goes back to its first.
  window->perform(A::Last);
  questions.answer(true);
  // Deleting B10, the last record, sends the list back to A10, leaving one record.
  window->perform(A::Delete);
  EXPECT_EQ(field("D_NO"), "A10");
  EXPECT_EQ(storedNames().size(), 1u);
}

// Another station marks a record deleted.
void deleteElsewhere(const datatest::DataDir& dir, std::uint32_t recordNumber) {
  // A separate Engine opens the table as a second station would: go to the record, lock it, mark
  // it deleted and write. Record numbers are physical positions: 1 is A10 and 2 is A20. The result
  // of closeAll is discarded.
  engine::Engine e;
  engine::Table* t = e.open(dir.table("DRV_MAST"));
  ASSERT_NE(t, nullptr);
  ASSERT_TRUE(t->go(recordNumber).ok());
  ASSERT_TRUE(t->lockRecord(recordNumber).ok());
  t->markDeleted();
  ASSERT_TRUE(t->write().ok());
  (void)e.closeAll();
}

// Older data may hold one key twice: a save or a delete acts on the record
// the user is on, never merely on the first with that key.
TEST_F(EditControllerTest, OlderDataHoldingAKeyTwiceHasTheRecordOnScreenWritten) {
  // The second A10 is record 4. First then Next lands on it, so the list orders it straight after
  // record 1.
  dir.add("DRV_MAST", {{"D_NO", "A10"}, {"D_NAME", "重號司機"}});  // record 4
  window->perform(A::First);
  window->perform(A::Next);
  ASSERT_EQ(window->view().recordNumber(), 4u);
  window->perform(A::Modify);
  type("D_NAME", QStringLiteral("改第二筆"));
  window->perform(A::Save);
  EXPECT_EQ(lastLine(), blue("存檔完成ＯＫ！"));
  const auto rows = dir.rows("DRV_MAST");
  // Record 1, with the same key, keeps its name; only record 4 was rewritten. The delete that
  // follows removes record 4 alone.
  EXPECT_EQ(rows[0].at("D_NAME"), QStringLiteral("王大明"));
  EXPECT_EQ(rows[3].at("D_NAME"), QStringLiteral("改第二筆"));

  questions.answer(true);
  ASSERT_EQ(window->view().recordNumber(), 4u);
  window->perform(A::Delete);
  EXPECT_EQ(storedNames(), (std::set<QString>{"A10=王大明", "A20=李小華", "B10=陳志強"}));
}

TEST_F(EditControllerTest, ARecordDeletedElsewhereRefusesEveryRecordAction) {
  // Record 1 is the one the window opened on. Each record action is refused in browse, and even
  // Delete asks no question.
  deleteElsewhere(dir, 1);
  for (A action : {A::Modify, A::Delete, A::Inquiry}) {
    SCOPED_TRACE(definitionOf(action).name);
    window->perform(action);
    EXPECT_EQ(lastLine(), red("本操作無效！"));
    EXPECT_EQ(window->editState(), EditState::Browse);
  }
  EXPECT_TRUE(questions.asked().empty());
}

TEST_F(EditControllerTest, FailedSavesNameTheCauseInChinese) {
  // A character Big5 cannot hold: refused at the post, naming the field.
  window->perform(A::Add);
  type("D_NO", QStringLiteral("E10"));
  // The emoji cannot be stored in Big5. The save is refused in add, and the message carries the
  // field's label.
  type("D_NAME", QStringLiteral("王\U0001F600"));
  window->perform(A::Save);
  EXPECT_EQ(lastLine(), red("【司機姓名】含有無法儲存的字元"));
  EXPECT_EQ(window->editState(), EditState::Add);
  questions.answer(true);
  window->escape();

  // Modify of a record another station deleted meanwhile: the typing is
  // dropped, the state stays modify.
  window->perform(A::Next);
  window->perform(A::Modify);
  type("D_NAME", QStringLiteral("晚了"));
  deleteElsewhere(dir, 2);
  window->perform(A::Save);
  EXPECT_EQ(lastLine(), red("過帳失敗,找不到原資料，可能已被其他工作站刪除"));
  EXPECT_EQ(window->editState(), EditState::Modify);
  // A change count of zero shows the typed name was dropped while modify continues.
  EXPECT_EQ(window->masterData().changeCount(), 0);
  EXPECT_FALSE(storedNames().count(QStringLiteral("A20=晚了")));
}

TEST_F(EditControllerTest, ExitAndCloseAskOnlyWhereTypingIsLost) {
  const std::string abandon = "是否放棄增修？【司機資料維護】";
  struct Case {
    const char* name;
    A enter;       // the state entered from browse
    bool close;    // close the window (else Esc)
    // When no answer is queued, the question count must not grow.
    int answer;    // -1: no answer expected (no question)
    CloseOutcome outcome;
    EditState after;
  } cases[] = {
      {"Esc in browse", A::ClearStatus, false, -1, CloseOutcome::CloseWindow, EditState::Browse},
      {"Esc in add, No", A::Add, false, 0, CloseOutcome::Stay, EditState::Add},
      {"Esc in add, Yes", A::Add, false, 1, CloseOutcome::Stay, EditState::Browse},
      {"close in modify, No", A::Modify, true, 0, CloseOutcome::Stay, EditState::Modify},
      {"close in add, Yes", A::Add, true, 1, CloseOutcome::CloseWindow, EditState::Add},
      {"close in inquiry", A::Inquiry, true, -1, CloseOutcome::Stay, EditState::Browse},
      {"close in browse", A::ClearStatus, true, -1, CloseOutcome::CloseWindow, EditState::Browse},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Only the window and database are rebuilt; the directory is shared, and no case saves
    // anything.
    TearDown();  // a fresh window for each case
    SetUp();
    window->perform(c.enter);
    if (c.answer >= 0) questions.answer(c.answer == 1);
    // Counted after queuing the answer, so each question asked adds exactly one.
    const std::size_t asked = questions.asked().size();
    const CloseOutcome outcome = c.close ? window->closeRequested() : window->escape();
    EXPECT_EQ(outcome, c.outcome);
    EXPECT_EQ(window->editState(), c.after);
    EXPECT_EQ(questions.asked().size(), asked + (c.answer >= 0 ? 1 : 0));
    if (c.answer >= 0) {
      EXPECT_EQ(questions.asked().back(), abandon);
    }
  }
}

TEST_F(EditControllerTest, DoubleEnterSavesAndSingleEnterMovesOn) {
  // The arguments are a time in milliseconds and whether the focus is in a grid. In browse the
  // result is nullopt.
  EXPECT_EQ(window->enterPressed(1000, false), std::nullopt);  // browse: the key is left alone
  window->perform(A::Add);
  type("D_NO", QStringLiteral("D10"));
  type("D_NAME", QStringLiteral("快速"));
  EXPECT_EQ(window->enterPressed(2000, false), EnterOutcome::MoveToNextTab);
  // Each press becomes the reference for the next. 2300 is 300 ms after 2000, so it leaves to the
  // grid. 2549 is 249 ms after 2300, so it saves.
  EXPECT_EQ(window->enterPressed(2300, true), EnterOutcome::LeaveToGrid);
  EXPECT_EQ(window->enterPressed(2549, false), EnterOutcome::Save);
  EXPECT_EQ(lastLine(), blue("存檔完成ＯＫ！"));
  EXPECT_TRUE(storedNames().count(QStringLiteral("D10=快速")));
}

TEST_F(EditControllerTest, SimplifiedTwinsUnderCodePage936) {
  // Code page 936 swaps each message for its simplified twin.
  window->setCodePage(936);
  window->perform(A::Modify);
  window->perform(A::Save);
  EXPECT_EQ(lastLine(), blue("资料无异动。"));
  window->perform(A::Add);
  type("D_NO", QStringLiteral("A10"));
  type("D_NAME", QStringLiteral("重複"));
  window->perform(A::Save);
  EXPECT_EQ(lastLine(), red("过帐失败,资料已存在!"));
}

}  // namespace
