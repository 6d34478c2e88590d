// print_request.h: the command line of qmt-print read into a request:
//   qmt-print DATADIR REPORT ARGUMENT... [--pdf FILE | --printer NAME]
// Options may stand anywhere after the program name; everything else is,
// in order, the data directory, the report kind and its arguments. The
// report options (--date D, --driver D, --route R, --run N, --kind K,
// --split, --all-drivers) follow the report's other arguments, in the
// order given.
// Invariants: a request that parsed has a data directory, a report kind,
// at most one destination, and a non-empty target for --pdf and --printer.
#pragma once

#include <QString>
#include <QStringList>

namespace backoffice::print {

enum class Destination {
  DefaultPrinter,  // neither --pdf nor --printer
  PdfFile,         // --pdf FILE
  NamedPrinter,    // --printer NAME
};

struct PrintRequest {
  QString dataDirectory;
  QString reportKind;
  QStringList reportArguments;
  Destination destination = Destination::DefaultPrinter;
  QString target;  // the file or the printer's name
};

struct ParsedCommandLine {
  bool helpAsked = false;
  QString error;  // empty: `request` holds what was asked
  PrintRequest request;
};

// `arguments` without the program name.
ParsedCommandLine parsePrintCommandLine(const QStringList& arguments);

}  // namespace backoffice::print
