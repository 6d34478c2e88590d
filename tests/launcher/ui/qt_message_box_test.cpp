// qt_message_box_test.cpp: the Qt message box behind dbtool's interface:
// icon, buttons and default button per box kind, the number each answer
// gives (a closed box answers as its escape button), and the text turned
// from the active code page into Unicode.
#include "launcher/ui/qt_message_box.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QPushButton>
#include <QTest>

#include "dbtool/code_page.h"
#include "gui_test_support.h"

namespace launcher::ui {
namespace {

using dbtool::BoxKind;

// One row of the kind table: how the box must look for `kind`, which button the test presses, and
// the dbtool answer number expected back.
struct BoxCase {
  BoxKind kind;
  QMessageBox::Icon icon;
  QMessageBox::StandardButtons buttons;
  QMessageBox::StandardButton defaultButton;
  QMessageBox::StandardButton press;  // NoButton: close the box with Esc
  int expected;
};

class QtMessageBoxTest : public launcheruitest::GuiTest {
 protected:
  // Sets the active code page back to 0 after each test, since the code-page test changes this
  // shared setting.
  void TearDown() override { dbtool::setActiveCodePage(0); }

  // Shows a box of `kind`; while it is up, records what it looks like and
  // answers with `press`.
  int showAndAnswer(BoxKind kind, const std::string& text, QMessageBox::StandardButton press) {
    // Queued before show(), which does not return while the box is modal; the callback is what
    // reads the box and answers it, so the fields are filled by the time show() returns.
    launcheruitest::whenIdle([this, press] {
      QMessageBox* box = launcheruitest::activeModal<QMessageBox>();
      // With no modal box up, the callback records nothing and `seen` stays false, which the
      // test's ASSERT_TRUE(seen) reports.
      if (box == nullptr) return;
      seen = true;
      icon = box->icon();
      buttons = box->standardButtons();
      // defaultButton() is null when the box has none; otherwise it is mapped back to its standard
      // button so it compares with the table's value.
      defaultButton = box->defaultButton() != nullptr ? box->standardButton(box->defaultButton()) : QMessageBox::NoButton;
      shownText = box->text();
      title = box->windowTitle();
      for (QAbstractButton* b : box->buttons()) buttonTexts << b->text();
      // Esc makes the box answer as its escape button. Per the table that is OK for Information,
      // Cancel for Question and No for YesNo.
      if (press == QMessageBox::NoButton)
        QTest::keyClick(box, Qt::Key_Escape);
      else
        box->button(press)->click();
    });
    return messageBox.show(kind, text);
  }

  QtMessageBox messageBox{QStringLiteral("鼎岳")};
  bool seen = false;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  QMessageBox::StandardButtons buttons;
  QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
  QString shownText;
  QString title;
  QStringList buttonTexts;
};

TEST_F(QtMessageBoxTest, EachKindHasItsIconButtonsDefaultAndAnswer) {
  // Kinds with more than one button appear twice, once with a button pressed and once closed with
  // Esc. For example, Question closed gives kButtonCancel, and YesNo closed gives kButtonNo.
  const BoxCase cases[] = {
      {BoxKind::Exclamation, QMessageBox::Warning, QMessageBox::Ok, QMessageBox::Ok, QMessageBox::Ok, dbtool::kButtonOk},
      {BoxKind::Information, QMessageBox::Information, QMessageBox::Ok, QMessageBox::Ok, QMessageBox::NoButton,
       dbtool::kButtonOk},
      {BoxKind::Error, QMessageBox::Critical, QMessageBox::Ok, QMessageBox::Ok, QMessageBox::Ok, dbtool::kButtonOk},
      {BoxKind::Question, QMessageBox::Question, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
       QMessageBox::Cancel, QMessageBox::No, dbtool::kButtonNo},
      {BoxKind::Question, QMessageBox::Question, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
       QMessageBox::Cancel, QMessageBox::NoButton, dbtool::kButtonCancel},
      {BoxKind::YesNo, QMessageBox::Question, QMessageBox::Yes | QMessageBox::No, QMessageBox::No, QMessageBox::Yes,
       dbtool::kButtonYes},
      {BoxKind::YesNo, QMessageBox::Question, QMessageBox::Yes | QMessageBox::No, QMessageBox::No,
       QMessageBox::NoButton, dbtool::kButtonNo},
  };
  for (const BoxCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "kind " << static_cast<int>(c.kind) << " press " << c.press);
    // The fixture is reused across iterations, so the flag and the appended button list are reset
    // for each case; the other fields are overwritten by each callback.
    seen = false;
    buttonTexts.clear();
    EXPECT_EQ(showAndAnswer(c.kind, "text", c.press), c.expected);
    ASSERT_TRUE(seen);
    EXPECT_EQ(icon, c.icon);
    EXPECT_EQ(buttons, c.buttons);
    EXPECT_EQ(defaultButton, c.defaultButton);
    EXPECT_EQ(title, QStringLiteral("鼎岳"));
    // Button texts are checked only against the allowed set, not against the buttons each kind
    // should have.
    for (const QString& text : buttonTexts)
      EXPECT_TRUE(QStringList({"確定", "是(&Y)", "否(&N)", "取消"}).contains(text)) << text.toStdString();
  }
}

TEST_F(QtMessageBoxTest, CodePageTextIsShownAsUnicodeWithoutTheLastLineBreak) {
  // For each page, fromUtf8 encodes the text into the active code page, and the box must turn it
  // back into the same Unicode.
  for (int codePage : {950, 936}) {
    SCOPED_TRACE(codePage);
    dbtool::setActiveCodePage(codePage);
    // The traditional-script text goes with 950 and the simplified-script text with 936.
    const char* lines = codePage == 936 ? "资料版本不一致\n请先进行档案维护\n" : "資料版本不一致\n請先進行【檔案維護】之【更版】作業!\n";
    showAndAnswer(BoxKind::Information, dbtool::fromUtf8(lines), QMessageBox::Ok);
    QString expected = QString::fromUtf8(lines);
    // Both texts end with a newline; chop(1) removes it because the box shows the text without it.
    expected.chop(1);
    EXPECT_EQ(shownText, expected);
  }
}

// fatal() returns no answer, so the test checks only the box's look, and that the callback's OK
// click lets the call return.
TEST_F(QtMessageBoxTest, FatalBoxIsACriticalBoxWithOk) {
  launcheruitest::whenIdle([this] {
    QMessageBox* box = launcheruitest::activeModal<QMessageBox>();
    if (box == nullptr) return;
    seen = true;
    icon = box->icon();
    buttons = box->standardButtons();
    shownText = box->text();
    box->button(QMessageBox::Ok)->click();
  });
  messageBox.fatal(dbtool::fromUtf8("請將之前錯誤訊息，告知設計人員。"));
  ASSERT_TRUE(seen);
  EXPECT_EQ(icon, QMessageBox::Critical);
  EXPECT_EQ(buttons, QMessageBox::Ok);
  EXPECT_EQ(shownText, QStringLiteral("請將之前錯誤訊息，告知設計人員。"));
}

}  // namespace
}  // namespace launcher::ui
