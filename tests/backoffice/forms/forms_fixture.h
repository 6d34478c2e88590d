// forms_fixture.h: the QApplication the window tests share, made on first
// use on the offscreen platform (no display is needed).
#pragma once

#include <QApplication>
#include <QTest>

namespace formstest {

inline QApplication& application() {
  static int argc = 1;
  static char name[] = "backoffice_forms_test";
  static char* argv[] = {name, nullptr};
  static QApplication* app = [] {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return new QApplication(argc, argv);
  }();
  return *app;
}

// Sends `text` to the focused widget key by key (non-ASCII characters as
// keys carrying their text, as an input method delivers them).
inline void typeText(const QString& text) {
  for (const QChar ch : text)
    QTest::sendKeyEvent(QTest::Click, QApplication::focusWidget(), Qt::Key_unknown, QString(ch), Qt::NoModifier);
}

}  // namespace formstest
