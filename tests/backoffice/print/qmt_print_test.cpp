// qmt_print_test.cpp: the qmt-print command without a print queue: order
// sheets into one PDF (pages, paper size, texts), the data directory left
// as it was and usable by another station meanwhile, and every refusal
// with its message and exit status, nothing written when it refuses.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "backoffice/print/print_run.h"
#include "backoffice/sales/report/order_sheet_fixture.h"
#include "engine/engine.h"
#include "engine/table.h"

namespace {

using printtest::runQmtPrint;
using printtest::says;
using salestest::OrderSheetDataDir;

// No print server of the machine is asked: the tests that need one start their own.
const std::string kNoPrintServer = "CUPS_SERVER=/nonexistent/cups.sock ";

// Reads the whole file as bytes, in binary mode so nothing is translated; a file that cannot be
// opened gives an empty string.
std::string fileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

class QmtPrint : public ::testing::Test {
 protected:
  // Two customers with one order each; the tests print both orders by number.
  QmtPrint() {
    data.addCustomer("00001", QStringLiteral("早安美而美"), true);
    data.addCustomer("00002", QStringLiteral("喜憨兒烘焙坊"), false);
    data.addOrder("20240105001", "00001", true, 300, OrderSheetDataDir::sampleLines());
    data.addOrder("20240105002", "00002", false, 300, OrderSheetDataDir::sampleLines(), "1");
  }
  OrderSheetDataDir data;
  // Temporary directory for PDFs, apart from the data, which also serves as a directory with no
  // tables in it.
  testsupport::TempDir out;
};

TEST_F(QmtPrint, WritesOneSheetPerOrderIntoOnePdf) {
  // Snapshot of both tables' bytes, compared after the run to show that printing writes nothing to
  // them.
  const std::string before = data.bytes(schema::kOrderHeadersTable) + data.bytes(schema::kOrderLinesTable);
  // Another station keeps the order table open meanwhile.
  engine::Engine station;
  // A second engine holds the order table open while qmt-print runs, and the run must still
  // succeed.
  ASSERT_NE(station.open(data.table(schema::kOrderHeadersTable)), nullptr) << station.lastErrorMessage();

  const std::string pdf = out.file("sheets.pdf");
  // kNoPrintServer keeps even a --pdf run away from the machine's print server.
  const auto run = runQmtPrint(data.path() + " order-sheet 20240105001 20240105002 --pdf " + pdf, kNoPrintServer);
  ASSERT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(data.bytes(schema::kOrderHeadersTable) + data.bytes(schema::kOrderLinesTable), before);
  // The skip comes after the table check so that part still runs without the poppler tools.
  if (!pdftest::hasPopplerTools()) GTEST_SKIP() << "pdfinfo/pdftotext (poppler-utils) not installed";

  const auto facts = pdftest::pdfFacts(pdf);
  ASSERT_TRUE(facts.has_value());
  EXPECT_EQ(facts->pages, 2);
  // Points are mm × 72 / 25.4: 95.0 mm is about 269.3 points and 139.7 mm is 396.
  EXPECT_NEAR(facts->widthPoints, 269.3, 0.5);  // 95.0 mm
  EXPECT_NEAR(facts->heightPoints, 396.0, 0.5);  // 139.7 mm
  const std::string first = pdftest::squeezed(pdftest::pdfText(pdf, 1));
  for (const char* text : {"估 價 單", "單號： 20240105001", "2024/01/05", "早安美而美", "1,150", "雜貨：",
                           "總計：早安美而美", "1,240"})
    EXPECT_NE(first.find(text), std::string::npos) << text << "\n" << first;
  const std::string second = pdftest::squeezed(pdftest::pdfText(pdf, 2));
  for (const char* text : {"估 價 單", "20240105002", "雜貨：", "940", "現收：喜憨兒(未收:300)", "1,240"})
    EXPECT_NE(second.find(text), std::string::npos) << text << "\n" << second;
}

TEST_F(QmtPrint, RefusesWithAMessageAndPrintsNothing) {
  // An existing file used as the --pdf target of refusing cases; its unchanged text at the end
  // shows that a refusal writes nothing.
  const std::string kept = out.file("kept.pdf");
  { std::ofstream(kept) << "an earlier file"; }
  // Exit status 1 is for a problem met while running (a missing order, printer, folder or tables);
  // 2 is for a malformed command line, which also prints the usage line. The printer cases run
  // with kNoPrintServer, which points at no scheduler.
  const struct {
    std::string arguments;
    int exitCode;
    std::string message;
  } cases[] = {
      {data.path() + " order-sheet 20240105001 20240105999 --pdf " + kept, 1,
       "qmt-print: order 20240105999 does not exist in " + data.path() + "; nothing printed"},
      {data.path() + " order-sheet 20240105001 --printer no-such-printer", 1,
       "qmt-print: printer \"no-such-printer\" does not exist"},
      {data.path() + " order-sheet 20240105001", 1, "qmt-print: there is no default printer"},
      {data.path() + " order-sheet 20240105001 --pdf " + out.file("no/such/folder/x.pdf"), 1,
       "qmt-print: cannot write the PDF file " + out.file("no/such/folder/x.pdf")},
      {out.path() + " order-sheet 20240105001 --pdf " + kept, 1, "qmt-print: cannot read the tables in " + out.path()},
      {out.file("missing") + " order-sheet 20240105001", 2, "qmt-print: data directory " + out.file("missing") + " does not exist"},
      {data.path() + " order-sheet", 2, "qmt-print: order-sheet needs SAL_NO..."},
      {data.path() + " delivery 20240105001", 2, "qmt-print: unknown report delivery"},
      {data.path() + " order-sheet 20240105001 --pdf a.pdf --printer p", 2, "qmt-print: give either --pdf or --printer, once"},
      {data.path() + " order-sheet 20240105001 --pdf", 2, "qmt-print: --pdf needs a file name"},
      {data.path(), 2, "qmt-print: the report is missing"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments);
    const auto run = runQmtPrint(c.arguments, kNoPrintServer);
    EXPECT_EQ(run.exitCode, c.exitCode) << run.output;
    EXPECT_TRUE(says(run, c.message)) << run.output;
    if (c.exitCode == 2) {
      EXPECT_TRUE(says(run, "usage: qmt-print DATADIR REPORT")) << run.output;
    }
  }
  // The first and fifth cases name kept as their --pdf target; it must still hold its earlier
  // text.
  EXPECT_EQ(fileBytes(kept), "an earlier file");

  // Help succeeds and lists the order-sheet report with its arguments.
  const auto help = runQmtPrint("--help");
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_TRUE(says(help, "order-sheet SAL_NO..."));
}

}  // namespace
