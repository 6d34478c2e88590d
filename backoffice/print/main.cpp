// main.cpp: qmt-print, the suite's papers printed without windows:
//   qmt-print DATADIR REPORT ARGUMENT... [--pdf FILE | --printer NAME]
// REPORT is one of report_kinds.cpp ("order-sheet SAL_NO...", "products"
// and "customers" with their --date, --driver... options). Several
// arguments give one PDF file or one print job with their sheets in order;
// without --pdf or --printer the job goes to the system's default printer.
// The data directory is opened read-only and shared: other stations go on
// working in it. Messages are in English, on standard error.
// Exit status: 0 printed; 1 the printing failed (an order or printer that
// does not exist, no default printer, a file that cannot be written, a
// table that cannot be read); 2 a wrong command line or data directory.
#include <algorithm>
#include <cstdio>
#include <string>

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPrinterInfo>
#include <QStringList>

#include "backoffice/data/data_error.h"
#include "backoffice/data/database.h"
#include "backoffice/print/print_request.h"
#include "backoffice/print/report_kinds.h"
#include "backoffice/report/page_list_printer.h"

namespace {

using backoffice::print::Destination;
using backoffice::report::PageListPrinter;
using backoffice::report::PrintOutcome;
using backoffice::report::PrintResult;

constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

std::string usageText() {
  std::string text =
      "usage: qmt-print DATADIR REPORT ARGUMENT... [--pdf FILE | --printer NAME]\n"
      "reports:\n";
  for (const auto& kind : backoffice::print::reportKinds()) {
    std::string head = "  " + std::string(kind.name) + " " + std::string(kind.arguments);
    head.resize(std::max<std::size_t>(head.size() + 2, 28), ' ');
    text += head + std::string(kind.description) + "\n";
  }
  text +=
      "output:\n"
      "delivery list options:\n"
      "  --date YYYYMMDD           the sale date (today when not given)\n"
      "  --driver D_NO             the driver (or --all-drivers: one file or job per driver with orders)\n"
      "  --route R, --run N        only that route, that run (every one when not given)\n"
      "  --kind 1|2|3              breakfast shops, the other shops, all (the default)\n"
      "  --split                   totals per route and run\n"
      "  --pdf FILE                write one PDF file (replaced only when complete; with\n"
      "                            --all-drivers FILE-D_NO.ext per driver)\n"
      "  --printer NAME            print as one job on the printer NAME\n"
      "  (neither)                 print as one job on the system's default printer\n"
      "The data directory is opened read-only, shared with the other stations.\n"
      "exit status: 0 printed, 1 printing failed, 2 wrong command line or data directory\n";
  return text;
}

// "lists.pdf" with suffix "D1" is "lists-D1.pdf"; no suffix, the path itself.
QString pdfPathOf(const QString& path, const QString& suffix) {
  if (suffix.isEmpty()) return path;
  const QFileInfo info(path);
  const QString base = info.completeSuffix().isEmpty() ? path : path.left(path.size() - info.completeSuffix().size() - 1);
  return base + QLatin1Char('-') + suffix + (info.completeSuffix().isEmpty() ? QString() : QLatin1Char('.') + info.completeSuffix());
}

void printError(const QString& text) { std::fprintf(stderr, "qmt-print: %s\n", text.toUtf8().constData()); }

int usageError(const QString& text) {
  printError(text);
  std::fputs(usageText().c_str(), stderr);
  return kExitUsage;
}

QString failureText(const PrintResult& result) {
  switch (result.outcome) {
    case PrintOutcome::NothingToPrint:
      return QStringLiteral("nothing to print");
    case PrintOutcome::NoDefaultPrinter:
      return QStringLiteral("there is no default printer; name one with --printer NAME or write a file with --pdf FILE");
    case PrintOutcome::PrinterNotFound: {
      const QStringList known = QPrinterInfo::availablePrinterNames();
      return QStringLiteral("printer \"%1\" does not exist (%2)")
          .arg(result.detail, known.isEmpty() ? QStringLiteral("no printer is known here")
                                              : QStringLiteral("known printers: ") + known.join(QStringLiteral(", ")));
    }
    case PrintOutcome::PrinterFailed:
      return QStringLiteral("printer \"%1\" could not print").arg(result.detail);
    case PrintOutcome::FileNotWritable:
      return QStringLiteral("cannot write the PDF file %1").arg(result.detail);
    case PrintOutcome::Done:
      break;
  }
  return QString();
}

}  // namespace

int main(int argc, char** argv) {
  // A printing tool shows no window: it needs no display unless one is asked for.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);

  const auto parsed = backoffice::print::parsePrintCommandLine(QCoreApplication::arguments().mid(1));
  if (parsed.helpAsked) {
    std::fputs(usageText().c_str(), stdout);
    return 0;
  }
  if (!parsed.error.isEmpty()) return usageError(parsed.error);
  const backoffice::print::PrintRequest& request = parsed.request;
  const backoffice::print::ReportKind* kind = backoffice::print::findReportKind(request.reportKind);
  if (kind == nullptr) return usageError(QStringLiteral("unknown report ") + request.reportKind);
  if (request.reportArguments.isEmpty())
    return usageError(QStringLiteral("%1 needs %2").arg(request.reportKind, QString::fromUtf8(kind->arguments.data(), kind->arguments.size())));
  if (!QFileInfo(request.dataDirectory).isDir())
    return usageError(QStringLiteral("data directory %1 does not exist").arg(request.dataDirectory));

  backoffice::print::LaidOutReports laidOut;
  try {
    backoffice::data::Database database(QDir::toNativeSeparators(request.dataDirectory).toStdString());
    database.engine().settings().readOnly = true;
    database.engine().settings().accessMode = 0;  // shared
    laidOut = kind->layOut(database, request.reportArguments);
  } catch (const backoffice::data::DataError& error) {
    printError(QStringLiteral("cannot read the tables in %1: %2").arg(request.dataDirectory, error.text()));
    return kExitFailed;
  }
  if (laidOut.wrongArguments) return usageError(laidOut.error);
  if (!laidOut.error.isEmpty()) {
    printError(laidOut.error + QStringLiteral(" in ") + request.dataDirectory + QStringLiteral("; nothing printed"));
    return kExitFailed;
  }

  if (laidOut.jobs.empty()) laidOut.jobs.push_back({QString(), laidOut.reports, laidOut.title});
  for (const backoffice::print::LaidOutJob& job : laidOut.jobs) {
    PrintResult result;
    switch (request.destination) {
      case Destination::PdfFile:
        result = PageListPrinter::writePdf(job.reports, pdfPathOf(request.target, job.suffix), job.title);
        break;
      case Destination::NamedPrinter:
        result = PageListPrinter::print(job.reports, request.target, job.title);
        break;
      case Destination::DefaultPrinter:
        result = PageListPrinter::print(job.reports, QString(), job.title);
        break;
    }
    if (!result.ok()) {
      printError(failureText(result));
      return kExitFailed;
    }
  }
  return 0;
}
