// customer_window_test.cpp: the customer window on the offscreen platform:
// the breakfast flag (blank or 1, shown 是/否, "請輸入空白或1" otherwise), the
// driver shown by name, the required name and the duplicate number, the
// driver pick list behind "...", the look-up by company phone, a text the
// table cannot hold, and two stations on one customer: a record deleted
// elsewhere is drawn red and struck out and refused with "本操作無效！", and
// one station's save after the other's keeps both changes that were seen.
// Dialogs are answered by a runner the test sets.
#include <gtest/gtest.h>

#include <QFont>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <memory>

#include "backoffice/data/data_fixture.h"
#include "backoffice/data/table_cursor.h"
#include "backoffice/shell/forms/tvnd_mast.h"
#include "backoffice/shell/forms/tvnd_masta.h"
#include "backoffice/shell/picklist/twinlist.h"
#include "forms_fixture.h"

namespace {

using namespace backoffice::framework;
using backoffice::data::Database;
using backoffice::data::TableCursor;
using backoffice::forms::TVND_MAST;
using backoffice::forms::TVND_MASTA;
using A = FrameworkAction;

class CustomerWindowTest : public formstest::WindowTest<TVND_MAST> {
 protected:
  CustomerWindowTest() : WindowTest({"VND_MAST", "DRV_MAST"}) {
    dir.add("DRV_MAST", {{"D_NO", "A10"}, {"D_NAME", "王大明"}});
    dir.add("DRV_MAST", {{"D_NO", "B20"}, {"D_NAME", "李小華"}});
    dir.add("VND_MAST", {{"V_NO", "00001"}, {"V_NAME", "美而美中正店"}, {"V_OTEL", "0223456789"},
                         {"V_SORT", "1"}, {"D_NO", "A10"}});
    dir.add("VND_MAST", {{"V_NO", "00002"}, {"V_NAME", "福利麵包"}, {"V_OTEL", "0227771111"}, {"D_NO", "Z99"}});
    dir.add("VND_MAST", {{"V_NO", "00003"}, {"V_NAME", "晨間廚房"}, {"V_OTEL", "0312345678"}, {"V_HTEL", "0930577655"}});
  }

  // Moves the focus away so that the edits show their display texts.
  void leaveEdits() {
    window->statusListBox()->setFocus();
    window->grid()->setFocus();
    QCoreApplication::processEvents();
  }
  QString stored(const QString& number, const char* field) {
    for (auto& row : dir.rows("VND_MAST"))
      if (row.at("V_NO") == number) return row.at(field);
    return QStringLiteral("<none>");
  }
};

TEST_F(CustomerWindowTest, FlagAndDriverAreShownReadably) {
  EXPECT_EQ(window->windowTitle(), "客戶資料建檔");
  EXPECT_EQ(edit("DBEdit6")->text(), "是");
  EXPECT_EQ(edit("DBEdit8")->text(), "王大明");  // the driver's name
  window->runAction(A::Next);
  EXPECT_EQ(edit("DBEdit6")->text(), "否");
  EXPECT_EQ(edit("DBEdit8")->text(), "Z99");  // no such driver: the number

  window->runAction(A::Modify);
  edit("DBEdit8")->setFocus();
  QCoreApplication::processEvents();
  EXPECT_EQ(edit("DBEdit8")->text(), "Z99");  // being edited: the number
  typeInto("DBEdit6", "");
  EXPECT_EQ(lastLine(), (StatusLine{QStringLiteral("1.早餐"), StatusColour::Blue}));
  formstest::typeText("2");
  EXPECT_EQ(lastLine(), (StatusLine{QStringLiteral("請輸入空白或1"), StatusColour::Red})) << lastLine().text.toStdString();
  EXPECT_EQ(edit("DBEdit6")->text(), "");
  EXPECT_EQ(QApplication::focusWidget(), edit("DBEdit6"));
  formstest::typeText("1");
  EXPECT_EQ(edit("DBEdit6")->text(), "1");
  window->runAction(A::Save);
  EXPECT_EQ(window->editState(), EditState::Browse);
  leaveEdits();
  EXPECT_EQ(edit("DBEdit6")->text(), "是");
  EXPECT_EQ(stored("00002", "V_SORT"), "1");
}

TEST_F(CustomerWindowTest, SaveRefusesMissingNameAndTakenNumber) {
  const std::string before = dir.bytes("VND_MAST");
  window->runAction(A::Add);
  typeInto("DBEdit1", "00009");
  window->runAction(A::Save);
  EXPECT_EQ(lastLine().colour, StatusColour::Red);
  EXPECT_TRUE(lastLine().text.contains(QStringLiteral("客戶名稱"))) << lastLine().text.toStdString();
  EXPECT_EQ(QApplication::focusWidget(), edit("DBEdit2"));

  typeInto("DBEdit1", "00001");
  typeInto("DBEdit2", QStringLiteral("重複店"));
  window->runAction(A::Save);
  EXPECT_EQ(lastLine().colour, StatusColour::Red);
  EXPECT_TRUE(lastLine().text.contains(QStringLiteral("資料已存在!"))) << lastLine().text.toStdString();
  EXPECT_EQ(dir.bytes("VND_MAST"), before);

  // A character Big5 has no form for: said so, never stored as "?".
  typeInto("DBEdit5", QStringLiteral("台北市한路"));
  EXPECT_EQ(lastLine().colour, StatusColour::Red);
  EXPECT_TRUE(lastLine().text.contains(QStringLiteral("【地址】"))) << lastLine().text.toStdString();
  // The home phone takes 8 characters although the table holds 10.
  typeInto("DBEdit4", "123456789");
  EXPECT_EQ(edit("DBEdit4")->text(), "12345678");
  EXPECT_TRUE(lastLine().text.contains(QStringLiteral("住家電話"))) << lastLine().text.toStdString();
}

TEST_F(CustomerWindowTest, WiderHomePhoneFromTheTableSurvivesAnEdit) {
  // The table holds 10 characters, the window 8: a stored mobile number is
  // shown whole and kept when another field is changed.
  window->runAction(A::Last);
  EXPECT_EQ(edit("DBEdit4")->text(), "0930577655");
  window->runAction(A::Modify);
  typeInto("DBEdit2", QStringLiteral("晨間廚房二店"));
  window->runAction(A::Save);
  EXPECT_EQ(window->editState(), EditState::Browse) << lastLine().text.toStdString();
  EXPECT_EQ(stored("00003", "V_NAME"), "晨間廚房二店");
  EXPECT_EQ(stored("00003", "V_HTEL"), "0930577655");
}

TEST_F(CustomerWindowTest, DriverPickListFillsTheDriverNumber) {
  QPushButton* button = window->driverButton();
  EXPECT_FALSE(button->isEnabled());  // browse
  window->runAction(A::Modify);
  EXPECT_TRUE(button->isEnabled());

  QString positionedOn;
  window->setDialogRunner([&](QDialog& dialog) {
    auto* list = dynamic_cast<backoffice::picklist::TWINLIST*>(&dialog);
    EXPECT_NE(list, nullptr);
    positionedOn = window->drivers().fieldString("D_NO");
    window->drivers().next();  // the user moves to the second driver
    return static_cast<int>(QDialog::Accepted);
  });
  QTest::mouseClick(button, Qt::LeftButton);
  EXPECT_EQ(positionedOn, "A10");  // near the number the customer holds
  EXPECT_EQ(window->masterData().fieldByName("D_NO").asString(), "B20");
  window->runAction(A::Save);
  EXPECT_EQ(stored("00001", "D_NO"), "B20");

  window->runAction(A::Modify);
  window->setDialogRunner([](QDialog&) { return static_cast<int>(QDialog::Rejected); });
  QTest::mouseClick(button, Qt::LeftButton);
  EXPECT_EQ(window->masterData().fieldByName("D_NO").asString(), "B20");
  questions.answer(true);
  window->runAction(A::Exit);
  EXPECT_FALSE(button->isEnabled());
}

TEST_F(CustomerWindowTest, PhoneLookUpShowsTheChosenCustomerInBrowse) {
  EXPECT_FALSE(window->actions().isOffered(A::ElseInquiry));
  window->runAction(A::Add);
  typeInto("DBEdit2", QStringLiteral("新客戶"));
  EXPECT_FALSE(window->actions().isOffered(A::ElseInquiry));
  typeInto("DBEdit1", "00010");
  ASSERT_TRUE(window->actions().isOffered(A::ElseInquiry));  // only on the number edit

  bool stayedOpenAtEnd = false;
  window->setDialogRunner([&](QDialog& dialog) {
    auto& lookup = dynamic_cast<TVND_MASTA&>(dialog);
    EXPECT_EQ(lookup.windowTitle(), "公司電話查客戶");
    EXPECT_EQ(lookup.cursor().fieldText("V_NO"), "00001");  // phone order, first customer
    QTest::keyClicks(lookup.phoneEdit(), "0399");
    EXPECT_TRUE(lookup.cursor().eof());  // beyond the last phone
    lookup.confirm();
    stayedOpenAtEnd = lookup.result() != QDialog::Accepted;
    lookup.phoneEdit()->clear();
    QTest::keyClicks(lookup.phoneEdit(), "02277");
    EXPECT_EQ(lookup.cursor().fieldText("V_NO"), "00002");
    EXPECT_EQ(lookup.grid()->currentIndex().row(), lookup.model().currentRow());
    lookup.confirm();
    return lookup.result();
  });
  window->runAction(A::ElseInquiry);
  EXPECT_TRUE(stayedOpenAtEnd);
  EXPECT_EQ(window->editState(), EditState::Browse);  // the new input is dropped
  EXPECT_TRUE(questions.asked().empty());
  EXPECT_EQ(edit("DBEdit1")->text(), "00002");
  EXPECT_EQ(edit("DBEdit2")->text(), "福利麵包");
  EXPECT_EQ(window->grid()->currentIndex().row(), 1);
  EXPECT_EQ(dir.rows("VND_MAST").size(), 3u);
}

TEST_F(CustomerWindowTest, CustomerDeletedElsewhereIsStruckOutAndRefused) {
  {
    Database other(dir.path());
    TableCursor cursor(other, "VND_MAST", "VND_MAST");
    cursor.open();
    ASSERT_TRUE(cursor.findKey({"00002"}));
    cursor.deleteRecord();
  }
  // The list still shows the row it read; drawing it must not move the list.
  const QModelIndex row = window->listModel()->index(1, 0);
  const QFont font = window->listModel()->data(row, Qt::FontRole).value<QFont>();
  EXPECT_TRUE(font.strikeOut());
  EXPECT_EQ(window->listModel()->data(row, Qt::ForegroundRole).value<QBrush>().color(), QColor(Qt::red));
  EXPECT_EQ(window->view().fieldText("V_NO"), "00001");

  window->grid()->setCurrentIndex(row);
  for (A action : {A::Modify, A::Delete, A::Inquiry}) {
    window->runAction(action);
    EXPECT_EQ(lastLine(), (StatusLine{QStringLiteral("本操作無效！"), StatusColour::Red}));
    EXPECT_EQ(window->editState(), EditState::Browse);
  }
}

TEST_F(CustomerWindowTest, TwoStationsEditingOneCustomerLoseNothing) {
  Database otherDb(dir.path());
  TVND_MAST other(otherDb, &questions);
  other.show();
  // Station 1 changes the phone, station 2 (which read the record before) the address.
  other.runAction(A::Modify);
  window->runAction(A::Modify);
  window->masterData().fieldByName("V_OTEL").setString(QStringLiteral("0229998888"));
  window->runAction(A::Save);
  ASSERT_EQ(window->editState(), EditState::Browse);

  // Station 2 read the record before station 1 saved: its save writes the
  // fields it changed by the customer's key and keeps station 1's phone.
  other.activateWindow();
  other.masterData().fieldByName("V_AD").setString(QStringLiteral("台北市中正路1號"));
  other.runAction(A::Save);
  EXPECT_EQ(other.editState(), EditState::Browse);
  EXPECT_EQ(stored("00001", "V_OTEL"), "0229998888");
  EXPECT_EQ(stored("00001", "V_AD"), "台北市中正路1號");
  // And station 1 sees station 2's change when it reads the record again.
  window->runAction(A::Refresh);
  EXPECT_EQ(edit("DBEdit5")->text(), "台北市中正路1號");
}

}  // namespace
