// delivery_list_print.cpp: see delivery_list_print.h.
#include "backoffice/sales/report/delivery_list_print.h"

#include "backoffice/sales/report/order_sheet_texts.h"

namespace backoffice::sales::delivery_bands {

// The paper size comes from the caller. Margins and base font are the same for both lists.
report::PageSetup pageSetup(QSizeF paperMm) {
  report::PageSetup setup;
  setup.paperMm = paperMm;
  setup.margins = report::PageMargins{10.0, 10.0, 5.0, 5.0};
  setup.baseFont = report::FontSpec{QStringLiteral("新細明體"), kBaseFontPixels, false};
  return setup;
}

// Placed at left 0 and top 2.1 mm with centred alignment, so it centres across the band instead of
// starting at its left edge.
report::TextItem title(const QString& companyName, const QString& listName) {
  report::TextItem item =
      report::label("title", companyName + QStringLiteral(" ") + listName, 0, 2.1, true, kTitleFontPixels);
  item.alignment = report::TextAlignment::Centre;
  return item;
}

// The value lambdas capture a pointer to print, not copies, so they read the conditions and names
// only when the band prints.
void addConditions(report::Band& band, const DeliveryListPrint& print, LabelledPlace saleDate, LabelledPlace driver,
                   LabelledPlace kind) {
  const DeliveryListPrint* p = &print;
  // Each call adds two items on topMm: a label named name+"Label" at labelLeftMm and the value at
  // valueLeftMm.
  const auto add = [&band](std::string name, const QString& label, bool bold, LabelledPlace at,
                           report::TextValue value) {
    band.items.push_back(report::label(name + "Label", label, at.labelLeftMm, at.topMm, bold));
    band.items.push_back(report::valueText(std::move(name), std::move(value), at.valueLeftMm, at.topMm, at.valueWidthMm));
  };
  add("saleDate", QStringLiteral("銷售日期："), true, saleDate,
      [p](const report::PrintContext&) { return slashDateText(p->conditions.saleDate); });
  add("driver", QStringLiteral("司機："), false, driver, [p](const report::PrintContext&) { return p->driverName; });
  add("kind", QStringLiteral("早餐："), false, kind,
      [p](const report::PrintContext&) { return shopKindName(p->conditions.shopKind); });
}

void addRowCount(report::Band& pageFooter, double leftMm, double widthMm) {
  pageFooter.items.push_back(report::valueText(
      "rowsPrinted", [](const report::PrintContext& c) { return QString::number(c.masterRowsPrinted); }, leftMm, 0,
      widthMm, report::TextAlignment::Right));
  pageFooter.items.push_back(report::label("rowsSlash", QStringLiteral("/"), leftMm + widthMm + 0.5, 0));
  pageFooter.items.push_back(report::valueText(
      "rowsInList", [](const report::PrintContext& c) { return QString::number(c.masterRowCount); },
      leftMm + widthMm + 2.5, 0, widthMm));
}

// A null or invalid date prints as empty text.
QString slashDate(const QDate& date) { return date.isValid() ? date.toString(QStringLiteral("yyyy/MM/dd")) : QString(); }

}  // namespace backoffice::sales::delivery_bands
