// office_fixture.h: the back office as a clerk meets it: the data module and
// the real main window ("晴禾台") on a fresh data directory, with the master
// windows registered from its menu, questions answered by script. A test
// opens a window from the menu and works it through the keyboard
// (office_keys.h), key by key to whichever widget has the focus.
// The platform is the one the environment names (the xcb run of these
// tests, under Xvfb with a window manager); offscreen when none is named.
#pragma once

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>
#include <memory>

#include "backoffice/data/data_fixture.h"
#include "backoffice/office_keys.h"
#include "backoffice/shell/forms/master_windows.h"
#include "backoffice/shell/forms/tfbase_form7.h"
#include "backoffice/shell/shell_fixture.h"
#include "backoffice/shell/tdmain.h"
#include "backoffice/shell/tfmain.h"

namespace officetest {

class OfficeTest : public ::testing::Test {
 protected:
  OfficeTest() : dir({"SYS_MAST", "AUT_MAST", "VND_MAST", "DRV_MAST", "PRD_MAST"}) {
    shelltest::application();
    shelltest::addSettingsRecord(dir, "001", "晴禾食品行", "1.000", "00005");
  }

  void SetUp() override {
    dm = std::make_unique<backoffice::shell::TDMAIN>(
        QStringList{QString::fromStdString(dir.path()), QStringLiteral("9263")}, QStringLiteral("9263"));
    main = std::make_unique<backoffice::shell::TFMAIN>(*dm, prompts);
    backoffice::forms::registerMasterWindows(*main, dm->database(), &questions);
    // The platform the run asked for (xcb under Xvfb in the xcb run).
    EXPECT_EQ(QGuiApplication::platformName(), qEnvironmentVariable("QT_QPA_PLATFORM", QStringLiteral("offscreen")));
    main->resize(1024, 700);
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

  // Chooses the menu item of window kind `kind` ("PRD_MAST") and returns the window.
  backoffice::forms::TFBaseForm7* open(const char* kind) {
    main->findChild<QAction*>(QStringLiteral("A_") + QString::fromLatin1(kind))->trigger();
    QCoreApplication::processEvents();
    QMdiSubWindow* frame = main->workWindow(QString::fromLatin1(kind));
    return frame == nullptr ? nullptr : qobject_cast<backoffice::forms::TFBaseForm7*>(frame->widget());
  }
  QLineEdit* edit(backoffice::forms::TFBaseForm7* window, const char* name) {
    return window->findChild<QLineEdit*>(QString::fromLatin1(name));
  }
  static QString lastStatus(backoffice::forms::TFBaseForm7* window) {
    const auto& lines = window->statusList().lines();
    return lines.empty() ? QString() : lines.back().text;
  }
  // Every status line so far, one text each.
  static QStringList statusTexts(backoffice::forms::TFBaseForm7* window) {
    QStringList out;
    for (const auto& line : window->statusList().lines())
      if (!line.text.isEmpty()) out << line.text;
    return out;
  }
  // One field of the stored record with `keyField` == key (trimmed text).
  QString stored(const char* table, const char* keyField, const QString& key, const char* field) {
    for (const auto& row : dir.rows(table))
      if (row.at(keyField) == key) return row.at(field);
    return QStringLiteral("<none>");
  }

  datatest::DataDir dir;
  testsupport::ScriptedPrompts prompts;  // the main window's
  testsupport::ScriptedPrompts questions;  // the work windows'
  std::unique_ptr<backoffice::shell::TDMAIN> dm;
  std::unique_ptr<backoffice::shell::TFMAIN> main;
};

}  // namespace officetest
