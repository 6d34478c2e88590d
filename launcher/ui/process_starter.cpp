// process_starter.cpp: see process_starter.h.
#include "launcher/ui/process_starter.h"

#include <QProcess>

namespace launcher::ui {

// Returns QProcess::startDetached's result as is. No working directory is given, so the child
// keeps the launcher's.
bool DetachedProcessStarter::startDetached(const QString& program, const QStringList& arguments) {
  return QProcess::startDetached(program, arguments);
}

}  // namespace launcher::ui
