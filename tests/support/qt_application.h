// qt_application.h: the one QApplication of a window test program, made on
// first use on the platform the environment names (the xcb runs under Xvfb
// name theirs), else offscreen, so that no test needs a display.
#pragma once

class QApplication;

namespace testsupport {

QApplication& qtApplication();

}  // namespace testsupport
