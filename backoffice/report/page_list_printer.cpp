// page_list_printer.cpp: see page_list_printer.h.
#include "backoffice/report/page_list_printer.h"

#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QSaveFile>

#include "backoffice/report/page_painter.h"

namespace backoffice::report {

namespace {

// False for an empty vector or when every report has no pages.
bool hasPages(const std::vector<PageList>& reports) {
  for (const PageList& report : reports)
    if (!report.pages.empty()) return true;
  return false;
}

}  // namespace

QPageLayout PageListPrinter::pageLayoutOf(const PageList& report) {
  // ExactMatch keeps the report's own size instead of snapping to a near standard size; zero
  // margins because the page list already includes the report's margins.
  const QPageSize size(report.page.paperMm, QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
  return QPageLayout(size, QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

bool PageListPrinter::paintAll(QPagedPaintDevice& device, const std::vector<PageList>& reports) {
  const PageList* first = nullptr;
  for (const PageList& report : reports) {
    if (!report.pages.empty()) {
      first = &report;
      break;
    }
  }
  if (first == nullptr) return false;
  // Set before painting begins, so the first page gets the first report's paper.
  device.setPageLayout(pageLayoutOf(*first));
  QPainter painter;
  if (!painter.begin(&device)) return false;
  bool firstPage = true;
  for (const PageList& report : reports) {
    for (const LaidOutPage& page : report.pages) {
      if (!firstPage) {
        // Only a report on other paper changes the layout: a printer refuses
        // any change while its job is open, and most jobs keep one paper.
        const QPageLayout layout = pageLayoutOf(report);
        if (!layout.isEquivalentTo(device.pageLayout())) device.setPageLayout(layout);
        if (!device.newPage()) {
          // The painter is ended before returning, so the device is released.
          painter.end();
          return false;
        }
      }
      // Only pages after the first need newPage(); the first uses the layout set before begin().
      firstPage = false;
      PagePainter::paint(painter, page);
    }
  }
  return painter.end();
}

PrintResult PageListPrinter::writePdf(const std::vector<PageList>& reports, const QString& path,
                                      const QString& title) {
  if (!hasPages(reports)) return {PrintOutcome::NothingToPrint, path};
  // QSaveFile writes to a temporary file that only commit() puts in place of the target.
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return {PrintOutcome::FileNotWritable, path + QStringLiteral(": ") + file.errorString()};
  bool painted = false;
  {
    // Scoped, so the writer is gone before the file is committed or cancelled.
    QPdfWriter writer(&file);
    writer.setTitle(title);
    writer.setCreator(QStringLiteral("backoffice report"));
    painted = paintAll(writer, reports);
  }
  if (!painted) {
    // Read before cancelWriting(), which discards the partial file.
    const QString reason = file.errorString();
    file.cancelWriting();
    return {PrintOutcome::FileNotWritable, path + QStringLiteral(": ") + reason};
  }
  if (!file.commit()) return {PrintOutcome::FileNotWritable, path + QStringLiteral(": ") + file.errorString()};
  return {};
}

PrintResult PageListPrinter::print(const std::vector<PageList>& reports, const QString& printerName,
                                   const QString& title) {
  if (!hasPages(reports)) return {PrintOutcome::NothingToPrint, printerName};
  QString name = printerName;
  if (name.isEmpty()) {
    name = defaultPrinterName();
    // With no default printer, the detail stays empty.
    if (name.isEmpty()) return {PrintOutcome::NoDefaultPrinter, QString()};
  }
  const QPrinterInfo info = QPrinterInfo::printerInfo(name);
  if (info.isNull()) return {PrintOutcome::PrinterNotFound, name};
  // HighResolution sets the printer's own resolution, which PagePainter uses to scale millimetres.
  QPrinter printer(info, QPrinter::HighResolution);
  printer.setDocName(title);
  PrintResult result = printOn(printer, reports);
  // Fills in the name when printOn gave no detail.
  if (!result.ok() && result.detail.isEmpty()) result.detail = name;
  return result;
}

PrintResult PageListPrinter::printOn(QPrinter& printer, const std::vector<PageList>& reports) {
  if (!hasPages(reports)) return {PrintOutcome::NothingToPrint, printer.printerName()};
  // Full-page mode puts the origin at the paper's corner, matching the zero margins of
  // pageLayoutOf.
  printer.setFullPage(true);
  for (const PageList& report : reports) {
    if (report.pages.empty()) continue;
    // Copies come only from the first report that has pages.
    printer.setCopyCount(report.page.copies);  // one job: the first report's copies
    break;
  }
  // The printer state is also checked, since painting can finish while the printer reports an
  // error.
  if (!paintAll(printer, reports) || printer.printerState() == QPrinter::Error)
    return {PrintOutcome::PrinterFailed, printer.printerName()};
  return {};
}

QString PageListPrinter::defaultPrinterName() { return QPrinterInfo::defaultPrinterName(); }

bool PageListPrinter::hasPrinter(const QString& printerName) {
  // An empty name is false without asking the system.
  return !printerName.isEmpty() && !QPrinterInfo::printerInfo(printerName).isNull();
}

}  // namespace backoffice::report
