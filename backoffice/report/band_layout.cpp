// band_layout.cpp: see band_layout.h.
#include "backoffice/report/band_layout.h"

#include <cassert>

namespace backoffice::report {

namespace {

// Line height of a text as a multiple of its font's pixel size: room for the
// ascent and descent of the CJK fonts the reports use.
constexpr double kLineHeightPerPixelSize = 1.25;
// Rounding slack when a band ends exactly on the limit.
constexpr double kFitToleranceMm = 1e-6;

// Page header, column header and page footer are exempt from the fit check in place(), so
// startPage, which places the headers, never calls breakPage and cannot recurse into another page.
bool isPageFrameBand(BandKind kind) {
  return kind == BandKind::PageHeader || kind == BandKind::ColumnHeader || kind == BandKind::PageFooter;
}

}  // namespace

// Each call builds a fresh layout and moves its pages out, so no state carries over between calls.
PageList BandLayout::layOut(BandReport& report) {
  BandLayout layout(report);
  layout.run();
  return std::move(layout.m_pages);
}

// For example, 13 px gives 13 × 25.4 / 96 ≈ 3.44 mm, × 1.25 ≈ 4.30 mm.
double BandLayout::textLineHeightMm(int pixelSize) { return pixelsToMillimetres(pixelSize) * kLineHeightPerPixelSize; }

BandLayout::BandLayout(BandReport& report) : m_report(report) {
  m_pages.reportName = report.name;
  m_pages.page = report.page;
}

void BandLayout::run() {
  if (m_report.beforePrint) m_report.beforePrint();
  // A report with no count function is treated as having no rows.
  const int rowCount = m_report.rows.count ? m_report.rows.count() : 0;
  m_context.masterRowCount = rowCount;
  // No page is started here, so the page list stays empty and finishPage, which asserts an open
  // page, is never reached.
  if (rowCount == 0 && !m_report.printIfEmpty) return;
  // The first page's header prints with the first row current, as every
  // later page's header prints with the row that opens that page.
  if (rowCount > 0) m_report.rows.select(0);
  // The summary goes through place() after the last row, so it can still break onto a new page;
  // finishPage then closes whichever page is last.
  startPage();
  walkRows(rowCount);
  if (m_report.summary) place(*m_report.summary);
  finishPage();
}

void BandLayout::walkRows(int rowCount) {
  // The group values of every row, read first: a group footer prints while
  // its last row is still current, so the next row's value must be known.
  const std::size_t groupCount = m_report.groups.size();
  // Indexed [group][row]: one string per group per master row.
  std::vector<std::vector<QString>> groupValues(groupCount, std::vector<QString>(rowCount));
  if (groupCount > 0) {
    for (int row = 0; row < rowCount; ++row) {
      m_report.rows.select(row);
      for (std::size_t g = 0; g < groupCount; ++g) {
        const auto& value = m_report.groups[g].value;
        groupValues[g][row] = value ? value() : QString();
      }
    }
  }
  // The outermost group whose value differs between rows a and b (a change
  // of an outer group also restarts every inner one); groupCount when none.
  const auto firstChangedGroup = [&](int a, int b) {
    // For example, with groups region then city, rows (N, X) and (N, Y) give 1: only the city
    // group restarts.
    for (std::size_t g = 0; g < groupCount; ++g)
      if (groupValues[g][a] != groupValues[g][b]) return g;
    return groupCount;
  };

  for (int row = 0; row < rowCount; ++row) {
    m_report.rows.select(row);
    // The first row opens every group. Later rows open groups only from the first changed one
    // inward; with no change, startingGroup equals groupCount and no header prints.
    const std::size_t startingGroup = row == 0 ? 0 : firstChangedGroup(row - 1, row);
    for (std::size_t g = startingGroup; g < groupCount; ++g) {
      ReportGroup& group = m_report.groups[g];
      // The break is skipped when nothing has been placed below the headers yet, so a group that
      // already starts a page does not leave an empty page behind.
      if (group.startsNewPage && row > 0 && m_yMm > m_bodyTopMm + kFitToleranceMm) breakPage();
      if (group.header) place(*group.header);
    }
    if (m_report.detail) place(*m_report.detail);
    // Set after the detail is placed: detail texts see the count without this row, while
    // sub-details and group footers see it with this row.
    m_context.masterRowsPrinted = row + 1;
    printSubDetails();
    // The last row closes every group (endingGroup 0). Otherwise, for example, with two groups
    // where only groups[1] changes next, endingGroup is 1 and only groups[1]'s footer prints.
    const std::size_t endingGroup = row == rowCount - 1 ? 0 : firstChangedGroup(row, row + 1);
    // Counting down from groupCount and indexing g - 1 visits innermost to outermost without
    // wrapping the unsigned index below zero.
    for (std::size_t g = groupCount; g > endingGroup; --g) {
      ReportGroup& group = m_report.groups[g - 1];
      if (group.footer) place(*group.footer);
    }
  }
}

void BandLayout::printSubDetails() {
  for (ReportSubDetail& sub : m_report.subDetails) {
    // Counted again on each call, so every master row sees its own sub-rows.
    const int count = sub.rows.count ? sub.rows.count() : 0;
    // With printIfEmpty set, the header and footer still print around zero rows.
    if (count == 0 && !sub.printIfEmpty) continue;
    if (sub.header) place(*sub.header);
    for (int row = 0; row < count; ++row) {
      sub.rows.select(row);
      place(sub.detail);
    }
    if (sub.footer) place(*sub.footer);
  }
}

void BandLayout::startPage() {
  LaidOutPage next;
  next.pageNumber = static_cast<int>(m_pages.pages.size()) + 1;
  m_pages.pages.push_back(std::move(next));
  // Set before the headers are placed, so header texts show the new page's number.
  m_context.pageNumber = page().pageNumber;
  m_pageOpen = true;
  m_yMm = m_report.page.margins.topMm;
  if (m_report.pageHeader) place(*m_report.pageHeader);
  if (m_report.columnHeader) place(*m_report.columnHeader);
  // place() and walkRows compare m_yMm with this mark to tell whether the page holds any body band
  // yet.
  m_bodyTopMm = m_yMm;
}

void BandLayout::finishPage() {
  assert(m_pageOpen);
  m_pageOpen = false;
  if (!m_report.pageFooter) return;
  Band& footer = *m_report.pageFooter;
  // The footer's handler may resize it or hide it with 0. It sits flush with the body bottom:
  // paper 297 mm, bottom margin 10, height 8 gives top 279.
  BandPrint print{footer.heightMm};
  if (footer.beforePrint) footer.beforePrint(print);
  const bool printed = print.heightMm > 0;
  if (printed) placeAt(footer, bodyBottomMm() - print.heightMm, print.heightMm);
  // Called whether or not the footer was drawn, with the outcome.
  if (footer.afterPrint) footer.afterPrint(printed);
}

void BandLayout::breakPage() {
  finishPage();
  startPage();
}

bool BandLayout::place(Band& band) {
  // Starts at the designed height; beforePrint may change it.
  BandPrint print{band.heightMm};
  if (band.beforePrint) band.beforePrint(print);
  const bool printed = print.heightMm > 0;
  if (printed) {
    // The limit reserves the footer's designed height: 297 − 10 − 8 = 279, so a 10 mm band at 270
    // ends at 280 and breaks. The tolerance admits a band ending exactly on 279 despite rounding.
    const bool fits = m_yMm + print.heightMm <= bodyBottomMm() - pageFooterReserveMm() + kFitToleranceMm;
    // A band taller than an empty page stays where it is: breaking again would never end.
    if (!isPageFrameBand(band.kind) && !fits && m_yMm > m_bodyTopMm + kFitToleranceMm) breakPage();
    // After a break, m_yMm is the new page's body top.
    placeAt(band, m_yMm, print.heightMm);
    m_yMm += print.heightMm;
  }
  // Also called for a hidden band, with false.
  if (band.afterPrint) band.afterPrint(printed);
  return printed;
}

void BandLayout::placeAt(const Band& band, double topMm, double heightMm) {
  // The band is recorded before its items, so both lists follow placement order.
  page().bands.push_back(PlacedBand{band.name, band.kind, topMm, heightMm});
  for (const BandItem& item : band.items) {
    if (const auto* text = std::get_if<TextItem>(&item)) {
      // An item without a visibility handler is always drawn.
      if (!text->isVisible || text->isVisible()) placeText(band, *text, topMm);
    } else if (const auto* rule = std::get_if<RuleItem>(&item)) {
      if (!rule->isVisible || rule->isVisible()) placeRule(band, *rule, topMm, heightMm);
    } else if (const auto* rectangle = std::get_if<BoxItem>(&item)) {
      if (!rectangle->isVisible || rectangle->isVisible()) placeBox(band, *rectangle, topMm);
    }
  }
}

void BandLayout::placeText(const Band& band, const TextItem& item, double bandTopMm) {
  const PageSetup& setup = m_report.page;
  PlacedItem placed;
  placed.kind = PlacedKind::Text;
  placed.band = band.name;
  placed.name = item.name;
  // A value function sees the context at placement time; otherwise the fixed text is used.
  placed.text = item.value ? item.value(m_context) : item.text;
  placed.alignment = item.alignment;
  placed.font = setup.baseFont;
  // pixelSize 0 keeps the base size; bold always comes from the item.
  if (item.pixelSize > 0) placed.font.pixelSize = item.pixelSize;
  placed.font.bold = item.bold;
  // A width of 0 or less stretches to the right margin: paper 210 with 10 mm margins and leftMm 20
  // gives 190 − 20 = 170.
  const double width = item.widthMm > 0 ? item.widthMm : setup.bodyWidthMm() - item.leftMm;
  placed.rectMm = QRectF(setup.margins.leftMm + item.leftMm, bandTopMm + item.topMm, width,
                         textLineHeightMm(placed.font.pixelSize));
  page().items.push_back(std::move(placed));
}

void BandLayout::placeRule(const Band& band, const RuleItem& item, double bandTopMm, double bandHeightMm) {
  const PageSetup& setup = m_report.page;
  PlacedItem placed;
  placed.kind = PlacedKind::Line;
  placed.band = band.name;
  placed.name = item.name;
  placed.lineWidthMm = item.lineWidthMm;
  const double left = setup.margins.leftMm + item.leftMm;
  const double top = bandTopMm + item.topMm;
  if (item.direction == RuleDirection::Horizontal) {
    // The default runs to the body's right edge.
    const double length = item.lengthMm > 0 ? item.lengthMm : setup.bodyWidthMm() - item.leftMm;
    placed.rectMm = QRectF(left, top, length, 0);
  } else {
    // The default runs to the band's bottom, measured with the height actually printed.
    const double length = item.lengthMm > 0 ? item.lengthMm : bandHeightMm - item.topMm;
    placed.rectMm = QRectF(left, top, 0, length);
  }
  page().items.push_back(std::move(placed));
}

void BandLayout::placeBox(const Band& band, const BoxItem& item, double bandTopMm) {
  PlacedItem placed;
  placed.kind = PlacedKind::Box;
  placed.band = band.name;
  placed.name = item.name;
  placed.lineWidthMm = item.lineWidthMm;
  placed.rectMm =
      QRectF(m_report.page.margins.leftMm + item.leftMm, bandTopMm + item.topMm, item.widthMm, item.heightMm);
  page().items.push_back(std::move(placed));
}

double BandLayout::bodyBottomMm() const {
  return m_report.page.paperMm.height() - m_report.page.margins.bottomMm;
}

// The designed height is used, even if the footer's handler later changes or hides it.
double BandLayout::pageFooterReserveMm() const { return m_report.pageFooter ? m_report.pageFooter->heightMm : 0; }

}  // namespace backoffice::report
