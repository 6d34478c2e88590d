// process_starter.h: how the launcher starts another program without waiting
// for it (the back-office program). Windows take a ProcessStarter so that
// tests can record the program and its arguments instead of starting it.
#pragma once

#include <QString>
#include <QStringList>

namespace launcher::ui {

class ProcessStarter {
 public:
  virtual ~ProcessStarter() = default;
  // Starts `program` with `arguments` (argument 1 onwards; the program path
  // itself is argument 0) in its own process, not waiting for it. False
  // when it could not be started.
  virtual bool startDetached(const QString& program, const QStringList& arguments) = 0;
};

// Starts programs with QProcess::startDetached; the started program keeps
// the launcher's working directory.
class DetachedProcessStarter : public ProcessStarter {
 public:
  bool startDetached(const QString& program, const QStringList& arguments) override;
};

}  // namespace launcher::ui
