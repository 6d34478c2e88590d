// main_window_test.cpp: the main window with the real master windows on the
// offscreen platform: each opens once from its menu item on the data
// module's connection, the active window's own menu "其他(&L)" stands at the
// right end of the menu bar (one at a time, gone with the last window), and
// the grid-row actions take no row in a single-table window.
#include <gtest/gtest.h>

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <filesystem>
#include <memory>

#include "backoffice/shell/forms/grid_row_editing.h"
#include "backoffice/shell/forms/tdrv_mast.h"
#include "backoffice/shell/forms/tprd_mast.h"
#include "backoffice/shell/forms/tvnd_mast.h"
#include "backoffice/shell/shell_fixture.h"
#include "backoffice/shell/tdmain.h"
#include "backoffice/shell/tfmain.h"
#include "forms_fixture.h"

namespace {

using namespace backoffice::framework;
using backoffice::forms::TFBaseForm7;
using backoffice::shell::TDMAIN;
using backoffice::shell::TFMAIN;
using A = FrameworkAction;

// Collects the text of each visible action in menu order, so items the window has hidden drop out
// of the comparison; an empty list means every action is hidden.
QStringList titles(const QList<QAction*>& actions) {
  QStringList out;
  for (QAction* a : actions)
    if (a->isVisible()) out << a->text();
  return out;
}

// Every test starts from five tables, one settings record, driver A10 and customer 00001 naming
// that driver. `prompts` answers the main window's questions; `questions` answers those of each
// work window the registered factories build.
class MainWindowTest : public ::testing::Test {
 protected:
  MainWindowTest() : dir({"SYS_MAST", "AUT_MAST", "VND_MAST", "DRV_MAST", "PRD_MAST"}) {
    formstest::application();
    shelltest::addSettingsRecord(dir, "001", "晴禾食品行", "1.000", "00005");
    dir.add("DRV_MAST", {{"D_NO", "A10"}, {"D_NAME", "王大明"}});
    dir.add("VND_MAST", {{"V_NO", "00001"}, {"V_NAME", "美而美"}, {"D_NO", "A10"}});
    dm = std::make_unique<TDMAIN>(QStringList{QString::fromStdString(dir.path()), QStringLiteral("9263")},
                                  QStringLiteral("9263"));
    main = std::make_unique<TFMAIN>(*dm, prompts);
    // Each factory runs when its menu item is chosen and builds a new window on the data module's
    // database; the lambdas capture `this`, so `dm` and `questions` must still be alive whenever
    // the main window calls them.
    main->registerWorkWindow(QStringLiteral("VND_MAST"),
                             [this] { return new backoffice::forms::TVND_MAST(dm->database(), &questions); });
    main->registerWorkWindow(QStringLiteral("DRV_MAST"),
                             [this] { return new backoffice::forms::TDRV_MAST(dm->database(), &questions); });
    main->registerWorkWindow(QStringLiteral("PRD_MAST"),
                             [this] { return new backoffice::forms::TPRD_MAST(dm->database(), &questions); });
    main->show();
    main->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(main.get()));
  }
  // Closing the sub-windows and running posted deferred deletes first means any window deletion
  // queued by the close happens now, while `dm` and its database still exist; `main` is then reset
  // before `dm` is destroyed with the other members.
  ~MainWindowTest() override {
    main->mdiArea()->closeAllSubWindows();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    main.reset();
  }
  // Menu actions are found by object name, "A_" followed by the window kind, and triggered as a
  // click on the item would.
  void choose(const char* action) { main->findChild<QAction*>(QString::fromLatin1(action))->trigger(); }
  // Gives null both when no window of that kind is open and when the frame holds a widget that is
  // not a TFBaseForm7.
  TFBaseForm7* content(const char* kind) {
    QMdiSubWindow* frame = main->workWindow(QString::fromLatin1(kind));
    return frame == nullptr ? nullptr : qobject_cast<TFBaseForm7*>(frame->widget());
  }

  datatest::DataDir dir;
  testsupport::ScriptedPrompts prompts;
  testsupport::ScriptedPrompts questions;
  std::unique_ptr<TDMAIN> dm;
  std::unique_ptr<TFMAIN> main;
};

// The five main-menu titles are the baseline; every check below compares against them with or
// without the single own-menu entry appended.
TEST_F(MainWindowTest, MasterWindowsOpenOnceAndBringTheirOwnMenu) {
  const QStringList mainMenu{QStringLiteral("&File"), QStringLiteral("資料建檔"), QStringLiteral("例行作業"),
                             QStringLiteral("列印作業"), QStringLiteral("視窗")};
  choose("A_VND_MAST");
  TFBaseForm7* customers = content("VND_MAST");
  ASSERT_NE(customers, nullptr);
  EXPECT_EQ(customers->windowTitle(), "客戶資料建檔");
  EXPECT_EQ(titles(main->menuBar()->actions()), mainMenu + QStringList{QStringLiteral("其他(&L)")});
  QMenu* own = main->menuBar()->actions().back()->menu();
  ASSERT_EQ(own, customers->ownMenu());
  // In browse only the status line action is offered: every item is hidden.
  EXPECT_TRUE(titles(own->actions()).isEmpty());
  // Add moves the focus into the customer number, so only the save and look-up items become
  // visible.
  customers->runAction(A::Add);
  // Adding, with the focus in the customer number: save and the phone look-up.
  EXPECT_EQ(titles(own->actions()), (QStringList{QStringLiteral("存檔"), QStringLiteral("查詢")}));

  choose("A_DRV_MAST");
  choose("A_PRD_MAST");
  // DRV_MAST is chosen a second time, yet the count stays 3: a repeated choice brings the open
  // window forward rather than opening another.
  choose("A_DRV_MAST");
  EXPECT_EQ(main->mdiArea()->subWindowList().size(), 3);
  EXPECT_EQ(main->mdiArea()->activeSubWindow(), main->workWindow(QStringLiteral("DRV_MAST")));
  // With three windows open there is still one "其他(&L)" entry, and it belongs to the active driver
  // window.
  EXPECT_EQ(titles(main->menuBar()->actions()), mainMenu + QStringList{QStringLiteral("其他(&L)")});
  EXPECT_EQ(main->menuBar()->actions().back()->menu(), content("DRV_MAST")->ownMenu());

  // The customer window in the middle of an add asks before it closes.
  choose("A_VND_MAST");
  // close() returns false while the question is unanswered; after `answer(true)` the second close
  // succeeds.
  EXPECT_FALSE(main->workWindow(QStringLiteral("VND_MAST"))->close());
  EXPECT_EQ(questions.asked().back(), "是否放棄增修？【客戶資料建檔】");
  questions.answer(true);
  EXPECT_TRUE(main->workWindow(QStringLiteral("VND_MAST"))->close());
  main->mdiArea()->closeAllSubWindows();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  // Once every window is closed and its deletion has run, the own-menu entry disappears and the
  // menu bar is back to the five main titles.
  EXPECT_EQ(titles(main->menuBar()->actions()), mainMenu);
}

// A detail grid's model as the order window will give one.
class RecordingRows : public QStandardItemModel, public backoffice::forms::GridRowEditing {
 public:
  // Three rows and one column, so row 1 exists to be made current below.
  RecordingRows() : QStandardItemModel(3, 1) {}
  QStringList calls;
  // The overrides only record the call and the row they were given, leaving the model's rows
  // untouched.
  void insertRowBefore(int row) override { calls << QStringLiteral("insert %1").arg(row); }
  void appendRow() override { calls << QStringLiteral("append"); }
  void deleteRow(int row) override { calls << QStringLiteral("delete %1").arg(row); }
};

TEST_F(MainWindowTest, RowActionsActOnTheFocusedEditableGridInEditStatesOnly) {
  choose("A_DRV_MAST");
  auto* drivers = static_cast<backoffice::forms::TDRV_MAST*>(content("DRV_MAST"));
  RecordingRows rows;
  // A table view placed in the driver window's edit panel acts as a focused, editable detail grid.
  auto* detail = new QTableView(drivers->editPanel());
  detail->setModel(&rows);
  detail->show();
  detail->setCurrentIndex(rows.index(1, 0));

  detail->setFocus();
  // In Browse, Ctrl+A is taken by the window as Add, so nothing reaches the grid.
  QTest::keyClick(detail, Qt::Key_A, Qt::ControlModifier);  // browse: Ctrl+A is add
  EXPECT_EQ(drivers->editState(), EditState::Add);
  EXPECT_TRUE(rows.calls.isEmpty());

  detail->setFocus();
  // In Add the same keys act on the grid: insert and delete use current row 1, while append takes
  // no row.
  QTest::keyClick(detail, Qt::Key_I, Qt::ControlModifier);
  QTest::keyClick(detail, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(detail, Qt::Key_D, Qt::ControlModifier);
  EXPECT_EQ(rows.calls, (QStringList{"insert 1", "append", "delete 1"}));
  EXPECT_EQ(drivers->editState(), EditState::Add);

  // The read-only list takes no row action.
  rows.calls.clear();
  // The window's own list is enabled and focused so that it is the focused grid; the call list
  // staying empty shows that Append skips it.
  drivers->grid()->setEnabled(true);
  drivers->grid()->setFocus();
  drivers->runRowAction(TFBaseForm7::RowAction::Append);
  EXPECT_TRUE(rows.calls.isEmpty());
  // The view is taken out of the panel and deleted while `rows`, the model it points to, is still
  // in scope.
  detail->setParent(nullptr);
  delete detail;
}

}  // namespace

namespace {

TEST_F(MainWindowTest, AWindowWhoseTableCannotOpenIsRefusedWithABox) {
  // Without its .dbf file the product table cannot open; the test expects no frame, and exactly
  // one warning whose text begins with the window's refusal, checked as a prefix by `rfind(..., 0)
  // == 0`.
  std::filesystem::remove(dir.table("PRD_MAST") + ".dbf");
  choose("A_PRD_MAST");
  EXPECT_EQ(main->workWindow(QStringLiteral("PRD_MAST")), nullptr);
  EXPECT_TRUE(main->mdiArea()->subWindowList().isEmpty());
  ASSERT_EQ(prompts.warnings().size(), 1u);
  EXPECT_EQ(prompts.warnings()[0].rfind("無法開啟【商品資料建檔】", 0), 0u) << prompts.warnings()[0];
  choose("A_DRV_MAST");  // the program goes on
  EXPECT_NE(content("DRV_MAST"), nullptr);
}

TEST_F(MainWindowTest, AnOpenedWindowTakesItsShortcutsAtOnce) {
  choose("A_VND_MAST");
  // Processing events lets the newly opened window take the focus before it is checked.
  QCoreApplication::processEvents();
  TFBaseForm7* customers = content("VND_MAST");
  ASSERT_NE(QApplication::focusWidget(), nullptr);
  EXPECT_TRUE(customers->isAncestorOf(QApplication::focusWidget()));
  // Ctrl+A goes to whichever widget inside the customer window has the focus and switches it to
  // Add, with no click needed first.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
  EXPECT_EQ(customers->editState(), EditState::Add);
}

}  // namespace
