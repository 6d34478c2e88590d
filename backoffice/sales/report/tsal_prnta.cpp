// tsal_prnta.cpp: see tsal_prnta.h. Positions are millimetres from each
// band's top-left corner, as the form was drawn.
#include "backoffice/sales/report/tsal_prnta.h"

#include "backoffice/report/band_layout.h"
#include "backoffice/report/report_pictures.h"

namespace backoffice::sales {

namespace {

using report::Band;
using report::BandKind;
using report::PrintContext;
using report::TextAlignment;

// Same as report::label with its last argument set to true; used for the column titles and the 小計
// and 累計 labels.
report::TextItem boldLabel(std::string name, QString text, double leftMm, double topMm) {
  return report::label(std::move(name), std::move(text), leftMm, topMm, true);
}

}  // namespace

TSAL_PRNTA::TSAL_PRNTA(DeliveryListPrint print, std::vector<ProductDeliveryRow> rows)
    : m_print(std::move(print)), m_rows(std::move(rows)) {}

// The 95.0 x 279.4 mm sheet is handed to the shared delivery-band page setup. layOut and callers
// that only need the paper size share this one setup.
report::PageSetup TSAL_PRNTA::pageSetup() { return delivery_bands::pageSetup(QSizeF(95.0, 279.4)); }

const ProductDeliveryRow* TSAL_PRNTA::currentRow() const {
  // m_row is -1 until the layout selects a row, and is set back to -1 by beforePrint. Any index
  // outside m_rows gives null, so every value getter prints an empty string instead of reading
  // past the vector. With 3 rows, m_row 3 or -1 both give null.
  return m_row >= 0 && m_row < static_cast<int>(m_rows.size()) ? &m_rows[static_cast<std::size_t>(m_row)] : nullptr;
}

report::PageList TSAL_PRNTA::layOut() {
  report::BandReport list = report();
  return report::BandLayout::layOut(list);
}

// Every band item is a closure over this. The layout moves m_row through rows.select, and the
// closures read currentRow() and the totals. So the form must stay alive while the BandReport is
// laid out, as layOut() ensures.
report::BandReport TSAL_PRNTA::report() {
  report::BandReport list;
  list.name = "TSAL_PRNTA";
  list.page = pageSetup();
  list.printIfEmpty = true;
  list.rows.count = [this] { return static_cast<int>(m_rows.size()); };
  list.rows.select = [this](int rowIndex) { m_row = rowIndex; };
  // The print start clears both totals and the row cursor, so they always count from zero when the
  // report begins. The window's handler runs before this reset.
  list.beforePrint = [this] {
    if (m_beforePrint) m_beforePrint();
    m_grandTotal = data::Currency();
    m_groupTotal = data::Currency();
    m_row = -1;
  };
  // Turns a QString member of ProductDeliveryRow into a text getter for whichever row is selected.
  // For example, rowText(&ProductDeliveryRow::route) yields the current row's route, or empty when
  // no row is selected.
  const auto rowText = [this](QString ProductDeliveryRow::*member) {
    return [this, member](const PrintContext&) {
      const ProductDeliveryRow* row = currentRow();
      return row != nullptr ? row->*member : QString();
    };
  };

  Band header{"pageHeader", BandKind::PageHeader, 28.0, {}, {}, {}};
  header.items.push_back(delivery_bands::title(m_print.companyName, QStringLiteral("司機商品送貨清單")));
  delivery_bands::addConditions(header, m_print, {0.8, 14.8, 18.5, 25.0}, {0.5, 19.1, 11.5, 40.0},
                                {0.8, 23.3, 11.8, 10.0});
  // Route and run are read from the row selected when the header prints. Because each
  // route-and-run group starts a new page, that row belongs to the page's group.
  header.items.push_back(report::label("routeLabel", QStringLiteral("路線："), 22.5, 23.3));
  header.items.push_back(report::valueText("route", rowText(&ProductDeliveryRow::route), 33.5, 23.3, 6.5));
  header.items.push_back(report::label("runLabel", QStringLiteral("趟別："), 40.2, 23.3));
  header.items.push_back(report::valueText("run", rowText(&ProductDeliveryRow::run), 51.2, 23.3, 6.0));
  header.items.push_back(report::label("pageLabel", QStringLiteral("頁次："), 60.6, 18.8));
  header.items.push_back(report::valueText(
      "page", [](const PrintContext& c) { return QString::number(c.pageNumber); }, 71.6, 18.8, 12.0));
  header.items.push_back(report::label("printDateLabel", QStringLiteral("日期："), 60.6, 23.3));
  header.items.push_back(report::valueText(
      "printDate",
      [this](const PrintContext&) {
        // Two-digit year: the full date does not fit beside its label on 80-column paper.
        return m_print.printDate.isValid() ? m_print.printDate.toString(QStringLiteral("yy/MM/dd")) : QString();
      },
      70.9, 23.3, 0));
  list.pageHeader = header;

  Band columns{"columnHeader", BandKind::ColumnHeader, 7.1, {}, {}, {}};
  columns.items.push_back(report::horizontalRule("topRule", 0, 0));
  // Each entry gives the item name, the UTF-8 title and its left edge in mm. The loop below puts a
  // bold title at 1.6 mm and an underline at 6.1 mm under each one.
  const struct {
    const char* name;
    const char* title;
    double left;
  } titles[] = {{"codeTitle", "編號", 0.8}, {"nameTitle", "商品", 12.2}, {"quantityTitle", "數量", 42.9},
                {"amountTitle", "金額", 74.6}};
  for (const auto& t : titles) {
    columns.items.push_back(boldLabel(t.name, QString::fromUtf8(t.title), t.left, 1.6));
    // The underline length is twice the base font's pixel size converted to millimetres.
    columns.items.push_back(report::horizontalRule(std::string(t.name) + "Underline", t.left, 6.1,
                                                   2 * report::pixelsToMillimetres(delivery_bands::kBaseFontPixels)));
  }
  list.columnHeader = columns;

  report::ReportGroup group;
  group.name = "routeAndRun";
  // The group key is route and run joined as text, so a change in either one closes the group. For
  // example, route "01" and run "2" give "012". With no row selected, the key is empty.
  group.value = [this] {
    const ProductDeliveryRow* row = currentRow();
    return row != nullptr ? row->route + row->run : QString();
  };
  group.startsNewPage = true;
  // A zero-height header shows nothing. It exists only so the subtotal is cleared at the start of
  // each route-and-run group.
  Band groupHeader{"groupHeader", BandKind::GroupHeader, 0, {}, {}, {}};
  groupHeader.beforePrint = [this](report::BandPrint&) { m_groupTotal = data::Currency(); };
  group.header = groupHeader;
  Band groupFooter{"groupFooter", BandKind::GroupFooter, 10.6, {}, {}, {}};
  groupFooter.items.push_back(report::horizontalRule("rule", 0, 0.5));
  groupFooter.items.push_back(boldLabel("subtotalLabel", QStringLiteral("小計："), 0.8, 2.1));
  // Right-aligned at 62.4 mm so the figure ends in line with the amount column's detail values.
  groupFooter.items.push_back(report::valueText(
      "subtotal", [this](const PrintContext&) { return report::amountText(m_groupTotal); }, 62.4, 2.1, 21.2,
      TextAlignment::Right));
  group.footer = groupFooter;
  list.groups.push_back(group);

  Band detail{"detail", BandKind::Detail, 5.0, {}, {}, {}};
  detail.items.push_back(report::valueText("code", rowText(&ProductDeliveryRow::productCode), 1.1, 0.5, 9.8));
  detail.items.push_back(report::valueText("name", rowText(&ProductDeliveryRow::productName), 12.7, 0.5, 28.6));
  detail.items.push_back(report::valueText(
      "quantity",
      [this](const PrintContext&) {
        const ProductDeliveryRow* row = currentRow();
        // The integer quantity goes through Currency only to share the amount formatting with the
        // money columns.
        return row != nullptr ? report::amountText(data::Currency::fromInteger(row->quantity)) : QString();
      },
      43.1, 0.5, 16.7, TextAlignment::Right));
  detail.items.push_back(report::valueText(
      "amount",
      [this](const PrintContext&) {
        const ProductDeliveryRow* row = currentRow();
        return row != nullptr ? report::amountText(row->amount) : QString();
      },
      62.4, 0.5, 21.4, TextAlignment::Right));
  // An amount is counted only when the detail band really printed and a row is selected. Both
  // totals receive the same amount, so 累計 equals the sum of the printed 小計 values.
  detail.afterPrint = [this](bool printed) {
    const ProductDeliveryRow* row = currentRow();
    if (!printed || row == nullptr) return;
    m_groupTotal += row->amount;
    m_grandTotal += row->amount;
  };
  list.detail = detail;

  Band summary{"summary", BandKind::Summary, 7.7, {}, {}, {}};
  summary.items.push_back(report::horizontalRule("rule", 0, 0.5));
  summary.items.push_back(boldLabel("grandTotalLabel", QStringLiteral("累計："), 0.8, 2.1));
  summary.items.push_back(report::valueText(
      "grandTotal", [this](const PrintContext&) { return report::amountText(m_grandTotal); }, 62.4, 2.1, 21.2,
      TextAlignment::Right));
  list.summary = summary;

  Band footer{"pageFooter", BandKind::PageFooter, 4.8, {}, {}, {}};
  // The shared delivery bands add the "rows printed / rows in the list" text to every page footer;
  // 2.1 and 10.8 place it within the 4.8 mm band.
  delivery_bands::addRowCount(footer, 2.1, 10.8);
  list.pageFooter = footer;
  return list;
}

}  // namespace backoffice::sales
