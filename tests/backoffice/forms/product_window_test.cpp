// product_window_test.cpp: the product window's own rules on the offscreen
// platform: the category accepts blank or 1 to 5 ("請輸入空白或12345" in red
// otherwise, the value not taken), shows a code by its name once the edit
// is left and a code outside 1 to 5 raw; a product needs a name.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>
#include <memory>

#include "backoffice/data/data_fixture.h"
#include "backoffice/shell/forms/tprd_mast.h"
#include "forms_fixture.h"

namespace {

using namespace backoffice::framework;
using backoffice::forms::TPRD_MAST;
using A = FrameworkAction;

class ProductWindowTest : public formstest::WindowTest<TPRD_MAST> {
 protected:
  ProductWindowTest() : WindowTest({"PRD_MAST"}) {
    dir.add("PRD_MAST", {{"P_NO", "0001"}, {"P_NAME", "火腿漢堡"}, {"P_SORT", "1"}});
    dir.add("PRD_MAST", {{"P_NO", "0002"}, {"P_NAME", "舊品"}, {"P_SORT", "9"}});
  }
};

TEST_F(ProductWindowTest, CategoryTakesBlankOrOneToFive) {
  EXPECT_EQ(edit("DBEdit5")->text(), "漢堡");
  window->runAction(A::Next);
  EXPECT_EQ(edit("DBEdit5")->text(), "9");  // stored by other means: shown raw

  window->runAction(A::Add);
  typeInto("DBEdit5", "6");
  EXPECT_EQ(lastLine(), (StatusLine{QStringLiteral("請輸入空白或12345"), StatusColour::Red}));
  EXPECT_EQ(edit("DBEdit5")->text(), "");
  EXPECT_EQ(window->masterData().fieldByName("P_SORT").asString(), "");
  EXPECT_EQ(QApplication::focusWidget(), edit("DBEdit5"));

  typeInto("DBEdit5", "3");
  EXPECT_EQ(edit("DBEdit5")->text(), "3");
  edit("DBEdit1")->setFocus();
  QCoreApplication::processEvents();
  EXPECT_EQ(edit("DBEdit5")->text(), "牛奶");
}

TEST_F(ProductWindowTest, ProductNeedsAName) {
  window->runAction(A::Add);
  typeInto("DBEdit1", "0003");
  window->runAction(A::Save);
  EXPECT_EQ(lastLine().colour, StatusColour::Red);
  EXPECT_TRUE(lastLine().text.contains(QStringLiteral("商品名稱"))) << lastLine().text.toStdString();
  EXPECT_EQ(QApplication::focusWidget(), edit("DBEdit2"));
  EXPECT_EQ(dir.rows("PRD_MAST").size(), 2u);

  typeInto("DBEdit2", QStringLiteral("奶茶"));
  window->runAction(A::Save);  // price and stock may stay empty
  EXPECT_EQ(lastLine().colour, StatusColour::Blue);
  EXPECT_EQ(dir.rows("PRD_MAST").size(), 3u);
}

}  // namespace
