// order_window_fixture.h: the order window as a clerk meets it: the data
// module and the real main window on a data directory with drivers,
// customers (a breakfast shop owing 850 on its latest order, a shop that
// paid) and products of every kind, the order window opened from the menu,
// questions answered by script and sheets captured instead of printed.
#pragma once

#include <gtest/gtest.h>

#include <QAction>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>
#include <memory>
#include <vector>

#include "backoffice/data/data_fixture.h"
#include "backoffice/office_keys.h"
#include "backoffice/sales/window/sales_windows.h"
#include "backoffice/sales/lookup/tsal_mastb.h"
#include "backoffice/sales/window/tsal_mast.h"
#include "backoffice/shell/shell_fixture.h"
#include "backoffice/shell/tdmain.h"
#include "backoffice/shell/tfmain.h"

namespace ordertest {

using backoffice::sales::TSAL_MAST;

class OrderWindowTest : public ::testing::Test {
 protected:
  OrderWindowTest()
      : dir({"SYS_MAST", "AUT_MAST", "VND_MAST", "DRV_MAST", "PRD_MAST", "SAH_MAST", "SAL_MAST", "GLO_MAST"}) {
    shelltest::application();
    shelltest::addSettingsRecord(dir, "001", "晴禾食品行", "1.000", "00005");
    dir.add("DRV_MAST", {{"D_NO", "D1"}, {"D_NAME", "阿明"}});
    dir.add("DRV_MAST", {{"D_NO", "D2"}, {"D_NAME", "阿華"}});
    dir.add("VND_MAST", {{"V_NO", "C001"}, {"V_NAME", "美而美"}, {"V_SORT", "1"}, {"V_LINE", "A1"}, {"D_NO", "D1"},
                         {"V_OTEL", "0225550001"}});
    dir.add("VND_MAST", {{"V_NO", "C002"}, {"V_NAME", "小吃店"}, {"V_LINE", "B2"}, {"D_NO", "D2"}, {"V_OTEL", "0225550002"}});
    dir.add("PRD_MAST", {{"P_NO", "H1"}, {"P_NAME", "漢堡"}, {"P_PRICE", "25"}, {"P_AMOUNT", "50"}, {"P_SORT", "1"}});
    dir.add("PRD_MAST", {{"P_NO", "T1"}, {"P_NAME", "白土司"}, {"P_PRICE", "30"}, {"P_AMOUNT", "100"}, {"P_SORT", "2"}});
    dir.add("PRD_MAST", {{"P_NO", "G1"}, {"P_NAME", "果醬"}, {"P_PRICE", "45"}, {"P_AMOUNT", "-100"}, {"P_SORT", "5"}});
    dir.add("SAH_MAST", {{"SAL_NO", "20100202007"}, {"S_DATE", "20100202"}, {"V_NO", "C001"}, {"D_NO", "D1"},
                         {"E_TOT_SUM", "850"}, {"E_MST_SUM", "850"}});
    dir.add("SAL_MAST", {{"SAL_NO", "20100202007"}, {"SEQ_NO", "01"}, {"P_NO", "H1"}, {"S_PRICE", "25"},
                         {"S_AMOUNT", "34"}, {"S_SUM", "850"}, {"P_SORT", "1"}});
    dir.add("GLO_MAST", {{"SAL_NO", "20100202007"}, {"H", "34"}, {"TOT", "850"}});
  }

  void SetUp() override {
    dm = std::make_unique<backoffice::shell::TDMAIN>(
        QStringList{QString::fromStdString(dir.path()), QStringLiteral("9263")}, QStringLiteral("9263"));
    main = std::make_unique<backoffice::shell::TFMAIN>(*dm, prompts);
    backoffice::sales::registerSalesWindows(*main, *dm, &questions);
    main->resize(1024, 720);
    main->show();
    main->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
  }
  void TearDown() override {
    main->mdiArea()->closeAllSubWindows();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    main.reset();
    dm.reset();
  }

  // The order window from the menu, today being 3 February 2010, sheets captured.
  TSAL_MAST* open() {
    main->findChild<QAction*>(QStringLiteral("A_SAL_MAST"))->trigger();
    QCoreApplication::processEvents();
    QMdiSubWindow* frame = main->workWindow(QStringLiteral("SAL_MAST"));
    auto* window = frame == nullptr ? nullptr : qobject_cast<TSAL_MAST*>(frame->widget());
    if (window == nullptr) return nullptr;
    window->rules().setToday([] { return QDate(2010, 2, 3); });
    // Each Enter a second after the one before: never the double-Enter save.
    window->setClock([this] { return clockMs += 1000; });
    window->setPrinterChooser([this]() -> std::optional<QString> {
      ++printerDialogs;
      return QStringLiteral("前台印表機");
    });
    window->setSheetPrinter([this](const std::vector<backoffice::report::PageList>& sheets, const QString& printer) {
      for (const auto& sheet : sheets) printed.push_back({printer, sheet});
      return backoffice::report::PrintResult{};
    });
    return window;
  }

  QLineEdit* edit(TSAL_MAST* window, const char* name) { return window->findChild<QLineEdit*>(QString::fromLatin1(name)); }
  static QString lastStatus(TSAL_MAST* window) {
    const auto& lines = window->statusList().lines();
    return lines.empty() ? QString() : lines.back().text;
  }
  QString stored(const char* table, const char* keyField, const QString& key, const char* field) {
    for (const auto& row : dir.rows(table))
      if (row.at(keyField) == key) return row.at(field);
    return QStringLiteral("<none>");
  }
  static void enter(int times = 1) {
    for (int i = 0; i < times; ++i) officetest::press(Qt::Key_Return);
  }

  // A one-line order typed and saved (the print question answered No),
  // then add state left; the stored order's number.
  QString addOrder(TSAL_MAST* window, const char* customer, const char* product, const char* quantity) {
    officetest::press("Ctrl+A");
    enter(2);
    officetest::type(QString::fromUtf8(customer));
    enter(7);
    officetest::type(QString::fromUtf8(product));
    enter(2);
    officetest::type(QString::fromUtf8(quantity));
    questions.answer(false);  // 是否列印?
    officetest::press("Ctrl+W");
    questions.answer(true);  // leave the next order untyped
    officetest::press("Ctrl+E");
    return window->view().fieldString("SAL_NO");
  }

  int timesAsked(const char* question) const {
    int n = 0;
    for (const std::string& text : questions.asked()) n += text == question;
    return n;
  }

  struct Printed {
    QString printer;
    backoffice::report::PageList sheet;
  };

  datatest::DataDir dir;
  testsupport::ScriptedPrompts prompts;
  testsupport::ScriptedPrompts questions;
  std::unique_ptr<backoffice::shell::TDMAIN> dm;
  std::unique_ptr<backoffice::shell::TFMAIN> main;
  std::int64_t clockMs = 0;
  int printerDialogs = 0;
  std::vector<Printed> printed;
};

}  // namespace ordertest
