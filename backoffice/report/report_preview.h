// report_preview.h: ReportPreview, the report layer's only windows: the
// print preview of laid-out reports (from which the user prints) and the
// platform's printer dialog, for the windows that offer printing.
// Invariants: both paint the same page lists through PageListPrinter, so
// preview, paper and PDF show the same pages; the printer a window chose
// is the one the preview starts on.
#pragma once

#include <vector>

#include <QString>

#include "backoffice/report/page_list.h"
#include "backoffice/report/page_list_printer.h"

class QPrintPreviewDialog;
class QPrinter;
class QWidget;

namespace backoffice::report {

class ReportPreview {
 public:
  // A preview dialog over `reports` on the printer called `printerName`
  // (the default printer when empty or unknown), not yet shown; the caller
  // owns it and runs it with exec() or open(). `printer` must outlive it.
  static QPrintPreviewDialog* createPreview(const std::vector<PageList>& reports, QPrinter& printer,
                                            const QString& printerName, QWidget* parent);

  // Shows the preview modally; the user prints from it. Returns when it is closed.
  static void showPreview(const std::vector<PageList>& reports, const QString& printerName, QWidget* parent);

  // Asks for a printer with the platform's dialog and prints there. A
  // cancelled dialog prints nothing and gives Done.
  static PrintResult printWithDialog(const std::vector<PageList>& reports, const QString& title, QWidget* parent);
};

}  // namespace backoffice::report
