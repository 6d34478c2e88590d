// band_report.h: a whole band report as data: its paper, the list of rows
// it walks (the master rows), the bands printed around them, the groups
// that break the list by a value, and the sub-details printed under each
// master row. BandLayout turns it into pages.
//
// Order of bands on paper:
//   page header, column header                      (top of every page)
//   for each master row:
//     group headers of the groups whose value changed (outermost first)
//     detail
//     for each sub-detail: header, its rows, footer
//     group footers of the groups that end here (innermost first)
//   summary                                          (after the last row)
//   page footer                                      (bottom of every page)
//
// Invariants: rows are made current only through ReportRows::select, in
// ascending order within one walk, so band handlers read "the current row"
// from their own data; a group's value is read with its row current.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QString>

#include "backoffice/report/band.h"
#include "backoffice/report/page_setup.h"

namespace backoffice::report {

// A list of rows a report walks, held by its owner: how many there are, and
// how to make one of them (0-based) the current row.
struct ReportRows {
  std::function<int()> count;
  std::function<void(int rowIndex)> select;
};

struct ReportGroup {
  std::string name;
  std::function<QString()> value;  // the group expression over the current master row
  std::optional<Band> header;
  std::optional<Band> footer;
  bool startsNewPage = false;  // each group after the first begins on a new page
};

struct ReportSubDetail {
  std::string name;
  // The rows under the current master row (asked again for every master row).
  ReportRows rows;
  std::optional<Band> header;
  Band detail;
  std::optional<Band> footer;
  bool printIfEmpty = true;  // header and footer also for a master row without rows
};

struct BandReport {
  std::string name;
  PageSetup page;
  ReportRows rows;
  bool printIfEmpty = true;  // without rows: page header, summary and page footer still print
  std::function<void()> beforePrint;  // once, before the first band is placed

  std::optional<Band> pageHeader;
  std::optional<Band> columnHeader;
  std::vector<ReportGroup> groups;  // outermost first
  std::optional<Band> detail;
  std::vector<ReportSubDetail> subDetails;
  std::optional<Band> summary;
  std::optional<Band> pageFooter;
};

}  // namespace backoffice::report
