// band_layout_test.cpp: the band layout engine on small synthetic reports:
// where bands land and when pages break, hidden bands and items, groups,
// sub-details, the summary, the page footer's running counts, item
// geometry, and the amount picture. Checks the page list, never pixels.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "backoffice/report/band_layout.h"
#include "backoffice/report/report_pictures.h"

namespace backoffice::report {
namespace {

using data::Currency;

// Paper 100 x 100 mm with 10 mm top and bottom and 5 mm side margins: the
// body is 90 mm wide and runs from 10 to 90 mm.
PageSetup smallPaper() {
  // The base font is what items without a size of their own are given, as the item placement test
  // checks.
  PageSetup setup;
  setup.paperMm = QSizeF(100, 100);
  setup.margins = PageMargins{10, 10, 5, 5};
  setup.baseFont = FontSpec{QStringLiteral("Base"), 13, false};
  return setup;
}

// A bare band of the given kind and height, with no items or print callbacks.
Band band(std::string name, BandKind kind, double heightMm) {
  Band b;
  b.name = std::move(name);
  b.kind = kind;
  b.heightMm = heightMm;
  return b;
}

// (band name, top) of every band placed on a page.
std::vector<std::pair<std::string, double>> placements(const LaidOutPage& page) {
  std::vector<std::pair<std::string, double>> out;
  for (const PlacedBand& b : page.bands) out.emplace_back(b.name, b.topMm);
  return out;
}

// Texts of every item with that name on the page, in the order itemsNamed gives them.
std::vector<QString> textsNamed(const LaidOutPage& page, std::string_view name) {
  std::vector<QString> out;
  for (const PlacedItem* item : page.itemsNamed(name)) out.push_back(item->text);
  return out;
}

// A list of rows held by the test, as a report's owner holds its own.
struct Rows {
  // Parallel vectors indexed by row; groups holds empty text unless a test sets it.
  std::vector<QString> names;
  std::vector<QString> groups;
  std::vector<Currency> amounts;
  // The row the layout last selected; the report's items read the data through it, and it is -1
  // until the first selection.
  int current = -1;
  // The layout sees only a row count and a select callback; both capture this, so the Rows must
  // stay where it is while the report is in use.
  ReportRows rows() {
    return ReportRows{[this] { return static_cast<int>(names.size()); }, [this](int i) { current = i; }};
  }
};

// Page header 10 mm with the page number, column header 5, detail 10 with
// the row's name and amount, summary 10 with the total, page footer 5 with
// "rows printed/rows".
BandReport listReport(Rows& rows, Currency& total) {
  BandReport report;
  report.name = "list";
  report.page = smallPaper();
  report.rows = rows.rows();
  // Clears the total that the detail band adds to and the summary prints.
  report.beforePrint = [&total] { total = Currency(); };
  report.pageHeader = band("pageHeader", BandKind::PageHeader, 10);
  // valueText's numbers are x, y and width in mm from the band's top left, as the placement test
  // below checks; the text comes from the given function of the print context.
  report.pageHeader->items.push_back(valueText(
      "pageNumber", [](const PrintContext& c) { return QString::number(c.pageNumber); }, 70, 1, 20));
  report.columnHeader = band("columnHeader", BandKind::ColumnHeader, 5);
  report.columnHeader->items.push_back(label("nameTitle", QStringLiteral("名稱"), 1, 1, true));
  report.detail = band("detail", BandKind::Detail, 10);
  report.detail->items.push_back(valueText(
      "name", [&rows](const PrintContext&) { return rows.names[rows.current]; }, 1, 1, 30));
  report.detail->items.push_back(valueText(
      "amount", [&rows](const PrintContext&) { return amountText(rows.amounts[rows.current]); }, 50, 1, 30,
      TextAlignment::Right));
  // Only printed rows add to the total, so a row whose band is hidden is left out of the summary.
  report.detail->afterPrint = [&rows, &total](bool printed) {
    if (printed) total += rows.amounts[rows.current];
  };
  report.summary = band("summary", BandKind::Summary, 10);
  report.summary->items.push_back(valueText(
      "total", [&total](const PrintContext&) { return amountText(total); }, 50, 1, 30, TextAlignment::Right));
  report.pageFooter = band("pageFooter", BandKind::PageFooter, 5);
  // Shows the rows printed so far over all master rows, so each page footer gives a running count.
  report.pageFooter->items.push_back(valueText(
      "rowCount",
      [](const PrintContext& c) { return QStringLiteral("%1/%2").arg(c.masterRowsPrinted).arg(c.masterRowCount); },
      1, 0, 20));
  return report;
}

Rows numberedRows(int count) {
  Rows rows;
  for (int i = 1; i <= count; ++i) {
    rows.names.push_back(QStringLiteral("row%1").arg(i));
    rows.groups.push_back(QString());
    // Row i has the amount 1000 × i, so n rows total 1000 × n(n+1)/2.
    rows.amounts.push_back(Currency::fromInteger(1000 * i));
  }
  return rows;
}

TEST(BandLayout, BreaksPagesAboveThePageFooterAndRepeatsTheHeaders) {
  // Headers take 10 to 25 mm, the footer 85 to 90: six 10-mm rows fill a page exactly.
  const struct {
    int rows;
    std::vector<std::pair<std::string, double>> secondPage;
    std::vector<QString> footers;
  } cases[] = {
      // The summary no longer fits under six rows: it goes alone onto page 2.
      {6, {{"pageHeader", 10}, {"columnHeader", 20}, {"summary", 25}, {"pageFooter", 85}}, {"6/6", "6/6"}},
      {7,
       {{"pageHeader", 10}, {"columnHeader", 20}, {"detail", 25}, {"summary", 35}, {"pageFooter", 85}},
       {"6/7", "7/7"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rows);
    Rows rows = numberedRows(c.rows);
    Currency total;
    BandReport report = listReport(rows, total);
    const PageList list = BandLayout::layOut(report);
    ASSERT_EQ(list.pages.size(), 2u);
    EXPECT_EQ(placements(list.pages[0]),
              (std::vector<std::pair<std::string, double>>{{"pageHeader", 10},
                                                           {"columnHeader", 20},
                                                           {"detail", 25},
                                                           {"detail", 35},
                                                           {"detail", 45},
                                                           {"detail", 55},
                                                           {"detail", 65},
                                                           {"detail", 75},
                                                           {"pageFooter", 85}}));
    // With six rows the summary would need 85 to 95 mm, past the footer at 85, so it moves to page
    // 2 under the repeated headers at 25; with seven, the seventh row takes 25 to 35 and the
    // summary follows at 35.
    EXPECT_EQ(placements(list.pages[1]), c.secondPage);
    EXPECT_EQ(list.pages[0].pageNumber, 1);
    EXPECT_EQ(list.pages[1].pageNumber, 2);
    EXPECT_EQ(textsNamed(list.pages[1], "pageNumber"), std::vector<QString>{"2"});
    // Page 1's footer reads 6 of n because six rows fit there; page 2's counts every row printed
    // by then.
    EXPECT_EQ((std::vector<QString>{list.pages[0].item("rowCount")->text, list.pages[1].item("rowCount")->text}),
              c.footers);
    // Six rows total 21,000 and seven total 28,000, all in page 2's summary.
    const Currency expected = Currency::fromInteger(1000 * c.rows * (c.rows + 1) / 2);
    EXPECT_EQ(list.pages[1].item("total")->text, amountText(expected));
  }
}

TEST(BandLayout, AHiddenBandTakesNoRoomAndAHiddenItemIsNotDrawn) {
  Rows rows = numberedRows(3);
  Currency total;
  BandReport report = listReport(rows, total);
  std::vector<bool> printedFlags;
  // Height 0 for the second row (index 1) hides its band: it takes no room, and its afterPrint
  // gets false.
  report.detail->beforePrint = [&rows](BandPrint& print) {
    if (rows.current == 1) print.heightMm = 0;
  };
  report.detail->afterPrint = [&](bool printed) {
    printedFlags.push_back(printed);
    if (printed) total += rows.amounts[rows.current];
  };
  // Item 1 is the amount; it is hidden on the third row while that row's band still prints.
  std::get<TextItem>(report.detail->items[1]).isVisible = [&rows] { return rows.current != 2; };

  const PageList list = BandLayout::layOut(report);
  ASSERT_EQ(list.pages.size(), 1u);
  const LaidOutPage& page = list.pages[0];
  // The hidden row leaves no gap: row 3 sits at 35, straight after row 1, and the summary follows
  // at 45.
  EXPECT_EQ(placements(page), (std::vector<std::pair<std::string, double>>{{"pageHeader", 10},
                                                                          {"columnHeader", 20},
                                                                          {"detail", 25},
                                                                          {"detail", 35},
                                                                          {"summary", 45},
                                                                          {"pageFooter", 85}}));
  EXPECT_EQ(textsNamed(page, "name"), (std::vector<QString>{"row1", "row3"}));
  // Only row 1's amount is drawn; row 3's band printed, so its 3,000 still counts: the total is
  // 1,000 + 3,000.
  EXPECT_EQ(textsNamed(page, "amount"), (std::vector<QString>{"1,000"}));
  EXPECT_EQ(printedFlags, (std::vector<bool>{true, false, true}));
  EXPECT_EQ(page.item("total")->text, "4,000");
}

TEST(BandLayout, GroupsPrintTheirHeaderBeforeAndTheirFooterAfterTheirRows) {
  for (bool startsNewPage : {false, true}) {
    SCOPED_TRACE(startsNewPage);
    Rows rows = numberedRows(3);
    rows.groups = {"A", "A", "B"};
    Currency total, subtotal;
    BandReport report = listReport(rows, total);
    // Replaces the list's afterPrint so that printed rows add to the group's subtotal as well.
    report.detail->afterPrint = [&](bool printed) {
      if (!printed) return;
      total += rows.amounts[rows.current];
      subtotal += rows.amounts[rows.current];
    };
    ReportGroup group;
    group.name = "route";
    group.value = [&rows] { return rows.groups[rows.current]; };
    group.startsNewPage = startsNewPage;
    group.header = band("groupHeader", BandKind::GroupHeader, 5);
    // Each group header clears the subtotal, so the subtotal restarts for every group.
    group.header->beforePrint = [&subtotal](BandPrint&) { subtotal = Currency(); };
    group.header->items.push_back(valueText(
        "groupValue", [&rows](const PrintContext&) { return rows.groups[rows.current]; }, 1, 0, 20));
    group.footer = band("groupFooter", BandKind::GroupFooter, 5);
    // The footer reads the current row's group, so "A 3,000" shows that the footer is laid out
    // while A's last row, row 2, is still current, before row 3 is selected.
    group.footer->items.push_back(valueText(
        "subtotal",
        [&](const PrintContext&) { return rows.groups[rows.current] + QLatin1Char(' ') + amountText(subtotal); }, 1,
        0, 40));
    report.groups.push_back(group);

    const PageList list = BandLayout::layOut(report);
    std::vector<std::string> order;
    std::vector<QString> subtotals, groupValues;
    for (const LaidOutPage& page : list.pages) {
      for (const std::string& name : page.bandNames()) order.push_back(name);
      for (const QString& text : textsNamed(page, "subtotal")) subtotals.push_back(text);
      for (const QString& text : textsNamed(page, "groupValue")) groupValues.push_back(text);
    }
    std::vector<std::string> expected{"pageHeader", "columnHeader", "groupHeader", "detail", "detail", "groupFooter"};
    // A group that starts a new page closes the page with its footer and reopens it with the page
    // and column headers before the next group's header.
    if (startsNewPage) expected.insert(expected.end(), {"pageFooter", "pageHeader", "columnHeader"});
    expected.insert(expected.end(), {"groupHeader", "detail", "groupFooter", "summary", "pageFooter"});
    EXPECT_EQ(order, expected);
    EXPECT_EQ(list.pages.size(), startsNewPage ? 2u : 1u);
    // A is 1,000 + 2,000 and B is row 3's 3,000, so both subtotals are 3,000.
    EXPECT_EQ(subtotals, (std::vector<QString>{"A 3,000", "B 3,000"}));
    EXPECT_EQ(groupValues, (std::vector<QString>{"A", "B"}));
  }
}

TEST(BandLayout, SubDetailRowsFollowTheirMasterRowWithTheirOwnHeaderAndFooter) {
  for (bool printIfEmpty : {false, true}) {
    SCOPED_TRACE(printIfEmpty);
    Rows rows = numberedRows(2);
    const std::vector<std::vector<QString>> children{{"a", "b"}, {}};
    int child = -1;
    Currency total;
    BandReport report = listReport(rows, total);
    // No page footer, so the placements end with the summary.
    report.pageFooter.reset();
    ReportSubDetail sub;
    sub.name = "children";
    sub.printIfEmpty = printIfEmpty;
    // The child count is asked per master row: two children for row 1, none for row 2.
    sub.rows = ReportRows{[&] { return static_cast<int>(children[rows.current].size()); }, [&](int i) { child = i; }};
    sub.header = band("childHeader", BandKind::SubDetailHeader, 3);
    sub.detail = band("child", BandKind::SubDetail, 4);
    sub.detail.items.push_back(valueText(
        "childName", [&](const PrintContext&) { return children[rows.current][child]; }, 5, 0, 20));
    sub.footer = band("childFooter", BandKind::SubDetailFooter, 3);
    report.subDetails.push_back(sub);

    const PageList list = BandLayout::layOut(report);
    ASSERT_EQ(list.pages.size(), 1u);
    // Row 1 spans 25 to 35, its child header 35 to 38, the two 4-mm children 38 and 42, and the
    // footer 46 to 49; row 2 then spans 49 to 59. An empty child list prints only its header and
    // footer (59 to 65) when printIfEmpty is set.
    std::vector<std::pair<std::string, double>> expected{{"pageHeader", 10}, {"columnHeader", 20}, {"detail", 25},
                                                         {"childHeader", 35}, {"child", 38},        {"child", 42},
                                                         {"childFooter", 46}, {"detail", 49}};
    if (printIfEmpty) expected.insert(expected.end(), {{"childHeader", 59}, {"childFooter", 62}});
    expected.push_back({"summary", printIfEmpty ? 65.0 : 59.0});
    EXPECT_EQ(placements(list.pages[0]), expected);
    EXPECT_EQ(textsNamed(list.pages[0], "childName"), (std::vector<QString>{"a", "b"}));
  }
}

TEST(BandLayout, AReportWithoutRowsPrintsItsFrameOnlyWhenAskedTo) {
  for (bool printIfEmpty : {true, false}) {
    SCOPED_TRACE(printIfEmpty);
    Rows rows;
    Currency total;
    BandReport report = listReport(rows, total);
    report.printIfEmpty = printIfEmpty;
    const PageList list = BandLayout::layOut(report);
    // Without rows and without printIfEmpty, the layout gives no page at all.
    if (!printIfEmpty) {
      EXPECT_TRUE(list.pages.empty());
      continue;
    }
    ASSERT_EQ(list.pages.size(), 1u);
    EXPECT_EQ(list.pages[0].bandNames(),
              (std::vector<std::string>{"pageHeader", "columnHeader", "summary", "pageFooter"}));
    // The total prints 0 and the footer 0/0, as no detail ran.
    EXPECT_EQ(list.pages[0].item("total")->text, "0");
    EXPECT_EQ(list.pages[0].item("rowCount")->text, "0/0");
  }
}

TEST(BandLayout, ABandTallerThanAPageIsPlacedAloneInsteadOfBreakingForEver) {
  Rows rows = numberedRows(2);
  Currency total;
  BandReport report = listReport(rows, total);
  // 120 mm exceeds the 80-mm body, so no page can hold a detail band; each row is still placed,
  // alone on its own page, and the summary gets a third page.
  report.detail->heightMm = 120;
  const PageList list = BandLayout::layOut(report);
  ASSERT_EQ(list.pages.size(), 3u);
  EXPECT_EQ(textsNamed(list.pages[0], "name"), std::vector<QString>{"row1"});
  EXPECT_EQ(textsNamed(list.pages[1], "name"), std::vector<QString>{"row2"});
  EXPECT_EQ(list.pages[2].bandNames(),
            (std::vector<std::string>{"pageHeader", "columnHeader", "summary", "pageFooter"}));
}

TEST(BandLayout, PlacesItemsInMillimetresFromTheirBandWithTheirFonts) {
  Rows rows = numberedRows(1);
  BandReport report;
  report.page = smallPaper();
  report.rows = rows.rows();
  report.detail = band("detail", BandKind::Detail, 20);
  // The band is declared 20 mm but printed 12 mm this time; its items measure from its top at the
  // 10-mm margin.
  report.detail->beforePrint = [](BandPrint& print) { print.heightMm = 12; };
  Band& detail = *report.detail;
  detail.items.push_back(label("toRightEdge", QStringLiteral("標籤"), 30, 2));
  detail.items.push_back(
      valueText("fixed", [](const PrintContext&) { return QStringLiteral("x"); }, 10, 4, 25, TextAlignment::Centre, 24));
  std::get<TextItem>(detail.items.back()).bold = true;
  detail.items.push_back(horizontalRule("across", 0, 1));
  detail.items.push_back(horizontalRule("short", 10, 3, 20));
  detail.items.push_back(verticalRule("down", 40, 2));
  detail.items.push_back(box("frame", 1, 2, 30, 8));

  const PageList list = BandLayout::layOut(report);
  ASSERT_EQ(list.pages.size(), 1u);
  const LaidOutPage& page = list.pages[0];
  ASSERT_EQ(page.items.size(), 6u);
  // The band starts at the top margin (10 mm); its left edge is the left margin (5 mm).
  const PlacedItem& toRightEdge = *page.item("toRightEdge");
  // x 30 + margin 5 = 35 and y 2 + band top 10 = 12; with no width the label runs to the body's
  // right edge, 95 − 35 = 60 mm, and its height is one line of the base font.
  EXPECT_EQ(toRightEdge.rectMm, QRectF(35, 12, 60, BandLayout::textLineHeightMm(13)));
  EXPECT_EQ(toRightEdge.font, (FontSpec{QStringLiteral("Base"), 13, false}));
  EXPECT_EQ(toRightEdge.alignment, TextAlignment::Left);
  const PlacedItem& fixed = *page.item("fixed");
  // x 10 + 5 and y 4 + 10; its own size 24 and bold replace the base font's while keeping its
  // family.
  EXPECT_EQ(fixed.rectMm, QRectF(15, 14, 25, BandLayout::textLineHeightMm(24)));
  EXPECT_EQ(fixed.font, (FontSpec{QStringLiteral("Base"), 24, true}));
  EXPECT_EQ(fixed.alignment, TextAlignment::Centre);
  // A rule without a width spans the whole 90-mm body from x 5; with width 20 it starts at 15 and
  // is 20 long.
  EXPECT_EQ(page.item("across")->rectMm, QRectF(5, 11, 90, 0));
  EXPECT_EQ(page.item("short")->rectMm, QRectF(15, 13, 20, 0));
  // Down to the bottom of the band as printed this time (12 mm, not 20).
  EXPECT_EQ(page.item("down")->rectMm, QRectF(45, 12, 0, 10));
  // A box keeps its size and moves by the band's origin: 1 + 5 and 2 + 10.
  EXPECT_EQ(page.item("frame")->rectMm, QRectF(6, 12, 30, 8));
  EXPECT_EQ(page.item("frame")->kind, PlacedKind::Box);
  // No width was given, so the box gets the default line width.
  EXPECT_DOUBLE_EQ(page.item("frame")->lineWidthMm, kDefaultLineWidthMm);
}

TEST(ReportPictures, AmountsPrintThroughTheAmountPicture) {
  const struct {
    Currency value;
    const char* expected;
  } cases[] = {
      {Currency::fromInteger(0), "0"},
      {Currency::fromInteger(90), "90"},
      {Currency::fromInteger(1240), "1,240"},
      {Currency::fromInteger(12345678), "12,345,678"},
      {Currency::fromInteger(-300), "-300"},
      {Currency::fromInteger(-1234567), "-1,234,567"},
      {Currency::fromDouble(1239.5), "1,240"},  // no decimals: rounded
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected);
    // The amount picture groups thousands with commas, keeps the minus sign and prints no
    // decimals, rounding 1239.5 to 1,240.
    EXPECT_EQ(amountText(c.value), QString::fromLatin1(c.expected));
  }
  // plainNumberText uses no grouping and keeps a fraction when there is one.
  EXPECT_EQ(plainNumberText(Currency::fromInteger(45)), "45");
  EXPECT_EQ(plainNumberText(Currency::fromDouble(2.5)), "2.5");
}

}  // namespace
}  // namespace backoffice::report
