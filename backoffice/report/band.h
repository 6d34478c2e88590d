// band.h: one band of a band report: its kind, its design height and its
// items, and the handlers that run around each print of it.
// Invariants: beforePrint runs every time the band is about to be placed
// and may change the height for this print only (0 hides the band: nothing
// is drawn and no room is taken); afterPrint runs after every such attempt
// and tells whether the band was placed. The design height is never changed.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "backoffice/report/band_items.h"

namespace backoffice::report {

enum class BandKind {
  PageHeader,       // top of every page
  ColumnHeader,     // under the page header on every page
  GroupHeader,      // when a group's value changes (first row included)
  Detail,           // once per row of the report's list
  SubDetailHeader,  // before a sub-detail's rows, once per master row
  SubDetail,        // once per row of a sub-detail
  SubDetailFooter,  // after a sub-detail's rows
  GroupFooter,      // when a group ends
  Summary,          // once, after the last row
  PageFooter,       // bottom of every page
};

// What a before-print handler sees and may change for this one print.
struct BandPrint {
  double heightMm = 0;  // starts at the band's design height; 0 hides the band
};

struct Band {
  std::string name;
  BandKind kind = BandKind::Detail;
  double heightMm = 0;
  std::vector<BandItem> items;
  std::function<void(BandPrint&)> beforePrint;
  std::function<void(bool printed)> afterPrint;
};

}  // namespace backoffice::report
