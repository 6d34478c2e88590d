// order_sheet_bands.cpp: see order_sheet_bands.h. Positions are millimetres
// from each band's top-left corner, as the form was drawn.
#include "backoffice/sales/report/order_sheet_bands.h"

#include "backoffice/report/report_pictures.h"
#include "backoffice/sales/report/order_sheet_texts.h"

namespace backoffice::sales {

namespace {

using report::Band;
using report::BandKind;
using report::BandPrint;
using report::PrintContext;
using report::TextAlignment;
using report::TextItem;

constexpr int kBaseFontPixels = 13;
constexpr int kTitleFontPixels = 19;
constexpr int kBoxFontPixels = 24;
constexpr int kSummaryFontPixels = 19;

TextItem boldLabel(std::string name, QString text, double leftMm, double topMm, int pixelSize = 0) {
  return report::label(std::move(name), std::move(text), leftMm, topMm, true, pixelSize);
}

TextItem rightAligned(std::string name, report::TextValue value, double leftMm, double topMm, double widthMm,
                      int pixelSize = 0) {
  return report::valueText(std::move(name), std::move(value), leftMm, topMm, widthMm, TextAlignment::Right,
                           pixelSize);
}

// A column title of the listed goods and the rule under it, as wide as the
// title's full-width characters.
void addUnderlinedTitle(Band& band, std::string name, const QString& title, double leftMm) {
  // With the title at 2.1 mm and the underline at 7.1 mm, the rule sits 5 mm below the title's
  // top.
  constexpr double kTitleTopMm = 2.1;
  constexpr double kUnderlineTopMm = 7.1;
  band.items.push_back(boldLabel(name, title, leftMm, kTitleTopMm));
  // The width is the character count times the width of one 13 px character, which fits full-width
  // titles. For example, 產品名稱 has 4 characters and gets a rule 4 × pixelsToMillimetres(13) long.
  const double widthMm = title.size() * report::pixelsToMillimetres(kBaseFontPixels);
  band.items.push_back(report::horizontalRule(name + "Underline", leftMm, kUnderlineTopMm, widthMm));
}

}  // namespace

// The band lambdas capture this and read m_data when they print, so this object must outlive any
// report built from it.
OrderSheetBands::OrderSheetBands(const OrderSheetData& data) : m_data(data) {}

// 95 × 139.7 mm paper, printed as one copy.
report::PageSetup OrderSheetBands::pageSetup() {
  report::PageSetup setup;
  setup.paperMm = QSizeF(95.0, 139.7);
  setup.margins = report::PageMargins{9.91, 9.91, 4.0, 4.0};
  setup.baseFont = report::FontSpec{QStringLiteral("新細明體"), kBaseFontPixels, false};
  setup.copies = 1;
  return setup;
}

// Each result row is one detail row, and both the breakfast box and the listed goods bands are
// built for it. onlyFor collapses whichever of them does not match the row's block.
report::BandReport OrderSheetBands::report() {
  report::BandReport sheet;
  sheet.name = "TSAL_MASTA";
  sheet.page = pageSetup();
  // The page header and summary print even when there are no result rows.
  sheet.printIfEmpty = true;
  sheet.rows.count = [this] { return static_cast<int>(m_data.resultRows.size()); };
  sheet.rows.select = [this](int rowIndex) { selectResultRow(rowIndex); };
  // Clears the selection before each print, so a repeated print does not start from the last row's
  // lines.
  sheet.beforePrint = [this] {
    m_resultRow = -1;
    m_linesOfRow.clear();
    m_line = -1;
  };
  sheet.pageHeader = pageHeader();
  sheet.detail = breakfastBox();
  sheet.subDetails.push_back(listedGoods());
  sheet.summary = summary();
  return sheet;
}

Band OrderSheetBands::pageHeader() {
  Band band{"pageHeader", BandKind::PageHeader, 28.8, {}, {}, {}};
  TextItem title = boldLabel("title", QStringLiteral("估  價  單"), 0, 2.1, kTitleFontPixels);
  title.alignment = TextAlignment::Centre;
  band.items.push_back(title);

  band.items.push_back(boldLabel("orderNumberLabel", QStringLiteral("單號："), 0.5, 14.8));
  band.items.push_back(report::valueText(
      "orderNumber", [this](const PrintContext&) { return m_data.orderNumber; }, 12.2, 14.8, 23.0));
  band.items.push_back(boldLabel("saleDateLabel", QStringLiteral("銷售日期："), 45.5, 14.8));
  band.items.push_back(report::valueText(
      "saleDate", [this](const PrintContext&) { return slashDateText(m_data.saleDate); }, 63.8, 14.8, 21.2));

  band.items.push_back(boldLabel("customerNameLabel", QStringLiteral("店名："), 0.5, 19.6));
  band.items.push_back(report::valueText(
      "customerName", [this](const PrintContext&) { return m_data.customerName; }, 12.2, 19.6, 32.8));
  band.items.push_back(boldLabel("phoneLabel", QStringLiteral("電話："), 45.5, 19.6));
  band.items.push_back(report::valueText(
      "phone", [this](const PrintContext&) { return m_data.customerPhone; }, 57.1, 19.6, 27.5));

  band.items.push_back(boldLabel("addressLabel", QStringLiteral("地址："), 0.5, 24.1));
  band.items.push_back(report::valueText(
      "address", [this](const PrintContext&) { return m_data.customerAddress; }, 12.4, 24.1, 72.5));
  return band;
}

Band OrderSheetBands::breakfastBox() {
  Band band{"breakfastBox", BandKind::Detail, 43.4, {}, {}, {}};
  // The box's value lambdas dereference currentRow() without a check, so rows.select must have
  // chosen a valid row before this band prints.
  band.beforePrint = onlyFor(OrderSheetBlock::BreakfastBox);
  constexpr double kBoxLeftMm = 0.8, kBoxTopMm = 0.5, kBoxWidthMm = 84.7, kBoxHeightMm = 33.1;
  constexpr double kTitleRuleMm = 11.9, kValueRuleMm = 21.7;
  band.items.push_back(report::box("boxFrame", kBoxLeftMm, kBoxTopMm, kBoxWidthMm, kBoxHeightMm));

  band.items.push_back(report::label("hamburgerTitle", QStringLiteral("漢  堡"), 5.0, 3.2, false, kBoxFontPixels));
  band.items.push_back(report::label("toastTitle", QStringLiteral("土  司"), 29.4, 3.2, false, kBoxFontPixels));
  band.items.push_back(report::label("unpaidTitle", QStringLiteral("未  收"), 65.4, 3.2, false, kBoxFontPixels));
  band.items.push_back(report::horizontalRule("titleRule", kBoxLeftMm, kTitleRuleMm, kBoxWidthMm));

  band.items.push_back(rightAligned(
      "hamburgers", [this](const PrintContext&) { return QString::number(currentRow()->hamburgers); }, 4.2, 13.5,
      16.9, kBoxFontPixels));
  band.items.push_back(rightAligned(
      "toasts", [this](const PrintContext&) { return QString::number(currentRow()->toasts); }, 28.6, 13.5, 16.7,
      kBoxFontPixels));
  band.items.push_back(rightAligned(
      "unpaid", [this](const PrintContext&) { return report::amountText(currentRow()->unpaid); }, 54.5, 13.5, 27.5,
      kBoxFontPixels));
  band.items.push_back(report::horizontalRule("valueRule", kBoxLeftMm, kValueRuleMm, kBoxWidthMm));

  band.items.push_back(report::label("receivableTitle", QStringLiteral("應  收"), 5.0, 24.6, false, kBoxFontPixels));
  band.items.push_back(rightAligned(
      "receivable", [this](const PrintContext&) { return report::amountText(currentRow()->boxReceivable); }, 53.4,
      24.6, 28.6, kBoxFontPixels));

  // The hamburger column rule spans the whole box. The toast column rule stops at the value rule
  // (21.7 − 0.5 = 21.2 mm tall), which leaves the receivable line open across the toast and unpaid
  // columns.
  band.items.push_back(report::verticalRule("hamburgerColumnRule", 24.9, kBoxTopMm, kBoxHeightMm));
  band.items.push_back(report::verticalRule("toastColumnRule", 48.4, kBoxTopMm, kValueRuleMm - kBoxTopMm));

  band.items.push_back(report::valueText(
      "toastProcessing", [this](const PrintContext&) { return toastProcessingText(*currentRow()); }, 1.9, 35.2, 0,
      TextAlignment::Left, kBoxFontPixels));
  return band;
}

report::ReportSubDetail OrderSheetBands::listedGoods() {
  report::ReportSubDetail sub;
  sub.name = "listedGoods";
  // The sub-detail's rows are the listed lines that selectResultRow gathered for the current
  // result row.
  sub.rows.count = [this] { return static_cast<int>(m_linesOfRow.size()); };
  sub.rows.select = [this](int rowIndex) { m_line = rowIndex; };
  sub.printIfEmpty = true;

  Band header{"listedGoodsHeader", BandKind::SubDetailHeader, 8.2, {}, {}, {}};
  header.beforePrint = onlyFor(OrderSheetBlock::ListedGoods);
  report::RuleItem topRule = report::horizontalRule("topRule", 0, 0.5);
  // The rule above the column titles shows only when the customer is not a breakfast shop.
  topRule.isVisible = [this] { return !m_data.breakfastShop; };
  header.items.push_back(topRule);
  addUnderlinedTitle(header, "codeTitle", QStringLiteral("編號"), 0.8);
  addUnderlinedTitle(header, "nameTitle", QStringLiteral("產品名稱"), 11.1);
  addUnderlinedTitle(header, "quantityTitle", QStringLiteral("數量"), 41.5);
  addUnderlinedTitle(header, "priceTitle", QStringLiteral("單價"), 55.8);
  addUnderlinedTitle(header, "amountTitle", QStringLiteral("合計"), 76.5);
  sub.header = header;

  constexpr double kLineTextTopMm = 0.5;
  Band line{"listedGoods", BandKind::SubDetail, 5.3, {}, {}, {}};
  line.beforePrint = onlyFor(OrderSheetBlock::ListedGoods);
  line.items.push_back(report::valueText(
      "productCode", [this](const PrintContext&) { return currentLine().productCode; }, 1.1, kLineTextTopMm, 8.5));
  line.items.push_back(report::valueText(
      "productName", [this](const PrintContext&) { return currentLine().productName; }, 11.4, kLineTextTopMm,
      22.2));
  line.items.push_back(rightAligned(
      "quantity", [this](const PrintContext&) { return report::plainNumberText(currentLine().quantity); }, 35.2,
      kLineTextTopMm, 14.8));
  line.items.push_back(rightAligned(
      "price", [this](const PrintContext&) { return report::plainNumberText(currentLine().price); }, 51.1,
      kLineTextTopMm, 12.7));
  line.items.push_back(rightAligned(
      "amount", [this](const PrintContext&) { return report::amountText(currentLine().amount); }, 65.6,
      kLineTextTopMm, 18.8));
  sub.detail = line;

  constexpr double kFooterTextTopMm = 1.6;
  Band footer{"listedGoodsFooter", BandKind::SubDetailFooter, 5.6, {}, {}, {}};
  footer.beforePrint = onlyFor(OrderSheetBlock::ListedGoods);
  footer.items.push_back(report::horizontalRule("footerRule", 0, 1.1));
  footer.items.push_back(boldLabel("groceriesLabel", QStringLiteral("雜貨："), 0.8, kFooterTextTopMm));
  // The per-row listed total, unlike the summary's grand total, which uses the sheet-wide values.
  footer.items.push_back(rightAligned(
      "listedTotal", [this](const PrintContext&) { return report::amountText(currentRow()->listedTotal); }, 66.1,
      kFooterTextTopMm, 18.3));
  sub.footer = footer;
  return sub;
}

Band OrderSheetBands::summary() {
  constexpr double kSummaryTextTopMm = 1.6;
  Band band{"summary", BandKind::Summary, 8.2, {}, {}, {}};
  TextItem left = report::valueText(
      "summaryLabel", [this](const PrintContext&) { return summaryText(m_data, currentRow()); }, 0.8,
      kSummaryTextTopMm, 0, TextAlignment::Left, kSummaryFontPixels);
  left.bold = true;
  band.items.push_back(left);
  // Adds the sheet-wide boxReceivable and listedTotal of the data, not the current row's values.
  band.items.push_back(rightAligned(
      "grandTotal",
      [this](const PrintContext&) { return report::amountText(m_data.boxReceivable + m_data.listedTotal); }, 66.1,
      kSummaryTextTopMm, 18.3, kSummaryFontPixels));
  return band;
}

// Rebuilds the line list for the chosen row. It holds the listed lines whose block equals the
// row's, in their stored order. An index out of range leaves the list empty.
void OrderSheetBands::selectResultRow(int rowIndex) {
  m_resultRow = rowIndex;
  m_line = -1;
  m_linesOfRow.clear();
  const OrderSheetResultRow* row = currentRow();
  if (row == nullptr) return;
  // The list holds pointers into m_data.listedLines, so that vector must not change while a sheet
  // prints.
  for (const OrderSheetListedLine& line : m_data.listedLines)
    if (line.block == row->block) m_linesOfRow.push_back(&line);
}

// Index -1 (after beforePrint) and any index past the end give nullptr.
const OrderSheetResultRow* OrderSheetBands::currentRow() const {
  if (m_resultRow < 0 || m_resultRow >= static_cast<int>(m_data.resultRows.size())) return nullptr;
  return &m_data.resultRows[static_cast<std::size_t>(m_resultRow)];
}

bool OrderSheetBands::currentRowIsBox() const {
  const OrderSheetResultRow* row = currentRow();
  return row != nullptr && row->block == OrderSheetBlock::BreakfastBox;
}

// vector::at throws std::out_of_range when m_line is still -1 or lies past the gathered lines.
const OrderSheetListedLine& OrderSheetBands::currentLine() const {
  return *m_linesOfRow.at(static_cast<std::size_t>(m_line));
}

// Returns a beforePrint hook that sets the band's height to 0 when the current row's block does
// not match shownFor. Every block other than BreakfastBox counts as listed goods.
std::function<void(BandPrint&)> OrderSheetBands::onlyFor(OrderSheetBlock shownFor) {
  return [this, shownFor](BandPrint& print) {
    const bool isBox = currentRowIsBox();
    // For example, a BreakfastBox row gives isBox true: the box band keeps its height, and the
    // listed goods header, line and footer drop to 0. With no current row, only the box band
    // drops.
    if (isBox != (shownFor == OrderSheetBlock::BreakfastBox)) print.heightMm = 0;
  };
}

}  // namespace backoffice::sales
