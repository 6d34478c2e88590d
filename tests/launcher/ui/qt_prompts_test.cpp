// qt_prompts_test.cpp: the Qt message boxes behind the suite's prompts:
// icon, buttons and default button per box kind, the number each answer
// gives (a closed box answers as its escape button), the title, and the
// text shown without the line break a message leaves after its last line.
#include "qtcommon/qt_prompts.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QPushButton>
#include <QTest>

#include "gui_test_support.h"

namespace qtcommon {
namespace {

using prompts::BoxKind;

struct BoxCase {
  BoxKind kind;
  QMessageBox::Icon icon;
  QMessageBox::StandardButtons buttons;
  QMessageBox::StandardButton defaultButton;
  QMessageBox::StandardButton press;  // NoButton: close the box with Esc
  int expected;
};

// No TearDown is needed: the code page is given to each QtPrompts when it is built, so nothing
// global changes.
class QtPromptsTest : public launcheruitest::GuiTest {
 protected:

  // Shows a box of `kind`; while it is up, records what it looks like and
  // answers with `press`.
  int showAndAnswer(BoxKind kind, const std::string& text, QMessageBox::StandardButton press) {
    // Queued before box(), which blocks while the box is modal, so this callback does the reading
    // and the answering.
    launcheruitest::whenIdle([this, press] {
      QMessageBox* box = launcheruitest::activeModal<QMessageBox>();
      if (box == nullptr) return;
      seen = true;
      icon = box->icon();
      buttons = box->standardButtons();
      defaultButton = box->defaultButton() != nullptr ? box->standardButton(box->defaultButton()) : QMessageBox::NoButton;
      shownText = box->text();
      title = box->windowTitle();
      for (QAbstractButton* b : box->buttons()) buttonTexts << b->text();
      if (press == QMessageBox::NoButton)
        QTest::keyClick(box, Qt::Key_Escape);
      else
        box->button(press)->click();
    });
    // The third argument is the title. Passing it empty leaves the title given at construction on
    // the box, and the kind table checks for that title.
    return messageBox.box(kind, text, std::string());
  }

  // The code page passed here decides the button texts. The table's allowed set holds the texts
  // for 950, and 936 is checked below to give its own OK text.
  QtPrompts messageBox{QStringLiteral("鼎岳"), 950};
  bool seen = false;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  QMessageBox::StandardButtons buttons;
  QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
  QString shownText;
  QString title;
  QStringList buttonTexts;
};

TEST_F(QtPromptsTest, EachKindHasItsIconButtonsDefaultAndAnswer) {
  // The same rows as the dbtool box. Escape answers are checked by closing with Esc: Question
  // gives kButtonCancel, and YesNo gives kButtonNo.
  const BoxCase cases[] = {
      {BoxKind::Exclamation, QMessageBox::Warning, QMessageBox::Ok, QMessageBox::Ok, QMessageBox::Ok, prompts::kButtonOk},
      {BoxKind::Information, QMessageBox::Information, QMessageBox::Ok, QMessageBox::Ok, QMessageBox::NoButton,
       prompts::kButtonOk},
      {BoxKind::Error, QMessageBox::Critical, QMessageBox::Ok, QMessageBox::Ok, QMessageBox::Ok, prompts::kButtonOk},
      {BoxKind::Question, QMessageBox::Question, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
       QMessageBox::Cancel, QMessageBox::No, prompts::kButtonNo},
      {BoxKind::Question, QMessageBox::Question, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
       QMessageBox::Cancel, QMessageBox::NoButton, prompts::kButtonCancel},
      {BoxKind::YesNo, QMessageBox::Question, QMessageBox::Yes | QMessageBox::No, QMessageBox::No, QMessageBox::Yes,
       prompts::kButtonYes},
      {BoxKind::YesNo, QMessageBox::Question, QMessageBox::Yes | QMessageBox::No, QMessageBox::No,
       QMessageBox::NoButton, prompts::kButtonNo},
  };
  for (const BoxCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "kind " << static_cast<int>(c.kind) << " press " << c.press);
    // The fixture is shared across cases, so the flag and the appended button list are reset each
    // time.
    seen = false;
    buttonTexts.clear();
    EXPECT_EQ(showAndAnswer(c.kind, "text", c.press), c.expected);
    ASSERT_TRUE(seen);
    EXPECT_EQ(icon, c.icon);
    EXPECT_EQ(buttons, c.buttons);
    EXPECT_EQ(defaultButton, c.defaultButton);
    EXPECT_EQ(title, QStringLiteral("鼎岳"));
    // Only membership in the allowed set is checked, not which buttons each kind has.
    for (const QString& text : buttonTexts)
      EXPECT_TRUE(QStringList({"確定", "是(&Y)", "否(&N)", "取消"}).contains(text)) << text.toStdString();
  }
}

TEST_F(QtPromptsTest, TextIsShownWithoutTheLastLineBreakUnderTheTitleGiven) {
  // The text is passed as UTF-8 without code-page conversion, unlike the dbtool box; only the
  // trailing newline must be dropped.
  showAndAnswer(BoxKind::Information, "資料版本不一致\n請先進行【檔案維護】之【更版】作業!\n", QMessageBox::Ok);
  EXPECT_EQ(shownText, QStringLiteral("資料版本不一致\n請先進行【檔案維護】之【更版】作業!"));
  EXPECT_EQ(title, QStringLiteral("鼎岳"));  // no title given: the program's
  // This callback clicks Yes, so confirm() must return true, and it records the title so the test
  // can check that the one passed to confirm() replaces the program's title.
  launcheruitest::whenIdle([this] {
    if (QMessageBox* box = launcheruitest::activeModal<QMessageBox>()) {
      title = box->windowTitle();
      box->button(QMessageBox::Yes)->click();
    }
  });
  EXPECT_TRUE(messageBox.confirm("是否確定刪除?", "商品資料建檔"));
  EXPECT_EQ(title, QStringLiteral("商品資料建檔"));
  // Simplified script names OK in its own characters.
  QtPrompts simplified(QStringLiteral("晴禾台"), 936);
  // configure() only sets up the box, which is never shown, so no idle callback is needed to
  // answer it.
  QMessageBox box;
  simplified.configure(box, BoxKind::Information);
  EXPECT_EQ(box.button(QMessageBox::Ok)->text(), QStringLiteral("确定"));
}

// fatal() has no answer to return. The callback's OK click is what lets it end, and the test then
// checks the box's icon, buttons and text.
TEST_F(QtPromptsTest, FatalBoxIsACriticalBoxWithOk) {
  launcheruitest::whenIdle([this] {
    QMessageBox* box = launcheruitest::activeModal<QMessageBox>();
    if (box == nullptr) return;
    seen = true;
    icon = box->icon();
    buttons = box->standardButtons();
    shownText = box->text();
    box->button(QMessageBox::Ok)->click();
  });
  messageBox.fatal("請將之前錯誤訊息，告知設計人員。");
  ASSERT_TRUE(seen);
  EXPECT_EQ(icon, QMessageBox::Critical);
  EXPECT_EQ(buttons, QMessageBox::Ok);
  EXPECT_EQ(shownText, QStringLiteral("請將之前錯誤訊息，告知設計人員。"));
}

}  // namespace
}  // namespace qtcommon
