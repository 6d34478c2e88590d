// band_layout.h: BandLayout, the engine that turns a band report into its
// page list: it walks the report's rows, runs the band handlers, places
// each band below the previous one and starts a new page when the next band
// would not fit above the page footer.
// Invariants:
//  - every page begins with the page header and column header and ends with
//    the page footer at the bottom of the printable body;
//  - a band is never split: it goes whole onto the next page, unless it is
//    taller than an empty page, where it is placed anyway (overflowing) so
//    the walk always ends;
//  - a band hidden by its handler (height 0) takes no room and draws nothing;
//  - texts are read when their band is placed: the page number and the row
//    counts they see are those of that moment.
#pragma once

#include "backoffice/report/band_report.h"
#include "backoffice/report/page_list.h"

namespace backoffice::report {

class BandLayout {
 public:
  // Lays `report` out from its first row. Its handlers run as the bands are
  // placed (running totals kept by them start from what beforePrint sets).
  // A report without rows and without printIfEmpty gives no pages.
  static PageList layOut(BandReport& report);

  // Height of one line of text of `pixelSize` px, the height of a placed text.
  static double textLineHeightMm(int pixelSize);

 private:
  explicit BandLayout(BandReport& report);
  void run();
  void walkRows(int rowCount);
  void printSubDetails();
  void startPage();
  void finishPage();
  void breakPage();
  // Runs the band's handlers and places it (on a new page when it does not
  // fit). False when its handler hid it.
  bool place(Band& band);
  void placeAt(const Band& band, double topMm, double heightMm);
  void placeText(const Band& band, const TextItem& item, double bandTopMm);
  void placeRule(const Band& band, const RuleItem& item, double bandTopMm, double bandHeightMm);
  void placeBox(const Band& band, const BoxItem& item, double bandTopMm);
  double bodyBottomMm() const;
  double pageFooterReserveMm() const;
  LaidOutPage& page() { return m_pages.pages.back(); }

  BandReport& m_report;
  PageList m_pages;
  PrintContext m_context;
  double m_yMm = 0;          // where the next band goes
  double m_bodyTopMm = 0;    // under the page and column headers of the current page
  bool m_pageOpen = false;
};

}  // namespace backoffice::report
