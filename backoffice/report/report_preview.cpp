// report_preview.cpp: see report_preview.h.
#include "backoffice/report/report_preview.h"

#include <memory>

#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>

namespace backoffice::report {

namespace {

void setUpPrinter(QPrinter& printer, const std::vector<PageList>& reports, const QString& printerName) {
  if (PageListPrinter::hasPrinter(printerName)) printer.setPrinterName(printerName);
  printer.setFullPage(true);
  for (const PageList& report : reports) {
    if (report.pages.empty()) continue;
    printer.setPageLayout(PageListPrinter::pageLayoutOf(report));
    break;
  }
}

}  // namespace

QPrintPreviewDialog* ReportPreview::createPreview(const std::vector<PageList>& reports, QPrinter& printer,
                                                  const QString& printerName, QWidget* parent) {
  setUpPrinter(printer, reports, printerName);
  auto* dialog = new QPrintPreviewDialog(&printer, parent);
  // The reports are copied: the dialog repaints whenever it is asked to.
  // A page it cannot paint stays blank in the preview, which is the message;
  // printing from the dialog goes through the same painting.
  QObject::connect(dialog, &QPrintPreviewDialog::paintRequested, dialog,
                   [reports](QPrinter* target) { (void)PageListPrinter::printOn(*target, reports); });
  return dialog;
}

void ReportPreview::showPreview(const std::vector<PageList>& reports, const QString& printerName, QWidget* parent) {
  QPrinter printer(QPrinter::HighResolution);
  std::unique_ptr<QPrintPreviewDialog> dialog(createPreview(reports, printer, printerName, parent));
  dialog->exec();
}

PrintResult ReportPreview::printWithDialog(const std::vector<PageList>& reports, const QString& title,
                                           QWidget* parent) {
  QPrinter printer(QPrinter::HighResolution);
  setUpPrinter(printer, reports, QString());
  printer.setDocName(title);
  QPrintDialog dialog(&printer, parent);
  if (dialog.exec() != QDialog::Accepted) return {};
  return PageListPrinter::printOn(printer, reports);
}

}  // namespace backoffice::report
