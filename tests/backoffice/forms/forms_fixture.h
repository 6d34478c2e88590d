// forms_fixture.h: what the window tests share: the QApplication (made on
// first use on the offscreen platform, no display needed), typing as a user
// types, and a fixture that opens one edit window on a fresh data directory
// with questions answered from a script.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <memory>
#include <string_view>
#include <vector>

#include "backoffice/data/data_fixture.h"
#include "backoffice/data/database.h"
#include "support/qt_application.h"
#include "support/scripted_prompts.h"
#include "backoffice/shell/framework/status_list.h"

namespace formstest {

inline QApplication& application() { return testsupport::qtApplication(); }

// Sends `text` to the focused widget key by key (non-ASCII characters as
// keys carrying their text, as an input method delivers them).
inline void typeText(const QString& text) {
  for (const QChar ch : text)
    QTest::sendKeyEvent(QTest::Click, QApplication::focusWidget(), Qt::Key_unknown, QString(ch), Qt::NoModifier);
}

// One window of kind `Window` (constructed from a database and the
// questions) on a data directory holding `tables`; the constructor of the
// test fills them, SetUp() opens the window, active, with one lock attempt.
template <class Window>
class WindowTest : public ::testing::Test {
 protected:
  explicit WindowTest(std::vector<std::string_view> tables) : dir(std::move(tables)) { application(); }

  void SetUp() override {
    db = std::make_unique<backoffice::data::Database>(dir.path());
    db->engine().settings().lockAttempts = 1;
    window = std::make_unique<Window>(*db, &questions);
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  }
  void TearDown() override {
    window.reset();
    db.reset();
  }

  QLineEdit* edit(const char* name) { return window->template findChild<QLineEdit*>(QString::fromLatin1(name)); }
  // Focuses the edit, lets it show its raw value, and types `text` over its
  // whole content.
  void typeInto(const char* name, const QString& text) {
    edit(name)->setFocus();
    QCoreApplication::processEvents();
    edit(name)->selectAll();
    typeText(text);
  }
  backoffice::framework::StatusLine lastLine() {
    const auto& lines = window->statusList().lines();
    return lines.empty() ? backoffice::framework::StatusLine{} : lines.back();
  }

  datatest::DataDir dir;
  testsupport::ScriptedPrompts questions;
  std::unique_ptr<backoffice::data::Database> db;
  std::unique_ptr<Window> window;
};

}  // namespace formstest
