// framework_rules_test.cpp: the edit framework's rules that need no table:
// the status list's separator and 500-line rules and beeps, the double-Enter
// timing, the required-field check's zero and blank refusals, the
// translation of data-layer errors, and action availability by Tag.
#include <gtest/gtest.h>

#include "backoffice/data/client_dataset.h"
#include "backoffice/data/data_error.h"
#include "backoffice/data/database.h"
#include "backoffice/shell/framework/edit_controller.h"
#include "support/scripted_prompts.h"

namespace {

using namespace backoffice::framework;
using backoffice::data::DataError;
using backoffice::data::DataErrorKind;

TEST(StatusListTest, SeparatorsReplaceAndBeepsSkipNavy) {
  StatusList list;
  int beeps = 0;
  list.setBeep([&] { ++beeps; });
  // A second empty Navy line is dropped, and the red line takes the empty line's place. Red and
  // blue beep and Navy does not, which gives two beeps. After the separator, lastText is empty.
  list.show(QString(), StatusColour::Navy);
  list.show(QString(), StatusColour::Navy);  // never two empty lines in a row
  EXPECT_EQ(list.lines().size(), 1u);
  list.show(QStringLiteral("錯"), StatusColour::Red);  // replaces the empty line
  list.show(QStringLiteral("好"), StatusColour::Blue);
  list.show(QString(), StatusColour::Navy);
  EXPECT_EQ(list.lines(), (std::vector<StatusLine>{{QStringLiteral("錯"), StatusColour::Red},
                                                   {QStringLiteral("好"), StatusColour::Blue},
                                                   {QString(), StatusColour::Navy}}));
  EXPECT_EQ(beeps, 2);
  EXPECT_EQ(list.lastText(), QString());
  EXPECT_EQ(rgbOf(StatusColour::Red), 0xFF0000u);
  EXPECT_EQ(rgbOf(StatusColour::Blue), 0x0000FFu);
  EXPECT_EQ(rgbOf(StatusColour::Navy), 0x000080u);
}

TEST(StatusListTest, StartsAgainEmptyOnceOver500Lines) {
  StatusList list;
  // Showing kMaxLines + 1 lines keeps all 501. Only the next show clears the list, and then it
  // holds just that line.
  for (int i = 0; i < StatusList::kMaxLines + 1; ++i) list.show(QString::number(i), StatusColour::Blue);
  EXPECT_EQ(list.lines().size(), 501u);  // clearing happens on the next line, not at 500
  list.show(QStringLiteral("next"), StatusColour::Red);
  EXPECT_EQ(list.lines(), (std::vector<StatusLine>{{QStringLiteral("next"), StatusColour::Red}}));
}

TEST(EnterRuleTest, QuarterSecondSeparatesSaveFromMove) {
  struct Case {
    std::optional<std::int64_t> previous;
    std::int64_t now;
    bool inGrid;
    EnterOutcome expected;
  } cases[] = {
      {std::nullopt, 0, false, EnterOutcome::MoveToNextTab},
      {1000, 1249, false, EnterOutcome::Save},
      {1000, 1249, true, EnterOutcome::Save},  // a quick double Enter saves even in a grid
      {1000, 1250, false, EnterOutcome::MoveToNextTab},
      {1000, 1250, true, EnterOutcome::LeaveToGrid},
      {1000, 900, false, EnterOutcome::MoveToNextTab},  // the clock went back
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.now);
    EXPECT_EQ(decideEnter(c.previous, c.now, c.inGrid), c.expected);
  }
}

TEST(RequiredFieldsTest, ZeroIsRoundedHalfToEvenAndBlankIsRefused) {
  backoffice::data::Database db;
  testsupport::ScriptedPrompts questions;
  // An empty setup over a default Database is enough, because these checks take the dataset as
  // their argument.
  EditController controller(db, {}, questions);
  backoffice::data::FieldDef amount;
  amount.name = "E_SUM";
  amount.type = backoffice::data::FieldType::Currency;
  amount.displayLabel = QStringLiteral("金額");
  amount.required = true;
  backoffice::data::FieldDef name;
  name.name = "V_NAME";
  name.type = backoffice::data::FieldType::String;
  name.required = true;
  backoffice::data::ClientDataSet cds;
  cds.createDataSet({amount, name});
  struct Case {
    double amount;
    const char* name;
    const char* refusal;  // nullptr: passes
  } cases[] = {
      {0.4, "x", "【金額】 不得零!"}, {0.5, "x", "【金額】 不得零!"}, {0.6, "x", nullptr},
      {-0.6, "x", nullptr},         {1.5, "", "【V_NAME】 不得空白!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.amount);
    cds.edit();
    cds.fieldByName("E_SUM").setFloat(c.amount);
    cds.fieldByName("V_NAME").setString(QString::fromUtf8(c.name));
    try {
      controller.CheckRequiredFields(cds);
      EXPECT_EQ(c.refusal, nullptr);
    } catch (const FrameworkError& e) {
      ASSERT_NE(c.refusal, nullptr);
      EXPECT_EQ(e.text(), QString::fromUtf8(c.refusal));
    }
    // Cancel restores the dataset before the next case edits it again.
    cds.cancel();
  }
  // The zeroed currency field holds 0, not null.
  controller.ZeroNumericFields(cds);
  EXPECT_EQ(cds.fieldByName("E_SUM").asCurrency().units(), 0);
  EXPECT_FALSE(cds.fieldByName("E_SUM").isNull());
}

TEST(ErrorTextTest, EnglishFieldPhrasesBecomeChinese) {
  // The English required-field phrases become 不可空白 and keep their field part. A FrameworkError's
  // text passes through unchanged.
  EXPECT_EQ(statusTextOfError(DataError(DataErrorKind::FieldRequired, "Field 'V_NAME' must have a value")),
            QStringLiteral("欄位 'V_NAME' 不可空白"));
  EXPECT_EQ(statusTextOfError(std::runtime_error("field value required")), QStringLiteral("field 不可空白"));
  EXPECT_EQ(statusTextOfError(FrameworkError(QStringLiteral("本操作無效！"))), QStringLiteral("本操作無效！"));
  // Returning an empty label makes the message fall back to the field's name, as V_NO shows.
  const FieldLabelLookup labels = [](const std::string& name) {
    return name == "V_NAME" ? QStringLiteral("客戶名稱") : QString();
  };
  struct Case {
    DataErrorKind kind;
    const char* field;
    int codePage;
    const char* expected;
  } cases[] = {
      {DataErrorKind::NotInCodePage, "V_NAME", 950, "【客戶名稱】含有無法儲存的字元"},
      {DataErrorKind::FieldTooLong, "V_NO", 950, "【V_NO】長度超過限制"},  // no label: the field's name
      {DataErrorKind::Locked, "", 936, "资料使用中，请稍后再试"},
      {DataErrorKind::RecordChanged, "", 950, "資料已被其他工作站異動或刪除"},
      {DataErrorKind::Engine, "", 950, "disk full"},  // other kinds keep their message
  };
  // Locked and record-changed errors get fixed texts, in simplified form under code page 936. The
  // Engine kind keeps its own message.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    EXPECT_EQ(statusTextOfError(DataError(c.kind, "disk full", c.field), c.codePage, labels),
              QString::fromUtf8(c.expected));
  }
}

TEST(ActionSetTest, TagsDecideAvailabilityAndDeleteKeepsBrowseActions) {
  ActionSet actions;
  // Print is given Tag 0, which makes it offered in browse while Save is not. The delete state
  // offers exactly the browse set. Copy offers only Exit and Save.
  EXPECT_FALSE(actions.availability(FrameworkAction::PageUp).visible);  // hidden at design time
  actions.setTag(FrameworkAction::Print, 0);  // a window that prints from browse
  actions.applyTags(EditState::Browse);
  EXPECT_TRUE(actions.isOffered(FrameworkAction::Print));
  EXPECT_FALSE(actions.isOffered(FrameworkAction::Save));
  const auto browse = actions.offered();
  actions.applyTags(EditState::Delete);
  EXPECT_EQ(actions.offered(), browse);
  actions.applyTags(EditState::Copy);
  EXPECT_EQ(actions.offered(), (std::vector<FrameworkAction>{FrameworkAction::Exit, FrameworkAction::Save}));
}

}  // namespace
