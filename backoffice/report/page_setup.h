// page_setup.h: the paper a band report is laid out on, in millimetres, and
// the fonts its texts take (sizes in pixels of a 96-dpi screen, as the
// report forms were designed: 13 px is the 10-point base font).
// Invariants: the printable body (paper less margins) is what bands fill;
// a font with pixelSize 0 takes the report's base font size.
#pragma once

#include <QSizeF>
#include <QString>

namespace backoffice::report {

// Design pixels per inch: a font of N px is N/96 inch high on every device.
inline constexpr double kDesignPixelsPerInch = 96.0;
inline constexpr double kMillimetresPerInch = 25.4;

inline double pixelsToMillimetres(double pixels) { return pixels * kMillimetresPerInch / kDesignPixelsPerInch; }

struct FontSpec {
  QString family;
  int pixelSize = 0;
  bool bold = false;
  friend bool operator==(const FontSpec&, const FontSpec&) = default;
};

struct PageMargins {
  double topMm = 0;
  double bottomMm = 0;
  double leftMm = 0;
  double rightMm = 0;
};

struct PageSetup {
  QSizeF paperMm;  // width x height, portrait
  PageMargins margins;
  FontSpec baseFont;
  int copies = 1;

  double bodyWidthMm() const { return paperMm.width() - margins.leftMm - margins.rightMm; }
  double bodyHeightMm() const { return paperMm.height() - margins.topMm - margins.bottomMm; }
};

}  // namespace backoffice::report
