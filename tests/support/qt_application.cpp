// qt_application.cpp: see qt_application.h.
#include "support/qt_application.h"

#include <QApplication>

namespace testsupport {

QApplication& qtApplication() {
  // QApplication keeps the argc and argv it is given, so they are static and outlive it.
  static int argc = 1;
  static char name[] = "suite_window_test";
  static char* argv[] = {name, nullptr};
  static QApplication* app = [] {
    // Offscreen is used only when the environment names no platform.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    return new QApplication(argc, argv);
  }();
  return *app;
}

}  // namespace testsupport
