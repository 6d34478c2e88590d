// main.cpp: qmt-orders, the back office's order work from a script:
//   qmt-orders DATADIR generate-orders --date YYYYMMDD [--driver D] [--route R] [--run N]
// makes the date's orders from the standing orders of its weekday, each
// saved through the order rules as if typed, and prints one line per
// customer: "created V_NO NAME SAL_NO", or "skipped V_NO NAME reason" for a
// customer that already has an order that day, is paused, or whose order
// the rules refused. Running it again for the same date makes nothing new.
// The data directory is shared with the stations working in it.
// Exit status: 0 done (also when everything was skipped); 1 a table could
// not be read or written, or an order was refused; 2 a wrong command line.
#include <QCoreApplication>
#include <QDate>
#include <QFileInfo>
#include <cstdio>

#include "backoffice/data/data_error.h"
#include "backoffice/data/database.h"
#include "backoffice/sales/order/order_station.h"
#include "backoffice/sales/standing/order_generation.h"

namespace {

constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

const char* const kUsage =
    "usage: qmt-orders DATADIR generate-orders --date YYYYMMDD [--driver D_NO] [--route R] [--run N]\n"
    "  makes the date's orders from the standing orders of its weekday (each as if typed),\n"
    "  skipping customers that already have an order that day or are paused;\n"
    "  prints \"created\" or \"skipped\" for each customer.\n"
    "exit status: 0 done, 1 failed (a table, or an order refused), 2 wrong command line\n";

int usage(const QString& error) {
  std::fprintf(stderr, "qmt-orders: %s\n%s", error.toUtf8().constData(), kUsage);
  return kExitUsage;
}

void say(const char* word, const backoffice::sales::GenerationOutcome& o, const QString& rest) {
  std::printf("%s %s %s %s\n", word, o.customer.toUtf8().constData(), o.customerName.toUtf8().constData(),
              rest.toUtf8().constData());
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QStringList args = QCoreApplication::arguments().mid(1);
  if (args.contains(QStringLiteral("--help")) || args.contains(QStringLiteral("-h"))) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (args.size() < 2) return usage(QStringLiteral("the data directory and the work are missing"));
  const QString directory = args.takeFirst();
  const QString work = args.takeFirst();
  if (work != QLatin1String("generate-orders")) return usage(QStringLiteral("unknown work ") + work);
  backoffice::sales::GenerationRequest request;
  for (qsizetype i = 0; i < args.size(); ++i) {
    const QString& option = args.at(i);
    if (i + 1 >= args.size()) return usage(option + QStringLiteral(" needs a value"));
    const QString value = args.at(++i);
    if (option == QLatin1String("--date"))
      request.date = value;
    else if (option == QLatin1String("--driver"))
      request.driver = value;
    else if (option == QLatin1String("--route"))
      request.route = value;
    else if (option == QLatin1String("--run"))
      request.run = value;
    else
      return usage(QStringLiteral("unknown option ") + option);
  }
  if (!QDate::fromString(request.date, QStringLiteral("yyyyMMdd")).isValid())
    return usage(QStringLiteral("--date YYYYMMDD is required and must be a date"));
  if (!QFileInfo(directory).isDir()) return usage(QStringLiteral("data directory %1 does not exist").arg(directory));

  int created = 0, skipped = 0, refused = 0;
  try {
    backoffice::data::Database database(directory.toStdString());
    backoffice::sales::OrderStation station(database);
    backoffice::sales::OrderGeneration generation(database, station);
    using Kind = backoffice::sales::GenerationOutcome::Kind;
    generation.run(request, [&](int done, int total, const backoffice::sales::GenerationOutcome& o) {
      switch (o.kind) {
        case Kind::Created:
          ++created;
          say("created", o, o.orderNumber);
          break;
        case Kind::Refused:
          ++refused;
          say("skipped", o, o.text());
          break;
        default:
          ++skipped;
          say("skipped", o, o.text());
      }
      if (done % 50 == 0 || done == total) std::fprintf(stderr, "qmt-orders: %d of %d customers\n", done, total);
      return true;
    });
  } catch (const std::exception& error) {
    std::fprintf(stderr, "qmt-orders: %s\n", error.what());
    return kExitFailed;
  }
  std::fprintf(stderr, "qmt-orders: %d created, %d skipped, %d refused\n", created, skipped, refused);
  return refused > 0 ? kExitFailed : 0;
}
