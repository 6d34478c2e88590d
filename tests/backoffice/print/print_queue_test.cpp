// print_queue_test.cpp: order sheets printed by qmt-print through a real
// print queue: a private CUPS scheduler with a cups-pdf printer. Checks the
// PDF the printer wrote: one job with one sheet per order, the sheets'
// paper size and their texts, and the default printer used when none is
// named. Skipped, saying why, where the queue cannot run (not root, CUPS or
// cups-pdf or the poppler tools not installed).
#include <gtest/gtest.h>

#include "backoffice/print/print_run.h"
#include "backoffice/print/private_print_queue.h"
#include "backoffice/sales/report/order_sheet_fixture.h"

namespace {

using printtest::PrivatePrintQueue;
using printtest::runQmtPrint;
using salestest::OrderSheetDataDir;

TEST(PrintQueue, OrderSheetsPrintAsOneJobAtTheirPaperSizeWithTheirTexts) {
  if (!pdftest::hasPopplerTools()) GTEST_SKIP() << "pdfinfo/pdftotext (poppler-utils) not installed";
  PrivatePrintQueue queue;
  const std::string problem = queue.start();
  if (!problem.empty()) GTEST_SKIP() << "no private print queue: " << problem;

  OrderSheetDataDir data;
  data.addCustomer("00001", QStringLiteral("早安美而美"), true);
  data.addCustomer("00002", QStringLiteral("喜憨兒烘焙坊"), false);
  data.addOrder("20240105001", "00001", true, 300, OrderSheetDataDir::sampleLines());
  data.addOrder("20240105002", "00002", false, 300, OrderSheetDataDir::sampleLines());

  const auto run = runQmtPrint(data.path() + " order-sheet 20240105001 20240105002 --printer " + queue.printerName(),
                               queue.clientEnvironment());
  ASSERT_EQ(run.exitCode, 0) << run.output;
  std::vector<std::string> printed = queue.waitForPdfs(1, std::chrono::seconds(60));
  ASSERT_EQ(printed.size(), 1u) << queue.logs();

  const auto facts = pdftest::pdfFacts(printed[0]);
  ASSERT_TRUE(facts.has_value()) << queue.logs();
  EXPECT_EQ(facts->pages, 2);
  EXPECT_NEAR(facts->widthPoints, 269.3, 0.5);   // 95.0 mm
  EXPECT_NEAR(facts->heightPoints, 396.0, 0.5);  // 139.7 mm
  const std::string first = pdftest::squeezed(pdftest::pdfText(printed[0], 1));
  for (const char* text : {"估 價 單", "單號： 20240105001", "早安美而美", "1,150", "1,240"})
    EXPECT_NE(first.find(text), std::string::npos) << text << "\n" << first;
  const std::string second = pdftest::squeezed(pdftest::pdfText(printed[0], 2));
  for (const char* text : {"估 價 單", "單號： 20240105002", "雜貨：", "940", "總計：喜憨兒(未收:300)", "1,240"})
    EXPECT_NE(second.find(text), std::string::npos) << text << "\n" << second;

  // Without --printer the job goes to the default printer.
  const std::string firstJob = printed[0];
  ASSERT_TRUE(queue.makeDefault());
  const auto byDefault = runQmtPrint(data.path() + " order-sheet 20240105002", queue.clientEnvironment());
  ASSERT_EQ(byDefault.exitCode, 0) << byDefault.output;
  printed = queue.waitForPdfs(2, std::chrono::seconds(60));
  ASSERT_EQ(printed.size(), 2u) << queue.logs();
  const std::string secondJob = printed[0] == firstJob ? printed[1] : printed[0];
  const auto secondFacts = pdftest::pdfFacts(secondJob);
  ASSERT_TRUE(secondFacts.has_value());
  EXPECT_EQ(secondFacts->pages, 1);
  EXPECT_NE(pdftest::pdfText(secondJob).find("20240105002"), std::string::npos);
}

}  // namespace
