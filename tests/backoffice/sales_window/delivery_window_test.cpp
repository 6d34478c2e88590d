// delivery_window_test.cpp: the drivers' two list windows inside the real
// main window, driven by keys as a clerk drives them: orders typed in the
// order window, then the list's date and driver typed with Enter through
// the conditions and confirmed on the last one; the locked conditions while
// a result is shown, the preview on the window's printer, 重設條件, a blank
// or unknown driver, the drivers' pick list, and a deleted order gone from
// the next build.
#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QPushButton>

#include "backoffice/sales/window/delivery_list_window.h"
#include "backoffice/sales_window/order_window_fixture.h"

namespace ordertest {
namespace {

using backoffice::sales::DeliveryListWindow;
using backoffice::sales::TGLO_PRNT;
using backoffice::sales::TSAL_PRNT;
using officetest::press;
using officetest::type;

class DeliveryWindowTest : public OrderWindowTest {
 protected:
  template <typename Window>
  Window* openList(const char* kind) {
    main->findChild<QAction*>(QStringLiteral("A_") + QString::fromLatin1(kind))->trigger();
    QCoreApplication::processEvents();
    QMdiSubWindow* frame = main->workWindow(QString::fromLatin1(kind));
    auto* window = frame == nullptr ? nullptr : qobject_cast<Window*>(frame->widget());
    if (window == nullptr) return nullptr;
    window->setPreviewRunner([this](const backoffice::report::PageList& pages, const QString& printer) {
      previews.push_back({printer, pages});
    });
    QTest::qWait(20);  // the first condition takes the focus once the window shows
    return window;
  }

  // The conditions typed: the date, the driver, then Enter through route,
  // run, kind and split, and Enter on the last confirms.
  static void typeConditions(const char* driver) {
    type(QStringLiteral("20100203"));
    enter();
    type(QString::fromUtf8(driver));
    enter(5);
  }

  static QString status(const DeliveryListWindow* window) {
    const auto& lines = window->statusList().lines();
    return lines.empty() ? QString() : lines.back().text;
  }

  std::vector<Printed> previews;
};

TEST_F(DeliveryWindowTest, TheProductListIsBuiltLockedPreviewedAndResetFromTheKeyboard) {
  TSAL_MAST* orders = open();
  ASSERT_NE(orders, nullptr);
  addOrder(orders, "C001", "H1", "10");
  addOrder(orders, "C001", "T1", "5");
  addOrder(orders, "C002", "G1", "2");  // driver D2

  auto* list = openList<TSAL_PRNT>("SAL_PRNT");
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(QApplication::focusWidget(), list->datePicker()) << "the keys start in the sale date";
  typeConditions("D1");
  EXPECT_EQ(list->datePicker()->date(), QDate(2010, 2, 3));
  ASSERT_EQ(list->rows().size(), 2u) << status(list).toStdString();
  EXPECT_EQ(list->rows()[0].productName, QStringLiteral("漢堡"));
  EXPECT_EQ(list->rows()[1].amount, backoffice::data::Currency::fromInteger(150));
  EXPECT_EQ(status(list), QStringLiteral("作業完成！"));
  EXPECT_EQ(list->resultCountLabel()->text(), QStringLiteral("2"));
  // Reviewing: the conditions are locked, the driver shown by name in sky blue.
  EXPECT_FALSE(list->datePicker()->isEnabled());
  EXPECT_TRUE(list->driverEdit()->isReadOnly());
  EXPECT_EQ(list->driverEdit()->text(), QStringLiteral("阿明"));
  EXPECT_EQ(list->driverEdit()->palette().color(QPalette::Base), QColor::fromRgb(0xA6CAF0));
  EXPECT_FALSE(list->okButton()->isEnabled());
  EXPECT_TRUE(list->previewButton()->isEnabled());

  press("Ctrl+P");
  ASSERT_EQ(previews.size(), 1u);
  EXPECT_EQ(previews[0].printer, list->currentPrinter());
  ASSERT_EQ(previews[0].sheet.pages.size(), 1u);
  EXPECT_EQ(previews[0].sheet.reportName, "TSAL_PRNTA");

  press("Ctrl+R");
  EXPECT_TRUE(list->rows().empty());
  EXPECT_EQ(list->resultCountLabel()->text(), QStringLiteral("0"));
  EXPECT_TRUE(list->datePicker()->isEnabled());
  EXPECT_FALSE(list->driverEdit()->isReadOnly());
  EXPECT_TRUE(list->okButton()->isEnabled());
  EXPECT_FALSE(list->previewButton()->isEnabled());
}

TEST_F(DeliveryWindowTest, ABlankOrUnknownDriverLeavesTheWindowInConditionEntry) {
  auto* list = openList<TSAL_PRNT>("SAL_PRNT");
  ASSERT_NE(list, nullptr);
  press("Ctrl+Return");
  EXPECT_EQ(status(list), QStringLiteral("司機編號，不可空白！"));
  EXPECT_EQ(QApplication::focusWidget(), list->driverEdit());
  EXPECT_TRUE(list->okButton()->isEnabled());

  type(QStringLiteral("D9"));
  press("Ctrl+Return");
  EXPECT_EQ(status(list), QStringLiteral("作業完成！"));
  EXPECT_EQ(list->resultCountLabel()->text(), QStringLiteral("0"));
  EXPECT_TRUE(list->okButton()->isEnabled()) << "nothing found: still entering conditions";
  EXPECT_FALSE(list->driverEdit()->isReadOnly());

  // F4 in the driver edit: the pick list, near what was typed; Enter there chooses.
  list->driverEdit()->setFocus();
  list->driverEdit()->selectAll();
  type(QStringLiteral("D2"));
  int lists = 0;
  list->setDialogRunner([&lists](QDialog& dialog) {
    ++lists;
    dialog.show();
    QTest::qWait(10);
    officetest::press(Qt::Key_Return);
    return dialog.result();
  });
  press(Qt::Key_F4);
  EXPECT_EQ(lists, 1);
  EXPECT_EQ(list->driverNumber(), QStringLiteral("D2"));
}

TEST_F(DeliveryWindowTest, TheCustomerListDropsAnOrderDeletedInTheOrderWindow) {
  TSAL_MAST* orders = open();
  ASSERT_NE(orders, nullptr);
  const QString first = addOrder(orders, "C001", "H1", "10");
  const QString second = addOrder(orders, "C001", "T1", "5");

  auto* list = openList<TGLO_PRNT>("GLO_PRNT");
  ASSERT_NE(list, nullptr);
  EXPECT_TRUE(list->splitBox()->isChecked()) << "split by route and run at start";
  typeConditions("D1");
  ASSERT_EQ(list->rows().size(), 2u) << status(list).toStdString();
  EXPECT_EQ(list->rows()[0].orderNumber, first);
  EXPECT_EQ(list->rows()[0].unpaid, backoffice::data::Currency::fromInteger(850));
  press("Ctrl+P");
  ASSERT_EQ(previews.size(), 1u);
  EXPECT_EQ(previews[0].sheet.reportName, "TGLO_PRNTA");

  // The order deleted in the order window, the list built again.
  main->mdiArea()->setActiveSubWindow(main->workWindow(QStringLiteral("SAL_MAST")));
  QCoreApplication::processEvents();
  questions.answer(true);  // 確定刪除?
  press("Ctrl+D");
  EXPECT_EQ(stored("GLO_MAST", "SAL_NO", second, "TOT"), QStringLiteral("<none>"));
  main->mdiArea()->setActiveSubWindow(main->workWindow(QStringLiteral("GLO_PRNT")));
  QCoreApplication::processEvents();
  press("Ctrl+R");
  press("Ctrl+Return");
  ASSERT_EQ(list->rows().size(), 1u);
  EXPECT_EQ(list->rows()[0].orderNumber, first);
}

}  // namespace
}  // namespace ordertest
