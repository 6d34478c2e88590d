// office_keys_test.cpp: the master windows inside the real main window,
// worked key by key as a clerk works them. These run offscreen with the
// other window tests and again on the xcb platform under Xvfb with a window
// manager (backoffice_forms_xcb_test), where the platform's own key bindings
// (Ctrl+E "end of line" in a line edit, Ctrl+W "close" of the MDI frame)
// would otherwise take the window's keys.
#include <QListWidget>
#include <QScreen>

#include <QMenu>
#include <QMenuBar>
#include <QTableView>

#include "backoffice/shell/forms/tfbase_form1.h"
#include "engine/engine.h"
#include "engine/table.h"
#include "office_fixture.h"

namespace {

using backoffice::framework::EditState;
using backoffice::forms::TFBaseForm7;
using officetest::press;
using officetest::type;

class OfficeKeys : public officetest::OfficeTest {
 protected:
  OfficeKeys() {
    dir.add("PRD_MAST", {{"P_NO", "A001"}, {"P_NAME", "豬肉漢堡"}, {"P_PRICE", "25"}, {"P_AMOUNT", "514"},
                         {"P_SORT", "1"}});
    dir.add("PRD_MAST", {{"P_NO", "B001"}, {"P_NAME", "白土司"}, {"P_PRICE", "30"}, {"P_AMOUNT", "80"},
                         {"P_SORT", "2"}});
    dir.add("VND_MAST", {{"V_NO", "00001"}, {"V_NAME", "元氣早餐店"}, {"V_SORT", "1"}});
  }
  QWidget* focus() const { return QApplication::focusWidget(); }
};

TEST_F(OfficeKeys, EveryActionKeyActsWhereverTheFocusIs) {
  auto* w = qobject_cast<backoffice::forms::TFBaseForm1*>(open("PRD_MAST"));
  ASSERT_NE(w, nullptr);
  QWidget* list = w->grid();
  EXPECT_EQ(focus(), list) << "the list takes the keys when the window opens";

  press("Ctrl+A");
  ASSERT_EQ(w->editState(), EditState::Add);
  EXPECT_EQ(focus(), edit(w, "DBEdit1"));
  type(QStringLiteral("Z900"));
  press(Qt::Key_Tab);
  type(QStringLiteral("測試漢堡"));
  press("Ctrl+W");  // in a line edit, in a maximised or framed MDI child
  EXPECT_EQ(lastStatus(w), QStringLiteral("存檔完成ＯＫ！"));
  EXPECT_EQ(w->editState(), EditState::Add);
  EXPECT_EQ(stored("PRD_MAST", "P_NO", "Z900", "P_NAME"), QStringLiteral("測試漢堡"));

  type(QStringLiteral("Z901"));
  questions.answer(true);
  press("Ctrl+E");  // never "end of line"
  EXPECT_EQ(questions.asked().back(), "是否放棄增修？【商品資料建檔】");
  EXPECT_EQ(w->editState(), EditState::Browse);
  EXPECT_EQ(focus(), list) << "after Esc/Ctrl+E the arrows move the list again";

  press(Qt::Key_Home);
  press(Qt::Key_Down);
  EXPECT_EQ(edit(w, "DBEdit1")->text(), QStringLiteral("B001"));
  press("Ctrl+T");
  EXPECT_EQ(edit(w, "DBEdit1")->text(), QStringLiteral("Z900"));
  press("Ctrl+H");
  EXPECT_EQ(edit(w, "DBEdit1")->text(), QStringLiteral("A001"));
  press("Ctrl+N");
  EXPECT_EQ(edit(w, "DBEdit1")->text(), QStringLiteral("B001"));
  press("Ctrl+U");
  EXPECT_EQ(edit(w, "DBEdit1")->text(), QStringLiteral("A001"));

  press("Ctrl+M");
  ASSERT_EQ(w->editState(), EditState::Modify);
  EXPECT_EQ(focus(), edit(w, "DBEdit2"));  // the key is locked in modify
  press(Qt::Key_Tab);
  press("Ctrl+E");  // answered No: the edit goes on where it was
  EXPECT_EQ(w->editState(), EditState::Modify);
  EXPECT_EQ(focus(), edit(w, "DBEdit3"));
  press("Ctrl+W");
  EXPECT_EQ(lastStatus(w), QStringLiteral("資料無異動。"));
  EXPECT_EQ(w->editState(), EditState::Browse);
  EXPECT_EQ(focus(), list);

  press("Ctrl+I");
  ASSERT_EQ(w->editState(), EditState::Inquiry);
  type(QStringLiteral("Z9"));
  press(Qt::Key_Return);
  press(Qt::Key_Return);  // a quick double Enter saves
  EXPECT_EQ(statusTexts(w).back(), QStringLiteral("查詢ＯＫ！"));  // then the separator of browse
  EXPECT_EQ(edit(w, "DBEdit1")->text(), QStringLiteral("Z900"));

  // A click on the status list leaves the keys with the window.
  QListWidget* status = w->statusListBox();
  QTest::mouseClick(status->viewport(), Qt::LeftButton, {}, status->viewport()->rect().center());
  QCoreApplication::processEvents();
  questions.answer(true);
  press("Ctrl+D");
  EXPECT_EQ(questions.asked().back(), "是否確定刪除?");
  EXPECT_EQ(stored("PRD_MAST", "P_NO", "Z900", "P_NAME"), QStringLiteral("<none>"));

  // F5 reads the record again: another station's change shows.
  press("Ctrl+H");
  {
    engine::Engine other;
    engine::Table* t = other.open(dir.table("PRD_MAST"));
    ASSERT_NE(t, nullptr);
    ASSERT_TRUE(t->go(1).ok() && t->lockRecord(1).ok());
    ASSERT_TRUE(t->field("P_NAME")->assign(datatest::big5(QStringLiteral("雙層漢堡"))).ok());
    ASSERT_TRUE(t->write().ok());
    (void)other.closeAll();
  }
  press(Qt::Key_F5);
  EXPECT_EQ(edit(w, "DBEdit2")->text(), QStringLiteral("雙層漢堡"));

  // Ctrl+L opens the window's own menu "其他(&L)" in the main menu bar.
  press("Ctrl+L");
  EXPECT_EQ(main->menuBar()->activeAction(), w->ownMenu()->menuAction());
  press(Qt::Key_Escape);  // closes the menu; the menu bar keeps the keys
  EXPECT_EQ(focus(), main->menuBar()) << (focus() ? focus()->metaObject()->className() : "none");
  press(Qt::Key_Escape);  // leaves the menu bar: the list has the keys again
  EXPECT_EQ(focus(), list) << (focus() ? focus()->metaObject()->className() : "none");

  // Esc in browse closes the window.
  press(Qt::Key_Escape);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(main->workWindow(QStringLiteral("PRD_MAST")), nullptr);
}

// Typed over a stock of 514 in 存量 (a whole-number field six wide), then
// saved with Ctrl+W.
struct TypedNumber {
  const char* typed;
  const char* stored;   // P_AMOUNT afterwards
  const char* message;  // a red line the typing or the save showed ("" none)
  bool saved;
};

TEST_F(OfficeKeys, NumbersAreTypedAsPeopleTypeThem) {
  const TypedNumber cases[] = {
      {"-100", "-100", "", true},
      {"1,000", "1000", "", true},
      {"－５０", "-50", "", true},  // full width, as the input method types it
      {"35.5", "35", "【存量】只能輸入整數", true},
      {"1234567", "123456", "【存量】數值超過欄位寬度", true},
      {"12x", "12", "【存量】請輸入數字", true},
      {"-", "514", "【存量】不是數字，已恢復原值", false},
      {".", "514", "【存量】不是數字，已恢復原值", false},
  };
  for (const TypedNumber& c : cases) {
    SCOPED_TRACE(c.typed);
    TFBaseForm7* w = open("PRD_MAST");
    ASSERT_NE(w, nullptr);
    press("Ctrl+M");
    press(Qt::Key_Tab);
    press(Qt::Key_Tab);
    ASSERT_EQ(focus(), edit(w, "DBEdit4"));
    EXPECT_EQ(edit(w, "DBEdit4")->text(), QStringLiteral("514"));
    press("Ctrl+A");  // the line edit's own select-all
    type(QString::fromUtf8(c.typed));
    press("Ctrl+W");
    if (*c.message != '\0') {
      EXPECT_TRUE(statusTexts(w).contains(QString::fromUtf8(c.message))) << statusTexts(w).join(" | ").toStdString();
    }
    EXPECT_EQ(stored("PRD_MAST", "P_NO", "A001", "P_AMOUNT"), QString::fromLatin1(c.stored));
    if (c.saved) {
      EXPECT_EQ(lastStatus(w), QStringLiteral("存檔完成ＯＫ！"));
      EXPECT_EQ(w->editState(), EditState::Browse);
    } else {
      // The half-typed number went back; the save waits in modify, the focus in the field.
      EXPECT_EQ(w->editState(), EditState::Modify);
      EXPECT_EQ(focus(), edit(w, "DBEdit4"));
      EXPECT_EQ(edit(w, "DBEdit4")->text(), QStringLiteral("514"));
      questions.answer(true);
      press(Qt::Key_Escape);
    }
    // Back to 514 for the next case.
    press("Ctrl+M");
    press(Qt::Key_Tab);
    press(Qt::Key_Tab);
    press("Ctrl+A");
    type(QStringLiteral("514"));
    press("Ctrl+W");
    ASSERT_EQ(stored("PRD_MAST", "P_NO", "A001", "P_AMOUNT"), QStringLiteral("514"));
    press(Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

TEST_F(OfficeKeys, ARefusedCodeKeepsTheFocusAndTheNextKeyReplacesIt) {
  struct Code {
    const char* kind;
    const char* editName;
    int tabs;  // from the first edit of modify
    const char* wrong;
    const char* refusal;
    const char* right;
    const char* table;
    const char* keyField;
    const char* key;
    const char* field;
  };
  const Code codes[] = {
      {"PRD_MAST", "DBEdit5", 3, "6", "請輸入空白或12345", "3", "PRD_MAST", "P_NO", "A001", "P_SORT"},
      {"VND_MAST", "DBEdit6", 4, "2", "請輸入空白或1", " ", "VND_MAST", "V_NO", "00001", "V_SORT"},
  };
  for (const Code& c : codes) {
    SCOPED_TRACE(c.kind);
    TFBaseForm7* w = open(c.kind);
    ASSERT_NE(w, nullptr);
    press("Ctrl+M");
    for (int i = 0; i < c.tabs; ++i) press(Qt::Key_Tab);
    ASSERT_EQ(focus(), edit(w, c.editName));
    press("Ctrl+A");
    type(QString::fromLatin1(c.wrong));
    EXPECT_EQ(lastStatus(w), QString::fromUtf8(c.refusal));
    EXPECT_EQ(focus(), edit(w, c.editName));
    EXPECT_EQ(edit(w, c.editName)->text(), QStringLiteral("1"));
    type(QString::fromLatin1(c.right));  // replaces the code, as the wrong key would have
    press("Ctrl+W");
    EXPECT_EQ(lastStatus(w), QStringLiteral("存檔完成ＯＫ！"));
    EXPECT_EQ(stored(c.table, c.keyField, QString::fromLatin1(c.key), c.field), QString::fromLatin1(c.right).trimmed());
    press(Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

TEST_F(OfficeKeys, WorkWindowsOpenInsideTheVisibleArea) {
  const bool smallScreen = main->screen()->geometry().width() <= backoffice::shell::TFBaseForm4::kSmallScreenWidth;
  for (const char* kind : {"PRD_MAST", "DRV_MAST", "VND_MAST"}) {
    SCOPED_TRACE(kind);
    ASSERT_NE(open(kind), nullptr);
    QMdiSubWindow* frame = main->workWindow(QString::fromLatin1(kind));
    if (smallScreen) {
      EXPECT_TRUE(frame->isMaximized()) << "a screen at most 800 wide maximises every work window";
      EXPECT_EQ(frame->geometry(), main->mdiArea()->viewport()->rect());
    } else
      EXPECT_TRUE(main->mdiArea()->viewport()->rect().contains(frame->geometry()))
          << frame->geometry().x() << "," << frame->geometry().y() << " " << frame->width() << "x" << frame->height();
  }
}

}  // namespace
