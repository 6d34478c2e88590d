// office_window_test.cpp: what a clerk sees of the master windows inside the
// real main window: the status list shows its last two lines, a double click
// on another row of the list modifies that row, and the list's position bar
// says where the list stands and moves it when dragged.
#include <QListWidget>
#include <QTableView>

#include "backoffice/shell/forms/tfbase_form1.h"
#include "backoffice/shell/picklist/list_position_bar.h"
#include "office_fixture.h"

namespace {

using backoffice::framework::EditState;
using backoffice::forms::TFBaseForm1;
using backoffice::picklist::ListPositionBar;
using officetest::press;
using officetest::type;

class OfficeWindow : public officetest::OfficeTest {
 protected:
  OfficeWindow() {
    for (int i = 1; i <= 120; ++i)
      dir.add("DRV_MAST", {{"D_NO", QStringLiteral("%1").arg(i, 3, 10, QLatin1Char('0'))},
                           {"D_NAME", QStringLiteral("司機%1").arg(i)}});
  }
  TFBaseForm1* drivers() { return qobject_cast<TFBaseForm1*>(open("DRV_MAST")); }
};

TEST_F(OfficeWindow, TheStatusListShowsItsLastTwoLines) {
  TFBaseForm1* w = drivers();
  ASSERT_NE(w, nullptr);
  press("Ctrl+M");
  press("Ctrl+W");  // "資料無異動。" after the separator of browse
  press("Ctrl+M");
  press("Ctrl+W");
  QListWidget* box = w->statusListBox();
  ASSERT_GE(box->count(), 2);
  const QRect shown = box->viewport()->rect();
  EXPECT_TRUE(shown.contains(box->visualItemRect(box->item(box->count() - 1))));
  EXPECT_TRUE(shown.contains(box->visualItemRect(box->item(box->count() - 2))));
  EXPECT_EQ(box->item(box->count() - 1)->text(), QStringLiteral("資料無異動。"));
}

TEST_F(OfficeWindow, ADoubleClickOnAnotherRowModifiesThatRow) {
  TFBaseForm1* w = drivers();
  ASSERT_NE(w, nullptr);
  QTableView* list = w->grid();
  const QRect fifth = list->visualRect(list->model()->index(4, 1));
  QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, fifth.center());
  QCoreApplication::processEvents();
  EXPECT_EQ(w->editState(), EditState::Modify);
  EXPECT_EQ(edit(w, "DBEdit1")->text(), QStringLiteral("005"));
  EXPECT_EQ(w->view().fieldText("D_NO"), "005");
}

TEST_F(OfficeWindow, ThePositionBarSaysWhereTheListStandsAndMovesIt) {
  TFBaseForm1* w = drivers();
  ASSERT_NE(w, nullptr);
  ListPositionBar* bar = w->positionBar();
  ASSERT_NE(bar, nullptr);
  EXPECT_TRUE(bar->isEnabled()) << "120 drivers do not fit one screen";
  EXPECT_TRUE(bar->toolTip().contains(QStringLiteral("尚有更多資料")));
  EXPECT_EQ(bar->value(), 0);
  press(Qt::Key_End);
  EXPECT_EQ(bar->value(), ListPositionBar::kSteps);
  EXPECT_EQ(edit(w, "DBEdit1")->text(), QStringLiteral("120"));

  // Dragged to the middle: the list and the edit panel show a driver there.
  emit bar->jumpRequested(0.5);
  const int middle = edit(w, "DBEdit1")->text().toInt();
  EXPECT_GT(middle, 30);
  EXPECT_LT(middle, 90);
  EXPECT_EQ(w->view().fieldText("D_NO"), edit(w, "DBEdit1")->text().toStdString());
  EXPECT_NEAR(bar->value(), ListPositionBar::kSteps / 2, ListPositionBar::kSteps / 20);
  const int before = bar->value();
  emit bar->stepRequested(1);
  EXPECT_EQ(edit(w, "DBEdit1")->text().toInt(), middle + 1);
  EXPECT_GE(bar->value(), before);

  // While a record is edited the list (and its bar) does not move.
  press("Ctrl+M");
  emit bar->jumpRequested(0.0);
  EXPECT_EQ(edit(w, "DBEdit1")->text().toInt(), middle + 1);
  press(Qt::Key_Escape);
}

TEST_F(OfficeWindow, AListThatFitsItsScreenHasNoBarToDrag) {
  TFBaseForm1* w = qobject_cast<TFBaseForm1*>(open("PRD_MAST"));  // no products at all
  ASSERT_NE(w, nullptr);
  EXPECT_FALSE(w->positionBar()->isEnabled());
  press("Ctrl+A");
  type(QStringLiteral("A001"));
  press(Qt::Key_Tab);
  type(QStringLiteral("豬肉漢堡"));
  press("Ctrl+W");
  press(Qt::Key_Escape);
  EXPECT_FALSE(w->positionBar()->isEnabled());
  EXPECT_EQ(w->positionBar()->toolTip(), QStringLiteral("全部資料都已顯示"));
}

}  // namespace

namespace {

// Whatever takes the focus away inside the active window (a control that
// was hidden or disabled, a popup gone), the keys come back: to the list in
// browse, to the edit last used while editing.
TEST_F(OfficeWindow, TheKeysNeverGoNowhereInTheActiveWindow) {
  TFBaseForm1* w = drivers();
  ASSERT_NE(w, nullptr);
  w->grid()->clearFocus();
  QCoreApplication::processEvents();
  EXPECT_EQ(QApplication::focusWidget(), w->grid());

  press("Ctrl+M");
  press(Qt::Key_Up);  // DBEdit2 -> DBEdit1 is locked in modify: stays
  ASSERT_EQ(QApplication::focusWidget(), edit(w, "DBEdit2"));
  edit(w, "DBEdit2")->clearFocus();
  QCoreApplication::processEvents();
  EXPECT_EQ(QApplication::focusWidget(), edit(w, "DBEdit2"));
  questions.answer(true);
  press("Ctrl+E");
  EXPECT_EQ(QApplication::focusWidget(), w->grid());
}

}  // namespace
