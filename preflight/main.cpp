// main.cpp: preflight, the prerequisite check a desktop shortcut starts. It
// takes no arguments: it checks the launcher's runtime, offers to install it
// when it is missing, and starts the launcher qmtA in every case.
#include "preflight/check_window.h"
#include "preflight/prerequisite_check.h"

int main() {
  preflight::SystemActions actions;
  preflight::XCheckWindow window;
  return preflight::PrerequisiteCheck(actions).run(window);
}
