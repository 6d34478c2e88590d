// office_station.cpp: one office computer for the tests that run several at
// once: the back office's main window on a data directory (offscreen), one
// master window opened from its menu, and new records added through the
// keyboard as a clerk adds them: Ctrl+A, the number, Tab, the name, Ctrl+W.
// After each save it prints the number and the status line it ended with.
//
// Usage: office_station DATADIR KIND FIRST COUNT BARRIER
//   KIND     VND_MAST, DRV_MAST or PRD_MAST
//   FIRST    the first number; COUNT numbers follow, written to the key's width
//   BARRIER  a directory: the station writes "ready-<pid>" there once its
//            window is open and starts when a file "go" appears, so that
//            stations started one after the other begin together; then, for
//            each number, it writes "<number>-<pid>" once the record is typed
//            and presses Ctrl+W when the other station has typed it too
//            (lock-step: both save the same number at the same moment)
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMdiSubWindow>
#include <QThread>
#include <cstdio>
#include <map>

#include "backoffice/office_keys.h"
#include "backoffice/shell/forms/master_windows.h"
#include "backoffice/shell/forms/tfbase_form7.h"
#include "prompts/user_prompts.h"
#include "backoffice/shell/tdmain.h"
#include "backoffice/shell/tfmain.h"

namespace {

// Every question answered Yes; warnings go to standard error.
class AnswerYes : public prompts::UserPrompts {
 public:
  int box(prompts::BoxKind kind, const std::string& text, const std::string&) override {
    if (kind != prompts::BoxKind::YesNo) std::fprintf(stderr, "message: %s\n", text.c_str());
    return kind == prompts::BoxKind::YesNo ? prompts::kButtonYes : prompts::kButtonOk;
  }
  void fatal(const std::string& text) override { std::fprintf(stderr, "fatal: %s\n", text.c_str()); }
};

// Marks `key` typed by this station and waits (at most ten seconds) until
// another station has marked it too.
void waitForOthers(const QString& barrier, const QString& key) {
  QFile mark(barrier + QLatin1Char('/') + key + QLatin1Char('-') + QString::number(::getpid()));
  if (mark.open(QIODevice::WriteOnly)) mark.close();
  const QDir dir(barrier);
  for (int waited = 0; waited < 10000; ++waited) {
    if (dir.entryList({key + QStringLiteral("-*")}, QDir::Files).size() >= 2) return;
    QThread::usleep(200);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 6) {
    std::fprintf(stderr, "usage: office_station DATADIR KIND FIRST COUNT BARRIER\n");
    return 2;
  }
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const QString dir = QString::fromLocal8Bit(argv[1]);
  const QString kind = QString::fromLatin1(argv[2]);
  const int first = std::atoi(argv[3]);
  const int count = std::atoi(argv[4]);
  const QString barrier = QString::fromLocal8Bit(argv[5]);
  const std::map<QString, int> keyWidth{{"VND_MAST", 5}, {"DRV_MAST", 3}, {"PRD_MAST", 4}};
  if (!keyWidth.count(kind)) return 2;

  backoffice::shell::TDMAIN dataModule({dir, backoffice::shell::TDMAIN::configuredHandOverToken()},
                                       backoffice::shell::TDMAIN::configuredHandOverToken());
  AnswerYes answers;
  backoffice::shell::TFMAIN mainWindow(dataModule, answers);
  backoffice::forms::registerMasterWindows(mainWindow, dataModule.database(), &answers);
  mainWindow.show();
  mainWindow.activateWindow();
  if (!QTest::qWaitForWindowActive(&mainWindow)) return 3;
  mainWindow.findChild<QAction*>(QStringLiteral("A_") + kind)->trigger();
  QCoreApplication::processEvents();
  auto* window = qobject_cast<backoffice::forms::TFBaseForm7*>(mainWindow.workWindow(kind)->widget());

  QFile ready(barrier + QStringLiteral("/ready-") + QString::number(::getpid()));
  if (!ready.open(QIODevice::WriteOnly)) return 4;
  ready.close();
  while (!QFile::exists(barrier + QStringLiteral("/go"))) QThread::msleep(2);

  using officetest::press;
  press("Ctrl+A");
  const QString name = QStringLiteral("Station %1").arg(::getpid() % 100);
  for (int n = first; n < first + count; ++n) {
    const QString key = QStringLiteral("%1").arg(n, keyWidth.at(kind), 10, QLatin1Char('0'));
    officetest::type(key);
    press(Qt::Key_Tab);
    officetest::type(name.left(8));
    waitForOthers(barrier, key);
    press("Ctrl+W");
    // Told the table is busy (another station's save held it too long on a
    // loaded machine), a clerk saves again.
    const auto lastStatus = [&] {
      const auto& lines = window->statusList().lines();
      return lines.empty() ? QString() : lines.back().text;
    };
    for (int again = 0; again < 5 && lastStatus().contains(QStringLiteral("資料使用中")); ++again) {
      std::fprintf(stderr, "%s: %s; saving again\n", key.toUtf8().constData(), lastStatus().toUtf8().constData());
      press("Ctrl+W");
    }
    const QString status = lastStatus();
    std::printf("%s\t%s\n", key.toUtf8().constData(), status.toUtf8().constData());
    if (!status.startsWith(QStringLiteral("存檔完成"))) {
      // Refused: the typed record is abandoned and a new one begun.
      press(Qt::Key_Escape);
      press("Ctrl+A");
    }
  }
  std::fflush(stdout);
  return 0;
}
