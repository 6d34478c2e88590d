// order_sheet_bench: the order sheet on a small data directory holding the
// sheet's example orders (a breakfast shop with box and groceries, the same
// order for another shop, an order of twelve lines). Prints one
// "phase milliseconds-per-sheet sheets" line per phase, each the median of
// N rounds over the three orders: the form made and the order gathered
// (tables opened, read, closed), the sheet laid out, and the sheet painted
// into a PDF in memory.
// Usage: order_sheet_bench [N] [--pdf FILE]   (N rounds, default 200;
// --pdf also writes the three sheets into FILE, to look at them)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <QBuffer>
#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>

#include "backoffice/data/database.h"
#include "backoffice/data/text_codec.h"
#include "backoffice/report/page_list_printer.h"
#include "backoffice/report/page_painter.h"
#include "backoffice/sales/report/tsal_masta.h"
#include "engine/engine.h"
#include "engine/table.h"
#include "schema/table_schema.h"

namespace F = schema::fields;

namespace {

using Clock = std::chrono::steady_clock;

// Turns a steady-clock span into fractional milliseconds, so a phase well under one millisecond
// still prints as something like 0.412 rather than 0.
double millis(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Prints the reason after the program name on stderr and ends the process with status 1.
[[noreturn]] void die(const std::string& what) {
  std::fprintf(stderr, "order_sheet_bench: %s\n", what.c_str());
  std::exit(1);
}

using Record = std::vector<std::pair<std::string_view, QString>>;

// Creates the order header, order line, customer and product tables in an empty directory and
// appends records to them, each text value passed through the code page 950 codec first; the
// tables stay open in this engine until the destructor closes them.
class BenchData {
 public:
  // Each table's fields and tags come from its schema definition; if any table cannot be created,
  // the program ends with the engine's last error.
  explicit BenchData(const std::string& dir) : m_dir(dir) {
    for (auto table : {schema::kOrderHeadersTable, schema::kOrderLinesTable, schema::kCustomersTable,
                       schema::kProductsTable}) {
      const schema::TableDefinition* def = schema::findTable(table);
      if (m_engine.create(dir + "/" + std::string(table), def->fields, def->tags) == nullptr)
        die("cannot create the tables: " + m_engine.lastErrorMessage());
    }
  }
  // fill() lets this object go out of scope before main opens a Database on the same directory, so
  // the tables are closed by then; the close status is ignored.
  ~BenchData() { (void)m_engine.closeAll(); }

  // Looks the table up by the same name it was created under, so the constant passed here must be
  // one of the four created in the constructor.
  void add(std::string_view table, const Record& record) {
    engine::Table* t = m_engine.findAlias(table);
    if (t == nullptr || !t->appendStart().ok()) die("cannot append to " + std::string(table));
    // Starts from a blank record so that only the fields named in `record` get values.
    t->blank();
    for (const auto& [field, value] : record)
      if (!t->field(field)->assign(*m_big5.encode(value)).ok()) die("cannot set " + std::string(field));
    if (!t->append().ok()) die("cannot append to " + std::string(table));
  }

  // Products 01xx are hamburgers at 25, 02xx toasts at 30 (5 thick, 3 crust
  // cut, the rest plain), all others groceries at 45.
  void addOrder(const QString& number, const QString& customer, bool breakfastShop, int unpaid,
                const std::vector<std::pair<QString, int>>& productsAndQuantities) {
    // Lines are numbered from 01 in two digits, so the third product of an order gets sequence
    // "03".
    int sequence = 0;
    for (const auto& [product, quantity] : productsAndQuantities) {
      const bool hamburger = product.startsWith(QLatin1String("01"));
      const bool toast = product.startsWith(QLatin1String("02"));
      // The price follows the product code's first two digits: "0101" costs 25, "0201" costs 30,
      // and "0501" or "0502" cost 45.
      const int price = hamburger ? 25 : toast ? 30 : 45;
      // The sale date is the first eight characters of the order number ("20240105001" gives
      // "20240105"), and the amount is price times quantity (20 of "0201" gives 600); for a toast
      // of quantity 20, the plain count is 20 − 8 = 12.
      add(schema::kOrderLinesTable, {{F::kOrderNumber, number},
                                     {F::kSaleDate, number.left(8)},
                                     {F::kCustomerNumber, customer},
                                     {F::kSequence, QStringLiteral("%1").arg(++sequence, 2, 10, QLatin1Char('0'))},
                                     {F::kProductCode, product},
                                     {F::kLinePrice, QString::number(price)},
                                     {F::kLineQuantity, QString::number(quantity)},
                                     {F::kLineAmount, QString::number(price * quantity)},
                                     {F::kProductKind, hamburger ? "1" : toast ? "2" : "5"},
                                     {F::kToastThick, toast ? "5" : "0"},
                                     {F::kToastCrustless, toast ? "3" : "0"},
                                     {F::kToastPlain, QString::number(toast ? quantity - 8 : 0)}});
    }
    // The header is appended after its lines; the breakfast flag is "1" or left empty, and the
    // carried balance is the `unpaid` argument.
    add(schema::kOrderHeadersTable, {{F::kOrderNumber, number},
                                     {F::kSaleDate, number.left(8)},
                                     {F::kCustomerNumber, customer},
                                     {F::kBreakfastShop, breakfastShop ? "1" : ""},
                                     {F::kCarriedBalance, QString::number(unpaid)}});
  }

 private:
  std::string m_dir;
  engine::Engine m_engine;
  // All text written by add() goes through this code page 950 codec.
  backoffice::data::TextCodec m_big5{950};
};

// Fills the scratch directory with two customers, four products and three orders: the first two
// orders hold the same three lines for different shops (only the first is a breakfast shop), and
// the third holds twelve grocery lines.
void fill(const std::string& dir) {
  BenchData data(dir);
  data.add(schema::kCustomersTable, {{F::kCustomerNumber, "00001"},
                                     {F::kCustomerName, QStringLiteral("早安美而美")},
                                     {F::kCompanyPhone, "0227001234"},
                                     {F::kAddress, QStringLiteral("台北市大安區復興南路一段1號")},
                                     {F::kBreakfastShop, "1"}});
  data.add(schema::kCustomersTable, {{F::kCustomerNumber, "00002"},
                                     {F::kCustomerName, QStringLiteral("喜憨兒烘焙坊")},
                                     {F::kCompanyPhone, "0227005678"},
                                     {F::kAddress, QStringLiteral("台北市信義區松仁路2號")}});
  // Product names are UTF-16 literals and become QStrings through fromUtf16 before they are
  // encoded for the table.
  const struct {
    const char* code;
    const char16_t* name;
  } products[] = {{"0101", u"牛肉漢堡"}, {"0201", u"白土司"}, {"0501", u"沙拉醬"}, {"0502", u"花生醬"}};
  for (const auto& p : products)
    data.add(schema::kProductsTable,
             {{F::kProductCode, QString::fromLatin1(p.code)}, {F::kProductName, QString::fromUtf16(p.name)}});
  data.addOrder("20240105001", "00001", true, 300, {{"0101", 10}, {"0201", 20}, {"0501", 2}});
  data.addOrder("20240105002", "00002", false, 300, {{"0101", 10}, {"0201", 20}, {"0501", 2}});
  std::vector<std::pair<QString, int>> many;
  // Even i gives "0502" and odd i gives "0501", with quantities 1 to 12, so the lines alternate
  // 0502×1, 0501×2, 0502×3 and so on.
  for (int i = 0; i < 12; ++i) many.emplace_back(i % 2 ? "0501" : "0502", i + 1);
  data.addOrder("20240105003", "00002", false, 0, many);
}

// A fresh directory under the system's temporary directory, removed at the end.
class ScratchDirectory {
 public:
  // mkdtemp replaces the XXXXXX in place and makes the directory, so the pattern must be a
  // writable buffer; the final name is stored only after this succeeds.
  ScratchDirectory() {
    std::string pattern = (std::filesystem::temp_directory_path() / "order-sheet-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) die("cannot make a temporary directory");
    m_path = pattern;
  }
  // The error_code overload keeps the destructor from throwing if removal fails.
  ~ScratchDirectory() {
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
  }
  const std::string& path() const { return m_path; }

 private:
  std::string m_path;
};

// Takes the upper of the two middle values instead of averaging them: with 600 timings, it returns
// the one at sorted index 300.
double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  int rounds = 200;
  QString pdfPath;
  // "--pdf" takes the next argument as the file, and any positive number sets the rounds; anything
  // else ends the program with the usage line, including "0" or a "--pdf" with nothing after it
  // (atoi gives 0 for it).
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--pdf" && i + 1 < argc)
      pdfPath = QString::fromLocal8Bit(argv[++i]);
    else if (std::atoi(arg.c_str()) > 0)
      rounds = std::atoi(arg.c_str());
    else
      die("usage: order_sheet_bench [N] [--pdf FILE]");
  }
  // Forced to offscreen even when the variable is already set; QPdfWriter and QPainter need the
  // QGuiApplication made next.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);

  ScratchDirectory dir;
  fill(dir.path());
  backoffice::data::Database database(dir.path());
  // Set before any form opens tables, so the timed rounds only read the directory filled above.
  database.engine().settings().readOnly = true;
  const QString orders[] = {"20240105001", "20240105002", "20240105003"};

  std::vector<double> gather, layout, paint;
  std::vector<backoffice::report::PageList> sheets;
  // Each round times all three orders, so every vector ends with three timings per round (600 for
  // the default 200).
  for (int round = 0; round < rounds; ++round) {
    for (const QString& order : orders) {
      // The gather span covers constructing the form and LoadOrder together.
      const auto start = Clock::now();
      backoffice::sales::TSAL_MASTA form(database);
      form.LoadOrder(order);
      const auto gathered = Clock::now();
      backoffice::report::PageList pages = form.layOut();
      const auto laidOut = Clock::now();
      QBuffer buffer;
      buffer.open(QIODevice::WriteOnly);
      {
        QPdfWriter writer(&buffer);
        // The page takes the layout's paper size in millimetres with no margins, so page
        // coordinates start at the paper edge.
        writer.setPageSize(QPageSize(pages.page.paperMm, QPageSize::Millimeter));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        QPainter painter(&writer);
        for (std::size_t p = 0; p < pages.pages.size(); ++p) {
          // A new page is started before every page but the first.
          if (p > 0) writer.newPage();
          backoffice::report::PagePainter::paint(painter, pages.pages[p]);
        }
      }
      const auto painted = Clock::now();
      gather.push_back(millis(gathered - start));
      layout.push_back(millis(laidOut - gathered));
      paint.push_back(millis(painted - laidOut));
      // Only the first round's layouts are kept for --pdf; they are moved after the clock
      // readings, so keeping them is not timed.
      if (round == 0) sheets.push_back(std::move(pages));
    }
  }
  const std::size_t count = gather.size();
  std::printf("gather %.3f %zu\n", median(gather), count);
  std::printf("layout %.3f %zu\n", median(layout), count);
  std::printf("paint-pdf %.3f %zu\n", median(paint), count);
  if (!pdfPath.isEmpty()) {
    // Writes all three sheets from the first round into one file, titled with the given string.
    const auto result = backoffice::report::PageListPrinter::writePdf(sheets, pdfPath, QStringLiteral("估價單"));
    if (!result.ok()) die("cannot write " + result.detail.toStdString());
  }
  return 0;
}
