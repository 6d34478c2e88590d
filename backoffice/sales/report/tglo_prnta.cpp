// tglo_prnta.cpp: see tglo_prnta.h. Positions are millimetres from each
// band's top-left corner, as the form was drawn.
#include "backoffice/sales/report/tglo_prnta.h"

#include "backoffice/report/band_layout.h"
#include "backoffice/report/report_pictures.h"

namespace backoffice::sales {

namespace {

using report::Band;
using report::BandKind;
using report::PrintContext;
using report::TextAlignment;

// Every bold text on the list comes from this helper: the column titles, 小計 and 累計, and the
// group's route and run labels.
report::TextItem boldLabel(std::string name, QString text, double leftMm, double topMm) {
  return report::label(std::move(name), std::move(text), leftMm, topMm, true);
}

// One column of the list: where it stands in the detail, the group footer
// and the summary, and its title.
struct Column {
  // The name is the item name in every band; the column header appends "Title" and "Underline" to
  // it.
  const char* name;
  const char* title;
  double left;
  double width;
  TextAlignment alignment;
};

constexpr Column kName{"customer", "客戶", 0.5, 27.5, TextAlignment::Left};
// The summed columns, in the order of Totals: counts, then amounts.
constexpr Column kCounts[] = {{"hamburgers", "漢堡", 29.9, 7.9, TextAlignment::Right},
                              {"toasts", "土司", 39.4, 7.9, TextAlignment::Right},
                              {"milk", "牛奶", 48.9, 7.9, TextAlignment::Right},
                              {"soyMilk", "豆漿", 58.7, 7.9, TextAlignment::Right},
                              {"toastThick", "厚片", 132.0, 7.1, TextAlignment::Right},
                              {"toastCrustCut", "切邊", 141.0, 7.1, TextAlignment::Right},
                              {"toastPlain", "普通", 149.8, 7.1, TextAlignment::Right},
                              {"toastWholeWheat", "全麥", 159.0, 7.1, TextAlignment::Right}};
// This order must match amountOf and Totals::amounts, just as kCounts must match countOf.
// Reordering one of them without the others prints values under the wrong titles.
constexpr Column kAmounts[] = {{"unpaid", "未收", 68.0, 13.5, TextAlignment::Right},
                               {"breakfast", "麵包合計", 83.9, 14.3, TextAlignment::Right},
                               {"other", "雜量合計", 100.0, 14.3, TextAlignment::Right},
                               {"receivable", "應收", 116.4, 14.3, TextAlignment::Right}};
constexpr Column kPaid{"paid", "現收", 168.8, 7.1, TextAlignment::Left};
constexpr Column kNumber{"orderNumber", "單號", 177.5, 27.3, TextAlignment::Left};

// The index follows kCounts: 0 to 3 are hamburgers, toasts, milk and soy milk, and 4 to 7 are the
// toast processing counts.
qint64 countOf(const CustomerDeliveryRow& row, std::size_t i) {
  const int values[] = {row.hamburgers, row.toasts,        row.milk,       row.soyMilk,
                        row.toastThick, row.toastCrustCut, row.toastPlain, row.toastWholeWheat};
  return values[i];
}

data::Currency amountOf(const CustomerDeliveryRow& row, std::size_t i) {
  const data::Currency values[] = {row.unpaid, row.breakfast, row.other, row.receivable};
  return values[i];
}

}  // namespace

// Every column is summed by the same index that countOf and amountOf use.
void TGLO_PRNTA::Totals::add(const CustomerDeliveryRow& row) {
  for (std::size_t i = 0; i < counts.size(); ++i) counts[i] += countOf(row, i);
  for (std::size_t i = 0; i < amounts.size(); ++i) amounts[i] += amountOf(row, i);
}

TGLO_PRNTA::TGLO_PRNTA(DeliveryListPrint print, std::vector<CustomerDeliveryRow> rows)
    : m_print(std::move(print)), m_rows(std::move(rows)) {}

// The paper size is Letter, 215.9 x 279.4 mm.
report::PageSetup TGLO_PRNTA::pageSetup() { return delivery_bands::pageSetup(QSizeF(215.9, 279.4)); }

// Gives null for -1, which is the position before the first row and after beforePrint resets it,
// and for any index past the rows.
const CustomerDeliveryRow* TGLO_PRNTA::currentRow() const {
  return m_row >= 0 && m_row < static_cast<int>(m_rows.size()) ? &m_rows[static_cast<std::size_t>(m_row)] : nullptr;
}

// The report's callbacks capture this, so it is built and laid out within one call and never
// outlives the object.
report::PageList TGLO_PRNTA::layOut() {
  report::BandReport list = report();
  return report::BandLayout::layOut(list);
}

// The lambdas capture the Totals by reference, so each footer reads the sums at the moment it
// prints, after its rows have been added. Counts are formatted through Currency so they match the
// amount columns.
void TGLO_PRNTA::addTotals(Band& band, const Totals& totals, double topMm) {
  for (std::size_t i = 0; i < std::size(kCounts); ++i)
    band.items.push_back(report::valueText(
        kCounts[i].name,
        [&totals, i](const PrintContext&) { return report::amountText(data::Currency::fromInteger(totals.counts[i])); },
        kCounts[i].left, topMm, kCounts[i].width, TextAlignment::Right));
  for (std::size_t i = 0; i < std::size(kAmounts); ++i)
    band.items.push_back(report::valueText(
        kAmounts[i].name, [&totals, i](const PrintContext&) { return report::amountText(totals.amounts[i]); },
        kAmounts[i].left, topMm, kAmounts[i].width, TextAlignment::Right));
}

report::BandReport TGLO_PRNTA::report() {
  report::BandReport list;
  list.name = "TGLO_PRNTA";
  list.page = pageSetup();
  list.printIfEmpty = true;
  list.rows.count = [this] { return static_cast<int>(m_rows.size()); };
  list.rows.select = [this](int rowIndex) { m_row = rowIndex; };
  // The caller's handler runs first; then both totals and the row position are reset, so each
  // layout starts from zero.
  list.beforePrint = [this] {
    if (m_beforePrint) m_beforePrint();
    m_grand = Totals();
    m_group = Totals();
    m_row = -1;
  };
  const DeliveryConditions& conditions = m_print.conditions;

  Band header{"pageHeader", BandKind::PageHeader, 19.8, {}, {}, {}};
  header.items.push_back(delivery_bands::title(m_print.companyName, QStringLiteral("司機客戶送貨清單")));
  delivery_bands::addConditions(header, m_print, {0.8, 14.8, 18.5, 21.5}, {40.5, 14.8, 51.5, 19.5},
                                {71.4, 14.8, 82.4, 12.0});
  header.items.push_back(report::label("routeLabel", QStringLiteral("路線："), 95.2, 14.8));
  header.items.push_back(report::label("route", conditions.route.trimmed(), 106.2, 14.8));
  header.items.push_back(report::label("runLabel", QStringLiteral("趟別："), 113.0, 14.8));
  header.items.push_back(report::label("run", conditions.run.trimmed(), 124.0, 14.8));
  header.items.push_back(report::label("printDateLabel", QStringLiteral("印表日期："), 155.0, 14.8));
  header.items.push_back(report::valueText(
      "printDate", [this](const PrintContext&) { return delivery_bands::slashDate(m_print.printDate); }, 172.5, 14.8,
      30.0));
  header.items.push_back(report::label("pageLabel", QStringLiteral("頁次："), 162.5, 10.3));
  header.items.push_back(report::valueText(
      "page", [](const PrintContext& c) { return QString::number(c.pageNumber); }, 173.5, 10.3, 12.0));
  list.pageHeader = header;

  Band columns{"columnHeader", BandKind::ColumnHeader, 8.2, {}, {}, {}};
  columns.items.push_back(report::horizontalRule("topRule", 0, 0));
  // Columns follow left position: the name, the four hand-over counts, the four amounts, the four
  // toast counts, then paid and number.
  std::vector<Column> all{kName};
  all.insert(all.end(), std::begin(kCounts), std::begin(kCounts) + 4);
  all.insert(all.end(), std::begin(kAmounts), std::end(kAmounts));
  all.insert(all.end(), std::begin(kCounts) + 4, std::end(kCounts));
  all.push_back(kPaid);
  all.push_back(kNumber);
  for (const Column& c : all) {
    const QString title = QString::fromUtf8(c.title);
    columns.items.push_back(boldLabel(std::string(c.name) + "Title", title, c.left + 0.3, 2.1));
    // The underline is as long as the title: its character count times the base font size in
    // millimetres.
    columns.items.push_back(report::horizontalRule(
        std::string(c.name) + "Underline", c.left + 0.3, 6.6,
        title.size() * report::pixelsToMillimetres(delivery_bands::kBaseFontPixels)));
  }
  list.columnHeader = columns;

  report::ReportGroup group;
  group.name = "routeAndRun";
  // The group's value is the route followed by the run of the current row, or empty when there is
  // none.
  group.value = [this] {
    const CustomerDeliveryRow* row = currentRow();
    return row != nullptr ? row->route + row->run : QString();
  };
  Band groupHeader{"groupHeader", BandKind::GroupHeader, 0, {}, {}, {}};
  // This zero-height header exists only to clear the group sums when a group starts.
  groupHeader.beforePrint = [this](report::BandPrint&) { m_group = Totals(); };
  group.header = groupHeader;
  Band groupFooter{"groupFooter", BandKind::GroupFooter, 10.6, {}, {}, {}};
  groupFooter.items.push_back(report::horizontalRule("rule", 0, 0.5));
  groupFooter.items.push_back(boldLabel("subtotalLabel", QStringLiteral("小計："), 0.8, 2.1));
  addTotals(groupFooter, m_group, 2.1);
  // The group's route and run: those of its last row (the footer prints with it current).
  groupFooter.items.push_back(boldLabel("groupRouteLabel", QStringLiteral("路線："), 168.5, 2.1));
  groupFooter.items.push_back(report::valueText(
      "groupRoute",
      [this](const PrintContext&) {
        const CustomerDeliveryRow* row = currentRow();
        // When no row is current, the route comes from the print conditions.
        return row != nullptr ? row->route : m_print.conditions.route.trimmed();
      },
      179.5, 2.1, 6.5));
  groupFooter.items.push_back(boldLabel("groupRunLabel", QStringLiteral("趟別："), 186.3, 2.1));
  groupFooter.items.push_back(report::valueText(
      "groupRun",
      [this](const PrintContext&) {
        const CustomerDeliveryRow* row = currentRow();
        return row != nullptr ? row->run : m_print.conditions.run.trimmed();
      },
      197.3, 2.1, 6.0));
  group.footer = groupFooter;
  list.groups.push_back(group);

  Band detail{"detail", BandKind::Detail, 5.8, {}, {}, {}};
  // Wraps a plain field reader into a print callback that gives empty text when no row is current.
  const auto text = [this](QString (*read)(const CustomerDeliveryRow&)) {
    return [this, read](const PrintContext&) {
      const CustomerDeliveryRow* row = currentRow();
      return row != nullptr ? read(*row) : QString();
    };
  };
  detail.items.push_back(report::valueText(
      kName.name, text([](const CustomerDeliveryRow& r) { return r.customerName; }), kName.left, 0.5, kName.width));
  for (std::size_t i = 0; i < std::size(kCounts); ++i)
    detail.items.push_back(report::valueText(
        kCounts[i].name,
        [this, i](const PrintContext&) {
          const CustomerDeliveryRow* row = currentRow();
          return row != nullptr ? QString::number(countOf(*row, i)) : QString();
        },
        kCounts[i].left, 0.5, kCounts[i].width, TextAlignment::Right));
  for (std::size_t i = 0; i < std::size(kAmounts); ++i)
    detail.items.push_back(report::valueText(
        kAmounts[i].name,
        [this, i](const PrintContext&) {
          const CustomerDeliveryRow* row = currentRow();
          return row != nullptr ? report::amountText(amountOf(*row, i)) : QString();
        },
        kAmounts[i].left, 0.5, kAmounts[i].width, TextAlignment::Right));
  detail.items.push_back(report::valueText(
      kPaid.name,
      text([](const CustomerDeliveryRow& r) { return r.paidOnDelivery == QStringLiteral("1") ? QStringLiteral("是") : QString(); }),
      kPaid.left, 0.5, kPaid.width));
  detail.items.push_back(report::valueText(
      kNumber.name, text([](const CustomerDeliveryRow& r) { return r.orderNumber; }), kNumber.left, 0.5,
      kNumber.width));
  report::RuleItem under = report::horizontalRule("rowRule", 0, 4.8);
  under.lineWidthMm = 0.1;
  detail.items.push_back(under);
  // Only rows that actually printed are added, to both the group and the grand totals. Two rows of
  // 2 and 3 hamburgers in one route and run give 5 in that 小計 and add 5 to 累計.
  detail.afterPrint = [this](bool printed) {
    const CustomerDeliveryRow* row = currentRow();
    if (!printed || row == nullptr) return;
    m_group.add(*row);
    m_grand.add(*row);
  };
  list.detail = detail;

  Band summary{"summary", BandKind::Summary, 10.6, {}, {}, {}};
  summary.items.push_back(report::horizontalRule("rule", 0, 0.5));
  summary.items.push_back(boldLabel("grandTotalLabel", QStringLiteral("累計："), 0.8, 2.1));
  // The summary reads the grand totals, which are never cleared between groups.
  addTotals(summary, m_grand, 2.1);
  list.summary = summary;

  Band footer{"pageFooter", BandKind::PageFooter, 4.8, {}, {}, {}};
  delivery_bands::addRowCount(footer, 2.1, 10.8);
  list.pageFooter = footer;
  return list;
}

}  // namespace backoffice::sales
