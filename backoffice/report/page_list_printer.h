// page_list_printer.h: PageListPrinter puts laid-out reports on paper or
// into a PDF file: one print job (or one file) for a whole set of reports,
// their pages in order, each page at its report's exact paper size.
// Invariants:
//  - painting starts at the paper's top-left corner (full-page painting,
//    no printer margins added: the reports carry their own);
//  - a PDF is written to a temporary file beside the target and renamed
//    over it only when complete: a failure leaves an existing file as it was;
//  - a failure is returned with what failed, never reported as success.
#pragma once

#include <vector>

#include <QPageLayout>
#include <QString>

#include "backoffice/report/page_list.h"

class QPagedPaintDevice;
class QPrinter;

namespace backoffice::report {

enum class PrintOutcome {
  Done,
  NothingToPrint,    // the reports hold no page
  NoDefaultPrinter,  // no printer named and the system has no default one
  PrinterNotFound,   // the named printer is not known to the system
  PrinterFailed,     // the printer could not be started
  FileNotWritable,   // the PDF file could not be created or written
};

struct PrintResult {
  PrintOutcome outcome = PrintOutcome::Done;
  QString detail;  // the printer's name or the file's path, and the system's reason when it gave one
  bool ok() const { return outcome == PrintOutcome::Done; }
};

class PageListPrinter {
 public:
  // Writes every page of `reports` into one PDF at `path`; `title` becomes
  // the document's title.
  static PrintResult writePdf(const std::vector<PageList>& reports, const QString& path, const QString& title);

  // Prints every page of `reports` as one job named `title` on the printer
  // called `printerName`, or on the system's default printer when it is empty.
  static PrintResult print(const std::vector<PageList>& reports, const QString& printerName, const QString& title);

  // Paints `reports` on `printer` as it is set up (a printer chosen in a
  // dialog, a preview's printer, PDF output); sets each report's paper.
  static PrintResult printOn(QPrinter& printer, const std::vector<PageList>& reports);

  // The paper of `report`: its size, portrait, no printer margins.
  static QPageLayout pageLayoutOf(const PageList& report);

  // The name of the system's default printer; empty when there is none.
  static QString defaultPrinterName();
  // Whether the system knows a printer of that name.
  static bool hasPrinter(const QString& printerName);

 private:
  // Paints `reports` page by page on `device`, which is not yet painted on.
  static bool paintAll(QPagedPaintDevice& device, const std::vector<PageList>& reports);
};

}  // namespace backoffice::report
