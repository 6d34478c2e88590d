// driver_window_test.cpp: the edit window base driven through the driver
// window on the offscreen platform: the toolbar of each state (packed, no
// gaps), the edits' locks, typing and a double Enter saving, the duplicate
// key and blank key refusals, inquiry by a key prefix, the delete question,
// and the Esc and close questions. Questions are answered from a script;
// the Enter rule's clock is the test's.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <algorithm>
#include <memory>
#include <set>

#include "backoffice/data/data_fixture.h"
#include "backoffice/shell/forms/tdrv_mast.h"
#include "forms_fixture.h"

namespace {

using namespace backoffice::framework;
using backoffice::forms::TDRV_MAST;
using backoffice::forms::TFBaseForm7;
using A = FrameworkAction;

class DriverWindowTest : public formstest::WindowTest<TDRV_MAST> {
 protected:
  DriverWindowTest() : WindowTest({"DRV_MAST"}) {
    dir.add("DRV_MAST", {{"D_NO", "A10"}, {"D_NAME", "王大明"}});
    dir.add("DRV_MAST", {{"D_NO", "A20"}, {"D_NAME", "李小華"}});
    dir.add("DRV_MAST", {{"D_NO", "B10"}, {"D_NAME", "陳志強"}});
  }
  void SetUp() override {
    WindowTest::SetUp();
    window->setClock([this] { return now; });
  }

  std::vector<QString> visibleButtons() {
    std::vector<std::pair<int, QString>> found;
    for (QToolButton* b : window->toolbar()->findChildren<QToolButton*>())
      if (b->isVisibleTo(window.get())) found.emplace_back(b->x(), b->objectName());
    std::sort(found.begin(), found.end());
    std::vector<QString> names;
    int expectedLeft = 4;
    for (const auto& [left, name] : found) {
      EXPECT_EQ(left, expectedLeft) << name.toStdString();  // packed: no gap
      expectedLeft = left + 31;
      names.push_back(name);
    }
    return names;
  }
  // Enter in the focused control at the test's clock.
  void enter(std::int64_t atMs) {
    now = atMs;
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  }
  void typeHere(const QString& text) { formstest::typeText(text); }
  std::set<QString> stored() {
    std::set<QString> out;
    for (auto& row : dir.rows("DRV_MAST")) out.insert(row.at("D_NO") + "=" + row.at("D_NAME"));
    return out;
  }

  std::int64_t now = 0;
};

TEST_F(DriverWindowTest, ToolbarAndEditsFollowTheState) {
  EXPECT_EQ(visibleButtons(), (std::vector<QString>{"btnEXIT", "btnADD", "btnINQ", "btnMOD", "btnDEL", "btnHED",
                                                    "btnTAL", "btnUPK", "btnDNK", "btnREFRESH"}));
  EXPECT_TRUE(edit("DBEdit1")->isReadOnly());
  EXPECT_EQ(edit("DBEdit1")->palette().color(QPalette::Base), TFBaseForm7::kSkyBlue);
  EXPECT_EQ(edit("DBEdit2")->text(), "王大明");
  EXPECT_EQ(window->listModel()->rowCount(), 3);
  ASSERT_EQ(window->keyEdits().size(), 1u);
  EXPECT_EQ(window->keyEdits()[0], edit("DBEdit1"));

  window->runAction(A::Add);
  EXPECT_EQ(visibleButtons(), (std::vector<QString>{"btnEXIT", "btnWRT"}));
  EXPECT_FALSE(edit("DBEdit1")->isReadOnly());
  EXPECT_EQ(edit("DBEdit1")->text(), "");
  EXPECT_FALSE(window->grid()->isEnabled());
  EXPECT_EQ(QApplication::focusWidget(), edit("DBEdit1"));
  questions.answer(true);
  window->runAction(A::Exit);

  window->runAction(A::Modify);  // the key of a stored record stays
  EXPECT_FALSE(edit("DBEdit1")->isEnabled());
  EXPECT_TRUE(edit("DBEdit2")->isEnabled());
  EXPECT_FALSE(edit("DBEdit2")->isReadOnly());
  questions.answer(true);
  window->runAction(A::Exit);
  EXPECT_EQ(window->editState(), EditState::Browse);
  EXPECT_TRUE(window->grid()->isEnabled());
  EXPECT_TRUE(edit("DBEdit1")->isEnabled());
}

TEST_F(DriverWindowTest, TypedDriverIsSavedByADoubleEnter) {
  window->runAction(A::Add);
  typeInto("DBEdit1", "C10");
  enter(1000);  // a single Enter moves on
  EXPECT_EQ(QApplication::focusWidget(), edit("DBEdit2"));
  typeHere(QStringLiteral("張三"));
  enter(2000);
  enter(2100);
  EXPECT_EQ(lastLine(), (StatusLine{QStringLiteral("存檔完成ＯＫ！"), StatusColour::Blue}));
  EXPECT_TRUE(stored().count(QStringLiteral("C10=張三")));
  EXPECT_EQ(window->editState(), EditState::Add);  // adding goes on
  EXPECT_EQ(edit("DBEdit1")->text(), "");
  EXPECT_EQ(window->listModel()->rowCount(), 4);
  EXPECT_EQ(window->statusListBox()->item(window->statusListBox()->count() - 1)->foreground().color(),
            QColor(0, 0, 255));
}

TEST_F(DriverWindowTest, SaveRefusalsLeaveTheTableAlone) {
  struct Case {
    const char* number;
    const char* name;
    const char* message;
  } cases[] = {
      {"", "無號", "司機編號"},  // nothing typed into the key
      {"A10", "", "資料已存在!"},
  };
  const auto before = stored();
  window->runAction(A::Add);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    typeInto("DBEdit1", QString::fromUtf8(c.number));
    typeInto("DBEdit2", QString::fromUtf8(c.name));
    window->runAction(A::Save);
    EXPECT_EQ(lastLine().colour, StatusColour::Red);
    EXPECT_TRUE(lastLine().text.contains(QString::fromUtf8(c.message))) << lastLine().text.toStdString();
    EXPECT_EQ(window->editState(), EditState::Add);
    EXPECT_EQ(stored(), before);
  }
}

TEST_F(DriverWindowTest, InquiryByPrefixFindsAndSelectsTheDriver) {
  window->runAction(A::Inquiry);
  typeInto("DBEdit1", "B");
  window->runAction(A::Save);
  EXPECT_EQ(window->editState(), EditState::Browse);
  EXPECT_EQ(edit("DBEdit1")->text(), "B10");
  EXPECT_EQ(edit("DBEdit2")->text(), "陳志強");
  EXPECT_EQ(window->grid()->currentIndex().row(), 2);
}

TEST_F(DriverWindowTest, DeleteAsksFirstAndListFollows) {
  window->grid()->setCurrentIndex(window->listModel()->index(1, 0));  // choose A20 in the list
  EXPECT_EQ(edit("DBEdit2")->text(), "李小華");
  questions.answer(false);
  window->runAction(A::Delete);
  EXPECT_EQ(stored().size(), 3u);
  questions.answer(true);
  window->runAction(A::Delete);
  EXPECT_EQ(questions.asked().back(), "是否確定刪除?");
  EXPECT_EQ(stored(), (std::set<QString>{"A10=王大明", "B10=陳志強"}));
  EXPECT_EQ(window->editState(), EditState::Browse);
  EXPECT_EQ(window->listModel()->rowCount(), 2);
}

TEST_F(DriverWindowTest, EscAndCloseAskBeforeAbandoningAnEdit) {
  window->runAction(A::Add);
  typeInto("DBEdit1", "D10");
  QTest::keyClick(edit("DBEdit1"), Qt::Key_Escape);  // No: stays in add
  EXPECT_EQ(questions.asked().back(), "是否放棄增修？【司機資料建檔】");
  EXPECT_EQ(window->editState(), EditState::Add);
  EXPECT_EQ(edit("DBEdit1")->text(), "D10");
  EXPECT_FALSE(window->close());  // closing asks the same; No keeps it open
  EXPECT_EQ(questions.asked().size(), 2u);
  questions.answer(true);
  QTest::keyClick(edit("DBEdit1"), Qt::Key_Escape);
  EXPECT_EQ(window->editState(), EditState::Browse);
  EXPECT_EQ(stored().size(), 3u);
  EXPECT_EQ(edit("DBEdit1")->text(), "A10");
  window->setFocus();  // the list, the window's focus in browse
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);  // browse: the window closes, no question
  EXPECT_FALSE(window->isVisible());
  EXPECT_EQ(questions.asked().size(), 3u);
}

}  // namespace

namespace {

// A list longer than the screen: the grid holds one screenful around the
// list cursor and follows every move.
TEST_F(DriverWindowTest, LongListShowsTheScreenfulAroundTheCursor) {
  TearDown();
  for (char letter : {'C', 'D'})
    for (int n = 0; n < 100; ++n)
      dir.add("DRV_MAST", {{"D_NO", QStringLiteral("%1%2").arg(letter).arg(n, 2, 10, QLatin1Char('0'))},
                           {"D_NAME", QStringLiteral("司機")}});
  SetUp();
  QTableView* grid = window->grid();
  auto* rows = window->listModel();
  const int screen = rows->windowRows();
  ASSERT_GT(screen, 5);
  ASSERT_LT(screen, 100);
  EXPECT_EQ(rows->rowCount(), screen);  // never the whole table
  auto shown = [&] { return edit("DBEdit1")->text(); };
  auto selected = [&] { return rows->data(rows->index(grid->currentIndex().row(), 0)).toString(); };

  window->runAction(A::Last);
  EXPECT_EQ(shown(), "D99");
  EXPECT_EQ(grid->currentIndex().row(), screen - 1);
  EXPECT_EQ(selected(), "D99");

  grid->setFocus();
  QTest::keyClick(grid, Qt::Key_Up);
  EXPECT_EQ(shown(), "D98");
  EXPECT_EQ(grid->currentIndex().row(), screen - 2);  // still on screen: the rows stay
  QTest::keyClick(grid, Qt::Key_PageUp);
  EXPECT_EQ(selected(), shown());
  EXPECT_TRUE(shown().startsWith(QLatin1Char('D'))) << shown().toStdString();  // one page back, not to the top
  QTest::keyClick(grid, Qt::Key_Home);
  EXPECT_EQ(shown(), "A10");
  EXPECT_EQ(grid->currentIndex().row(), 0);
  QTest::keyClick(grid, Qt::Key_Up);  // at the top: stays
  EXPECT_EQ(shown(), "A10");

  QTest::keyClick(grid, Qt::Key_PageDown);
  const QString afterPage = shown();
  EXPECT_EQ(selected(), afterPage);
  EXPECT_NE(afterPage, "A10");
  grid->setCurrentIndex(rows->index(2, 0));  // a click on the third row
  EXPECT_EQ(shown(), rows->data(rows->index(2, 0)).toString());
  EXPECT_EQ(grid->currentIndex().row(), 2);
}

}  // namespace
