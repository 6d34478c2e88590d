// office_keys.h: a clerk at the keyboard, for the tests that drive the real
// main window: keys and text go to whichever widget has the focus, one key
// at a time, through the application's normal key path (shortcut override,
// shortcuts, the window's key preview, the widget), as the platform would
// deliver them. ASCII characters are sent as their keys; other characters
// (Chinese) as key events carrying their text, as an input method commits.
// No test framework here: the station program uses it too.
#pragma once

#include <QApplication>
#include <QKeySequence>
#include <QTest>
#include <QWidget>

namespace officetest {

// Where the platform delivers keys: an open popup menu (it holds the
// keyboard), else the focus widget, else the active window.
inline QWidget* focused() {
  if (QWidget* popup = QApplication::activePopupWidget()) return popup;
  QWidget* widget = QApplication::focusWidget();
  return widget != nullptr ? widget : QApplication::activeWindow();
}

// One key press and release, e.g. press(Qt::Key_W, Qt::ControlModifier).
inline void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QTest::keyClick(focused(), key, modifiers);
  QCoreApplication::processEvents();
}

// A key sequence as the menus spell it ("Ctrl+W").
inline void press(const char* keys) {
  const QKeyCombination combination = QKeySequence(QString::fromLatin1(keys))[0];
  press(combination.key(), combination.keyboardModifiers());
}

inline void type(const QString& text) {
  for (const QChar ch : text) {
    if (ch.unicode() < 0x80)
      QTest::keyClick(focused(), ch.toLatin1());
    else
      QTest::sendKeyEvent(QTest::Click, focused(), Qt::Key_unknown, QString(ch), Qt::NoModifier);
    QCoreApplication::processEvents();
  }
}

}  // namespace officetest
