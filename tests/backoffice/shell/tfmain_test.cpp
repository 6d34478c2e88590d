// tfmain_test.cpp: the main window on the offscreen platform: its menu, one
// window per kind, the window list under "視窗", the exit confirmation under
// both code pages, and the refusal of a run the launcher did not start.
#include <gtest/gtest.h>

#include <QAction>
#include <QCloseEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>

#include "backoffice/shell/tdmain.h"
#include "backoffice/shell/tfmain.h"
#include "shell_fixture.h"

namespace {

using backoffice::shell::TDMAIN;
using backoffice::shell::TFBaseForm4;
using backoffice::shell::TFMAIN;

// The hand-over token. The main window is made with it as the expected token.
const QString kToken = QStringLiteral("9263");

// A work window that may refuse to close (as one in the middle of an edit does).
class StubWorkWindow : public QWidget {
 public:
  // When set, the window ignores the close event, so closing it fails.
  bool refuseClose = false;

 protected:
  void closeEvent(QCloseEvent* event) override {
    if (refuseClose)
      event->ignore();
    else
      event->accept();
  }
};

// Delivers the pending deferred deletes, so sub-windows that were closed are destroyed and drop
// out of the MDI area's list.
void dropClosedWindows() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

// Returns each action's text, with "---" for a separator, so whole menus can be compared as string
// lists.
QStringList texts(const QList<QAction*>& actions) {
  QStringList out;
  for (QAction* a : actions) out << (a->isSeparator() ? QStringLiteral("---") : a->text());
  return out;
}

class TFMAINTest : public ::testing::Test {
 protected:
  // Makes sure the QApplication exists before any widget is created, and stores the 001 settings
  // record the main window reads.
  TFMAINTest() : dir({"SYS_MAST", "AUT_MAST"}) {
    shelltest::application();
    shelltest::addSettingsRecord(dir, "001", "晴禾食品行", "1.000", "00005");
  }

  // The main window with customer and driver windows that can be made.
  std::unique_ptr<TFMAIN> makeMainWindow(const QStringList& arguments) {
    // The data module is kept in the fixture because the main window is built on it. Each call
    // replaces the module, so any main window made by an earlier call must already be destroyed,
    // as it is at the end of each loop pass below.
    dm = std::make_unique<TDMAIN>(arguments, kToken);
    auto w = std::make_unique<TFMAIN>(*dm, prompts);
    // Each registered factory makes a stub window with the given title and counts it in `made`, so
    // the tests can tell a new window from one brought forward.
    const auto stub = [this](const char* title) {
      return [this, title] {
        ++made;
        auto* window = new StubWorkWindow;
        window->setWindowTitle(QString::fromUtf8(title));
        return window;
      };
    };
    w->registerWorkWindow(QStringLiteral("VND_MAST"), stub("客戶資料建檔"));
    w->registerWorkWindow(QStringLiteral("DRV_MAST"), stub("司機資料建檔"));
    return w;
  }
  std::unique_ptr<TFMAIN> makeMainWindow() { return makeMainWindow({QString::fromStdString(dir.path()), kToken}); }

  // A missing action fails the test and returns from this helper. The test body itself continues.
  static void choose(TFMAIN& w, const char* action) {
    QAction* a = w.findChild<QAction*>(QString::fromLatin1(action));
    ASSERT_NE(a, nullptr) << action;
    a->trigger();
  }

  datatest::DataDir dir;
  testsupport::ScriptedPrompts prompts;
  std::unique_ptr<TDMAIN> dm;
  int made = 0;
};

TEST_F(TFMAINTest, MenuInItsOrderAndTheVersionLabel) {
  auto w = makeMainWindow();
  EXPECT_FALSE(w->isRefused());
  EXPECT_TRUE(prompts.warnings().empty());
  EXPECT_EQ(w->windowTitle(), QStringLiteral("晴禾台"));
  EXPECT_EQ(w->findChild<QLabel*>(QStringLiteral("Label1"))->text(), QStringLiteral("版次"));
  EXPECT_EQ(w->findChild<QLabel*>(QStringLiteral("labVersion"))->text(), QStringLiteral("1.000-00005"));

  const QList<QAction*> tops = w->menuBar()->actions();
  // The top-level menus in their order. "視窗" is the windows menu.
  EXPECT_EQ(texts(tops), (QStringList{QStringLiteral("&File"), QStringLiteral("資料建檔"), QStringLiteral("例行作業"),
                                      QStringLiteral("列印作業"), QStringLiteral("視窗")}));
  const QList<QStringList> items{
      {QStringLiteral("脫離")},
      {QStringLiteral("司機資料建檔"), QStringLiteral("客戶資料建檔"), QStringLiteral("商品資料建檔")},
      {QStringLiteral("銷售單輸入作業"), QStringLiteral("固定訂單"), QStringLiteral("產生訂單")},
      {QStringLiteral("司機商品送貨清單"), QStringLiteral("司機客戶送貨清單")},
      {QStringLiteral("(&C)梯形排列")}};
  // Each menu's items are compared in order. The windows menu holds only the cascade item while no
  // window is open.
  for (int i = 0; i < tops.size() && i < items.size(); ++i) EXPECT_EQ(texts(tops[i]->menu()->actions()), items[i]);
}

TEST_F(TFMAINTest, VersionLabelWithoutSettingsRecord) {
  datatest::DataDir empty({"SYS_MAST"});
  auto w = makeMainWindow({QString::fromStdString(empty.path()), kToken});
  EXPECT_EQ(w->findChild<QLabel*>(QStringLiteral("labVersion"))->text(), QStringLiteral("-"));
}

// A wrong token, a missing token and no arguments each refuse the run. Each gives one warning and
// nothing else.
TEST_F(TFMAINTest, RefusesARunTheLauncherDidNotStart) {
  const QStringList cases[] = {{QString::fromStdString(dir.path()), QStringLiteral("1234")},
                               {QString::fromStdString(dir.path())},
                               {}};
  for (const QStringList& arguments : cases) {
    SCOPED_TRACE(arguments.join(QLatin1Char(' ')).toStdString());
    prompts.clear();
    auto w = makeMainWindow(arguments);
    EXPECT_TRUE(w->isRefused());
    EXPECT_EQ(prompts.warnings(), std::vector<std::string>{"請由QMT.EXE進入!"});
  }
}

// A second choice of the same kind brings its window forward instead of making another. After that
// window is closed, choosing the kind makes a fresh one.
TEST_F(TFMAINTest, OneWindowPerKind) {
  auto w = makeMainWindow();
  w->show();
  choose(*w, "A_VND_MAST");
  choose(*w, "A_VND_MAST");
  EXPECT_EQ(made, 1);
  EXPECT_EQ(w->mdiArea()->subWindowList().size(), 1);

  choose(*w, "A_DRV_MAST");
  EXPECT_EQ(made, 2);
  EXPECT_EQ(w->mdiArea()->activeSubWindow(), w->workWindow(QStringLiteral("DRV_MAST")));
  choose(*w, "A_VND_MAST");  // brought to the front, not made again
  EXPECT_EQ(made, 2);
  EXPECT_EQ(w->mdiArea()->activeSubWindow(), w->workWindow(QStringLiteral("VND_MAST")));

  // Closed, then chosen again: a fresh window.
  QMdiSubWindow* customers = w->workWindow(QStringLiteral("VND_MAST"));
  ASSERT_TRUE(customers->close());
  // The kind's entry is cleared at once. The closed sub-window stays in the MDI list until the
  // deferred deletion runs.
  EXPECT_EQ(w->workWindow(QStringLiteral("VND_MAST")), nullptr);
  dropClosedWindows();
  EXPECT_EQ(w->mdiArea()->subWindowList().size(), 1);
  choose(*w, "A_VND_MAST");
  EXPECT_EQ(made, 3);
  EXPECT_EQ(w->mdiArea()->subWindowList().size(), 2);

  // A kind whose window does not exist yet answers with a notice.
  choose(*w, "A_SAL_MAST");
  // The SAL_MAST kind has no factory registered here, so choosing it gives one notice and opens no
  // window.
  EXPECT_EQ(prompts.notices().size(), 1u);
  EXPECT_EQ(w->mdiArea()->subWindowList().size(), 2);
}

TEST_F(TFMAINTest, WindowListIsRebuiltEachTimeTheMenuOpens) {
  auto w = makeMainWindow();
  w->show();
  QMenu* windows = w->windowsMenu();
  // Emitting aboutToShow stands in for the user opening the menu. That signal is when the list is
  // rebuilt.
  emit windows->aboutToShow();
  EXPECT_EQ(texts(windows->actions()), QStringList{QStringLiteral("(&C)梯形排列")});
  // The cascade item is disabled while no work window is open.
  EXPECT_FALSE(windows->actions()[0]->isEnabled());

  choose(*w, "A_VND_MAST");
  choose(*w, "A_DRV_MAST");
  const QStringList expected{QStringLiteral("(&C)梯形排列"), QStringLiteral("---"), QStringLiteral("客戶資料建檔"),
                             QStringLiteral("司機資料建檔")};
  // Opening the menu three times leaves one entry per window each time, so the list is rebuilt
  // rather than appended to.
  for (int opening = 0; opening < 3; ++opening) {
    SCOPED_TRACE(opening);
    emit windows->aboutToShow();
    EXPECT_EQ(texts(windows->actions()), expected);
  }
  EXPECT_TRUE(windows->actions()[0]->isEnabled());
  // The separator's data holds kWindowListTag, which marks where the rebuilt window entries begin.
  EXPECT_EQ(windows->actions()[1]->data().toInt(), TFBaseForm4::kWindowListTag);

  // Choosing an entry brings that window to the front.
  windows->actions()[2]->trigger();
  EXPECT_EQ(w->mdiArea()->activeSubWindow(), w->workWindow(QStringLiteral("VND_MAST")));
  // Choosing an entry only activates the existing window and makes no new one.
  EXPECT_EQ(made, 2);

  // With every window closed only the cascade item is left.
  w->mdiArea()->closeAllSubWindows();
  dropClosedWindows();
  emit windows->aboutToShow();
  EXPECT_EQ(texts(windows->actions()), QStringList{QStringLiteral("(&C)梯形排列")});
}

// The exit question depends on the open windows and the code page. With no window open, code page
// 950 closes without asking and 936 asks. Yes closes every window that accepts closing, and No
// keeps them all.
TEST_F(TFMAINTest, ExitConfirmation) {
  const std::string big5Question = "是否確定脫離？【晴禾台】";
  const std::string gbkQuestion = "是否确定脱离？【晴禾台】";
  struct Case {
    const char* what;
    int codePage;
    int children;
    bool childRefuses;
    std::deque<bool> answers;
    std::vector<std::string> questions;
    bool closes;
  } cases[] = {
      {"950, no window: no question", 950, 0, false, {}, {}, true},
      {"936, no window: asked, No", 936, 0, false, {false}, {gbkQuestion}, false},
      {"936, no window: asked, Yes", 936, 0, false, {true}, {gbkQuestion}, true},
      {"950, windows open: asked, No", 950, 2, false, {false}, {big5Question}, false},
      {"950, windows open: asked, Yes", 950, 2, false, {true}, {big5Question}, true},
      {"950, a window refuses to close", 950, 2, true, {true}, {big5Question}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    prompts.clear();
    // The answers are queued before the window is made, so the question asked during close() takes
    // them in order.
    for (bool yes : c.answers) prompts.answer(yes);
    auto w = makeMainWindow();
    // The code page chooses the question's text: the Big5 question for 950, the GBK question for
    // 936.
    w->setCodePage(c.codePage);
    w->show();
    if (c.children > 0) choose(*w, "A_VND_MAST");
    if (c.children > 1) choose(*w, "A_DRV_MAST");
    if (c.childRefuses)
      static_cast<StubWorkWindow*>(w->workWindow(QStringLiteral("VND_MAST"))->widget())->refuseClose = true;

    // close() reports whether the main window accepted the close event.
    EXPECT_EQ(w->close(), c.closes);
    EXPECT_EQ(prompts.asked(), c.questions);
    dropClosedWindows();
    // No keeps every window open; Yes closes all but one that refuses.
    const int left = static_cast<int>(w->mdiArea()->subWindowList().size());
    // For example, answering Yes while VND_MAST refuses leaves 1 window open and close() returns
    // false. Answering No with two windows leaves both open.
    EXPECT_EQ(left, c.closes ? 0 : c.childRefuses ? 1 : c.children);
  }
}

}  // namespace
