// print_request.cpp: see print_request.h.
#include "backoffice/print/print_request.h"

namespace backoffice::print {

ParsedCommandLine parsePrintCommandLine(const QStringList& arguments) {
  ParsedCommandLine parsed;
  PrintRequest& request = parsed.request;
  QStringList words;
  QStringList reportOptions;
  bool destinationGiven = false;
  // The destination, the report options and the remaining words may be mixed in any order; the
  // words keep their relative order.
  for (qsizetype i = 0; i < arguments.size(); ++i) {
    const QString& argument = arguments.at(i);
    // Help returns at once, but only if no earlier argument already ended the parse with an error.
    if (argument == QLatin1String("--help") || argument == QLatin1String("-h")) {
      parsed.helpAsked = true;
      return parsed;
    }
    if (argument == QLatin1String("--pdf") || argument == QLatin1String("--printer")) {
      if (destinationGiven) {
        parsed.error = QStringLiteral("give either --pdf or --printer, once");
        return parsed;
      }
      // A missing value, or an empty one, is refused, which keeps `target` non-empty for both
      // destinations.
      if (i + 1 >= arguments.size() || arguments.at(i + 1).isEmpty()) {
        parsed.error = argument + QStringLiteral(" needs a ") +
                       (argument == QLatin1String("--pdf") ? QStringLiteral("file name") : QStringLiteral("printer name"));
        return parsed;
      }
      destinationGiven = true;
      request.destination = argument == QLatin1String("--pdf") ? Destination::PdfFile : Destination::NamedPrinter;
      request.target = arguments.at(++i);
      continue;
    }
    // The options of a report kind go on to it with their values.
    static const QStringList kReportValueOptions{"--date", "--driver", "--route", "--run", "--kind"};
    static const QStringList kReportFlags{"--split", "--all-drivers"};
    // A report value option takes the next argument whatever it is, even one starting with "--".
    if (kReportValueOptions.contains(argument)) {
      if (i + 1 >= arguments.size()) {
        parsed.error = argument + QStringLiteral(" needs a value");
        return parsed;
      }
      reportOptions << argument << arguments.at(++i);
      continue;
    }
    if (kReportFlags.contains(argument)) {
      reportOptions << argument;
      continue;
    }
    // Only words starting with "--" count as options here; a single-dash word other than -h
    // becomes a positional word.
    if (argument.startsWith(QLatin1String("--"))) {
      parsed.error = QStringLiteral("unknown option ") + argument;
      return parsed;
    }
    words.push_back(argument);
  }
  if (words.size() < 2) {
    parsed.error = words.isEmpty() ? QStringLiteral("the data directory and the report are missing")
                                   : QStringLiteral("the report is missing");
    return parsed;
  }
  request.dataDirectory = words.takeFirst();
  request.reportKind = words.takeFirst();
  // The report arguments are the positional words after the directory and the kind, followed by
  // the collected report options, so the options always come last.
  request.reportArguments = words + reportOptions;
  return parsed;
}

}  // namespace backoffice::print
