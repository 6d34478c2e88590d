// delivery_printing_test.cpp: both delivery lists printed by qmt-print: one
// PDF per driver with orders (--all-drivers), their paper and texts, the
// refusals of a wrong command line, and each list once through a real print
// queue (a private CUPS scheduler with a cups-pdf printer; skipped, saying
// why, where it cannot run).
#include <gtest/gtest.h>

#include <QFile>

#include "backoffice/delivery/delivery_fixture.h"
#include "backoffice/print/print_run.h"
#include "backoffice/print/private_print_queue.h"
#include "support/temp_dir.h"

namespace {

using namespace deliverytest;
using printtest::runQmtPrint;

// Pointing CUPS_SERVER at a socket that does not exist keeps the PDF-only runs away from any print
// server on the machine.
const std::string kNoPrintServer = "CUPS_SERVER=/nonexistent/cups.sock ";

class DeliveryPrinting : public DeliveryLists {
 protected:
  DeliveryPrinting() {
    // Both orders belong to driver D1: C001 on route A1 with products 0101 and T1, and C003 on
    // route B2.
    add("C001", {line("0101", 10), line("T1", 20, {5, 3, 0})});
    add("C003", {line("0101", 4)});
    m_station.reset();  // the station's tables closed: qmt-print reads them as another station
    m_database.reset();
  }
  testsupport::TempDir out;
};

TEST_F(DeliveryPrinting, AllDriversGiveOnePdfPerDriverWithOrders) {
  const std::string base = out.file("lists.pdf");
  // With --all-drivers the --pdf name is a base. Each driver with orders gets lists-<driver>.pdf,
  // so this run writes lists-D1.pdf and no file for D2.
  auto run = runQmtPrint(dir.path() + " products --date 20100203 --all-drivers --split --pdf " + base, kNoPrintServer);
  ASSERT_EQ(run.exitCode, 0) << run.output;
  EXPECT_TRUE(QFile::exists(QString::fromStdString(out.file("lists-D1.pdf"))));
  EXPECT_FALSE(QFile::exists(QString::fromStdString(out.file("lists-D2.pdf"))));  // no orders
  run = runQmtPrint(dir.path() + " customers --date 20100203 --driver D1 --pdf " + out.file("customers.pdf"),
                    kNoPrintServer);
  ASSERT_EQ(run.exitCode, 0) << run.output;
  // The skip comes after both runs, so their exit codes are checked even where poppler is missing.
  if (!pdftest::hasPopplerTools()) GTEST_SKIP() << "pdfinfo/pdftotext (poppler-utils) not installed";

  const auto products = pdftest::pdfFacts(out.file("lists-D1.pdf"));
  ASSERT_TRUE(products.has_value());
  EXPECT_EQ(products->pages, 2);  // routes A1 and B2
  // 95.0 mm × 72 / 25.4 ≈ 269.3 points, and 279.4 mm is 11 inches, 792 points.
  EXPECT_NEAR(products->widthPoints, 269.3, 0.5);   // 95.0 mm
  EXPECT_NEAR(products->heightPoints, 792.0, 0.5);  // 279.4 mm
  const std::string first = pdftest::squeezed(pdftest::pdfText(out.file("lists-D1.pdf"), 1));
  // Page 1 holds route A1's two rows out of the list's three, so its footer reads "2/ 3". "2/ 3"
  // is squeezed text, so spacing changes in the PDF do not break the search.
  for (const char* text : {"晴禾食品行 司機商品送貨清單", "2010/02/03", "阿明", "豬肉漢堡", "白土司", "850", "2/ 3"})  // two of three rows printed
    EXPECT_NE(first.find(text), std::string::npos) << text << "\n" << first;

  const auto customers = pdftest::pdfFacts(out.file("customers.pdf"));
  ASSERT_TRUE(customers.has_value());
  // 612 points is 8.5 inches, the 215.9 mm width of the customer list.
  EXPECT_NEAR(customers->widthPoints, 612.0, 0.5);  // Letter
  const std::string text = pdftest::squeezed(pdftest::pdfText(out.file("customers.pdf")));
  for (const char* expected : {"司機客戶送貨清單", "美而美", "晨間", "850", "累計："})
    EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
}

TEST_F(DeliveryPrinting, AWrongCommandLineIsRefusedAndWritesNothing) {
  const std::string pdf = out.file("x.pdf");
  // The refused lines have no driver, both --driver and --all-drivers, a seven-digit date, and no
  // date with --kind 4. Each must exit 2 and leave no PDF behind.
  for (const std::string& options : {std::string("products --date 20100203 --pdf "),
                                     std::string("products --date 20100203 --driver D1 --all-drivers --pdf "),
                                     std::string("customers --date 2010023 --driver D1 --pdf "),
                                     std::string("customers --driver D1 --kind 4 --pdf ")}) {
    const auto run = runQmtPrint(dir.path() + " " + options + pdf, kNoPrintServer);
    EXPECT_EQ(run.exitCode, 2) << options << "\n" << run.output;
    EXPECT_FALSE(QFile::exists(QString::fromStdString(pdf))) << options;
  }
  // Valid arguments with no driver having orders that day exit 1 with a message rather than 2.
  const auto nobody = runQmtPrint(dir.path() + " customers --date 20200101 --all-drivers --pdf " + pdf, kNoPrintServer);
  EXPECT_EQ(nobody.exitCode, 1) << nobody.output;
  EXPECT_TRUE(printtest::says(nobody, "no driver has orders on 20200101")) << nobody.output;
}

TEST_F(DeliveryPrinting, BothListsPrintThroughARealPrintQueue) {
  if (!pdftest::hasPopplerTools()) GTEST_SKIP() << "pdfinfo/pdftotext (poppler-utils) not installed";
  printtest::PrivatePrintQueue queue;
  // start() returns an empty string when the private scheduler runs, or else the reason, which
  // becomes the skip message.
  const std::string problem = queue.start();
  if (!problem.empty()) GTEST_SKIP() << "no private print queue: " << problem;
  for (const char* kind : {"products", "customers"}) {
    const auto run = runQmtPrint(dir.path() + " " + kind + " --date 20100203 --driver D1 --printer " +
                                     queue.printerName(),
                                 queue.clientEnvironment());
    ASSERT_EQ(run.exitCode, 0) << run.output;
  }
  // This waits up to 60 seconds for the cups-pdf printer to write two PDFs. The queue's logs
  // explain a shortfall.
  const std::vector<std::string> printed = queue.waitForPdfs(2, std::chrono::seconds(60));
  ASSERT_EQ(printed.size(), 2u) << queue.logs();
  std::vector<double> widths;
  // Jobs may finish in any order, so each PDF is told apart by its width: below 300 points it is
  // the 95 mm product list, which sums both orders.
  for (const std::string& pdf : printed) {
    const auto facts = pdftest::pdfFacts(pdf);
    ASSERT_TRUE(facts.has_value()) << queue.logs();
    widths.push_back(facts->widthPoints);
    EXPECT_NEAR(facts->heightPoints, 792.0, 0.5);
    const std::string text = pdftest::squeezed(pdftest::pdfText(pdf));
    EXPECT_NE(text.find("送貨清單"), std::string::npos) << text;
    // The product list sums both orders (950); the customer list shows C001's 850.
    EXPECT_NE(text.find(facts->widthPoints < 300 ? "950" : "850"), std::string::npos) << text;
  }
  // Sorting the widths checks that one PDF came out on each paper, whatever order the queue
  // finished in.
  std::sort(widths.begin(), widths.end());
  EXPECT_NEAR(widths[0], 269.3, 0.5);
  EXPECT_NEAR(widths[1], 612.0, 0.5);
}

}  // namespace
