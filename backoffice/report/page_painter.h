// page_painter.h: PagePainter draws one laid-out page with a QPainter on
// any device (preview, printer, PDF writer): millimetres become device dots
// by the device's resolution, design pixels of fonts become points.
// Invariants: the painter's origin is the paper's top-left corner (printers
// are used with full-page painting); a text is kept to its rectangle's
// width, as a label of fixed width is, and never wraps.
#pragma once

#include <QFont>

#include "backoffice/report/page_list.h"

class QPainter;

namespace backoffice::report {

class PagePainter {
 public:
  // The QFont of `wanted` for drawing on `painter`'s device: the family asked
  // for, with fall-backs that hold Chinese characters where it is missing.
  static QFont fontFor(const FontSpec& wanted);

  // Draws `page` (everything the page list holds for it). `painter` must be
  // active on a device whose resolution it reports.
  static void paint(QPainter& painter, const LaidOutPage& page);
};

}  // namespace backoffice::report
