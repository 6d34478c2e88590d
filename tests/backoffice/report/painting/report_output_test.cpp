// report_output_test.cpp: page lists painted into a PDF and into the print
// preview (offscreen platform): one file or preview for several reports,
// pages in order at their paper size, texts as laid out, and the refusals
// of a file or printer that cannot be used.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <memory>

#include "backoffice/report/band_layout.h"
#include "backoffice/report/page_list_printer.h"
#include "backoffice/report/report_pictures.h"
#include "backoffice/report/report_preview.h"
#include "backoffice/report/pdf_reading.h"
#include "support/temp_dir.h"

namespace backoffice::report {
namespace {

QApplication& application() {
  static int argc = 1;
  static char name[] = "backoffice_report_painting_test";
  static char* argv[] = {name, nullptr};
  static QApplication* app = [] {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // No print server of the machine is asked: only the tests' own queue is.
    qputenv("CUPS_SERVER", "/nonexistent/cups.sock");
    return new QApplication(argc, argv);
  }();
  return *app;
}

// A report of `rows` lines on paper `paper`, one 30-mm line per row, the
// title on every page.
PageList laidOutReport(QSizeF paper, const QString& title, int rows) {
  int current = -1;
  BandReport report;
  report.page.paperMm = paper;
  report.page.margins = PageMargins{5, 5, 5, 5};
  report.page.baseFont = FontSpec{QStringLiteral("新細明體"), 13, false};
  report.rows = ReportRows{[rows] { return rows; }, [&current](int i) { current = i; }};
  Band header;
  header.name = "pageHeader";
  header.kind = BandKind::PageHeader;
  header.heightMm = 10;
  header.items.push_back(label("title", title, 0, 1, true, 19));
  report.pageHeader = header;
  Band detail;
  detail.name = "detail";
  detail.heightMm = 30;
  detail.items.push_back(valueText(
      "amount", [&current](const PrintContext&) { return amountText(data::Currency::fromInteger(1000 * (current + 1))); },
      0, 1, 40, TextAlignment::Right));
  detail.items.push_back(box("frame", 0, 0, 50, 25));
  report.detail = detail;
  return BandLayout::layOut(report);
}

class ReportOutput : public ::testing::Test {
 protected:
  ReportOutput() { application(); }
  testsupport::TempDir dir;
};

TEST_F(ReportOutput, WritesSeveralReportsIntoOnePdfAtTheirPaperSizes) {
  // 95 x 139.7 mm holds three 30-mm rows under the header; four rows make two pages.
  const std::vector<PageList> reports{laidOutReport(QSizeF(95.0, 139.7), QStringLiteral("估價單"), 4),
                                      laidOutReport(QSizeF(95.0, 139.7), QStringLiteral("第二份"), 1)};
  ASSERT_EQ(reports[0].pages.size(), 2u);
  const QString path = QString::fromStdString(dir.file("out.pdf"));
  const PrintResult result = PageListPrinter::writePdf(reports, path, QStringLiteral("two reports"));
  ASSERT_TRUE(result.ok()) << result.detail.toStdString();
  if (!pdftest::hasPopplerTools()) GTEST_SKIP() << "pdfinfo/pdftotext (poppler-utils) not installed";

  const auto facts = pdftest::pdfFacts(path.toStdString());
  ASSERT_TRUE(facts.has_value());
  EXPECT_EQ(facts->pages, 3);
  // 95.0 x 139.7 mm = 269.3 x 396.0 pt; the PDF states whole points.
  EXPECT_NEAR(facts->widthPoints, 269.3, 0.5);
  EXPECT_NEAR(facts->heightPoints, 396.0, 0.5);
  const std::string page2 = pdftest::pdfText(path.toStdString(), 2);
  EXPECT_NE(page2.find("估價單"), std::string::npos) << page2;
  EXPECT_NE(page2.find("4,000"), std::string::npos) << page2;
  EXPECT_NE(pdftest::pdfText(path.toStdString(), 3).find("第二份"), std::string::npos);
}

TEST_F(ReportOutput, RefusesWhatCannotBePrintedAndSaysWhy) {
  const std::vector<PageList> reports{laidOutReport(QSizeF(95.0, 139.7), QStringLiteral("x"), 1)};
  const QString unwritable = QString::fromStdString(dir.file("no/such/folder/out.pdf"));
  PrintResult result = PageListPrinter::writePdf(reports, unwritable, QString());
  EXPECT_EQ(result.outcome, PrintOutcome::FileNotWritable);
  EXPECT_TRUE(result.detail.startsWith(unwritable)) << result.detail.toStdString();

  result = PageListPrinter::writePdf({PageList{}}, QString::fromStdString(dir.file("empty.pdf")), QString());
  EXPECT_EQ(result.outcome, PrintOutcome::NothingToPrint);
  EXPECT_FALSE(QFile::exists(QString::fromStdString(dir.file("empty.pdf"))));

  result = PageListPrinter::print(reports, QStringLiteral("no-such-printer"), QString());
  EXPECT_EQ(result.outcome, PrintOutcome::PrinterNotFound);
  EXPECT_EQ(result.detail, "no-such-printer");
}

TEST_F(ReportOutput, ThePreviewShowsEveryPageOfEveryReport) {
  const std::vector<PageList> reports{laidOutReport(QSizeF(95.0, 139.7), QStringLiteral("a"), 4),
                                      laidOutReport(QSizeF(95.0, 139.7), QStringLiteral("b"), 2)};
  QPrinter printer(QPrinter::HighResolution);
  std::unique_ptr<QPrintPreviewDialog> dialog(ReportPreview::createPreview(reports, printer, QString(), nullptr));
  dialog->open();
  QApplication::processEvents();
  auto* preview = dialog->findChild<QPrintPreviewWidget*>();
  ASSERT_NE(preview, nullptr);
  preview->updatePreview();
  EXPECT_EQ(preview->pageCount(), 3);
  EXPECT_NEAR(printer.pageLayout().pageSize().size(QPageSize::Millimeter).width(), 95.0, 0.5);
  dialog->close();
}

}  // namespace
}  // namespace backoffice::report
