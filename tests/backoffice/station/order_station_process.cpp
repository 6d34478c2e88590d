// order_station_process.cpp: one order-entry station without windows, for
// the tests that run several stations on one data directory at once or kill
// one in the middle of its work: an OrderStation (Qt Core only) saving the
// pattern orders of station_orders.h, and printing "<i>\t<number>" for each
// order i stored (flushed at once, so a killed station has told what it
// stored before it died).
//
// Usage: order_station_process DATADIR FIRST COUNT DATES [BARRIER]
//   FIRST, COUNT  the pattern orders FIRST .. FIRST+COUNT-1; COUNT 0: until killed
//   DATES         comma-separated YYYYMMDD; order i is dated DATES[i % n]
//   BARRIER       a directory: the station writes "ready-<pid>" there once it
//                 is open and starts when a file "go" appears, so that
//                 stations started one after the other begin together
// ORDER_STATION_KILL_AT=S:W in the environment: the station kills itself
// (SIGKILL) just before record write W (from 0) of its S-th save (from 1): a
// station dying at a known point inside a save, between two writes.
// ORDER_STATION_KILL_IN_INDEX=S:C: it kills itself in its S-th save right
// after the C-th index change (from 1) was marked begun in its index file:
// a station dying in the middle of an index change.
// A save refused because another station held a record too long (the
// "in use" message) is saved again, as a clerk would; any other refusal
// ends the program with exit code 1 and the message on standard error.
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include <QCoreApplication>
#include <QFile>
#include <QStringList>
#include <QThread>

#include "backoffice/data/database.h"
#include "backoffice/sales/order/order_refused.h"
#include "backoffice/sales/order/order_station.h"
#include "backoffice/shell/framework/framework_messages.h"
#include "backoffice/station/station_orders.h"
#include "cdx/write_steps.h"

namespace {

int g_saves = 0;  // saves begun, retries included
int g_indexKillSave = 0, g_indexKillChange = 0, g_indexChanges = 0;

void killInIndexChange(engine::cdx::WriteStep step) {
  if (step != engine::cdx::WriteStep::ChangeMarked || g_saves != g_indexKillSave) return;
  if (++g_indexChanges == g_indexKillChange) ::raise(SIGKILL);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5 && argc != 6) {
    std::fprintf(stderr, "usage: order_station_process DATADIR FIRST COUNT DATES [BARRIER]\n");
    return 2;
  }
  QCoreApplication app(argc, argv);
  const std::string dir = argv[1];
  const int first = std::atoi(argv[2]);
  const int count = std::atoi(argv[3]);
  const QStringList dates = QString::fromLatin1(argv[4]).split(QLatin1Char(','), Qt::SkipEmptyParts);
  if (dates.isEmpty()) return 2;
  int killSave = 0, killWrite = -1;
  if (const char* at = std::getenv("ORDER_STATION_KILL_AT")) std::sscanf(at, "%d:%d", &killSave, &killWrite);
  if (const char* at = std::getenv("ORDER_STATION_KILL_IN_INDEX")) {
    std::sscanf(at, "%d:%d", &g_indexKillSave, &g_indexKillChange);
    engine::cdx::setWriteStepHook(&killInIndexChange);
  }

  backoffice::data::Database database(dir);
  backoffice::sales::OrderStation station(database);
  station.provider().setWriteFault([&](int write) {
    if (g_saves == killSave && write == killWrite) ::raise(SIGKILL);
    return false;
  });

  if (argc == 6) {
    const QString barrier = QString::fromLocal8Bit(argv[5]);
    QFile ready(barrier + QStringLiteral("/ready-") + QString::number(::getpid()));
    if (!ready.open(QIODevice::WriteOnly)) return 4;
    ready.close();
    for (int waited = 0; !QFile::exists(barrier + QStringLiteral("/go")); ++waited) {
      if (waited > 60000) return 3;  // two minutes without the start signal
      QThread::msleep(2);
    }
  }

  const QString busy = backoffice::framework::messages::kLocked.forCodePage(950);
  for (int i = first; count == 0 || i < first + count; ++i) {
    const backoffice::sales::StationOrder order = stationtest::patternOrder(i, dates[i % dates.size()]);
    for (int attempt = 1;; ++attempt) {
      ++g_saves;
      try {
        const QString number = station.add(order);
        std::printf("%d\t%s\n", i, number.toLatin1().constData());
        std::fflush(stdout);
        break;
      } catch (const backoffice::sales::OrderRefused& refused) {
        if (refused.text().contains(busy) && attempt < 100) continue;
        std::fprintf(stderr, "order %d refused: %s\n", i, refused.text().toUtf8().constData());
        return 1;
      }
    }
  }
  return 0;
}
