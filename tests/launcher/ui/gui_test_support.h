// gui_test_support.h: what the launcher's window tests share: one
// QApplication for the test program on the offscreen platform (made on first
// use, kept to the end), and a helper that runs a step on the next pass of
// the event loop, for answering windows that a call is about to show modally.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <functional>

namespace launcheruitest {

inline QApplication& application() {
  static int argc = 1;
  static char name[] = "launcher_ui_test";
  static char* argv[] = {name, nullptr};
  if (QApplication* existing = qobject_cast<QApplication*>(QCoreApplication::instance())) return *existing;
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}

// Base of window tests: the application exists before any member widget.
class GuiTest : public ::testing::Test {
 protected:
  GuiTest() { application(); }
};

// Runs `step` once the event loop turns again (from inside a modal exec()).
inline void whenIdle(std::function<void()> step) { QTimer::singleShot(0, std::move(step)); }

// The modal window on top, of type T (null when none or another type).
template <class T>
T* activeModal() {
  return qobject_cast<T*>(QApplication::activeModalWidget());
}

}  // namespace launcheruitest
