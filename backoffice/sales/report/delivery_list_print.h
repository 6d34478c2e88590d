// delivery_list_print.h: what both delivery list reports print besides their
// rows: the conditions they were built with, the company's and the driver's
// names and the printing date; and the pieces their bands share (the title,
// the page footer's "rows printed / rows in the list").
// Invariants: the reports read only these values and their rows, so what
// the window shows is what is printed.
#pragma once

#include <QDate>
#include <QString>

#include "backoffice/report/band.h"
#include "backoffice/report/page_setup.h"
#include "backoffice/sales/report/delivery_list_data.h"

namespace backoffice::sales {

struct DeliveryListPrint {
  DeliveryConditions conditions;
  QString companyName;
  QString driverName;
  QDate printDate;
};

namespace delivery_bands {

inline constexpr int kBaseFontPixels = 13;
inline constexpr int kTitleFontPixels = 19;

// Both lists' paper: portrait `paperMm`, margins 10 mm top and bottom and
// 5 mm left and right, 新細明體 13 px.
report::PageSetup pageSetup(QSizeF paperMm);
// The company's name, a blank and the list's name, bold 19 px, centred.
report::TextItem title(const QString& companyName, const QString& listName);
// Where a label and the value after it stand on one line of a band.
struct LabelledPlace {
  double labelLeftMm = 0;
  double topMm = 0;
  double valueLeftMm = 0;
  double valueWidthMm = 0;
};
// The conditions both page headers print: the sale date (YYYY/MM/DD, bold
// label), the driver's name and the kind of shop. `print` must outlive the
// band (the values are read when it prints).
void addConditions(report::Band& band, const DeliveryListPrint& print, LabelledPlace saleDate, LabelledPlace driver,
                   LabelledPlace kind);
// "12" "/" "30": the rows printed so far and the rows of the list.
void addRowCount(report::Band& pageFooter, double leftMm, double widthMm);
// YYYY/MM/DD of a date.
QString slashDate(const QDate& date);

}  // namespace delivery_bands

}  // namespace backoffice::sales
