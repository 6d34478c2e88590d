// tsal_masta.cpp: see tsal_masta.h.
#include "backoffice/sales/report/tsal_masta.h"

#include <cassert>

#include "backoffice/report/band_layout.h"
#include "backoffice/sales/report/order_sheet_bands.h"

namespace backoffice::sales {

TSAL_MASTA::TSAL_MASTA(data::Database& database) : m_gathering(database) {}

void TSAL_MASTA::LoadOrder(const QString& orderNumber) {
  m_data = m_gathering.load(orderNumber);
  m_loaded = true;
}

report::PageList TSAL_MASTA::layOut() {
  // layOut reads only m_data, so LoadOrder must run first. The assert enforces this only when
  // NDEBUG is not defined; otherwise the empty gathered values are laid out.
  assert(m_loaded && "LoadOrder comes before the sheet is laid out");
  OrderSheetBands bands(m_data);
  report::BandReport sheet = bands.report();
  if (m_beforePrint) {
    // The bands' own beforePrint is moved into the new lambda so both still run: the window's
    // handler first (restoring the cursor), then the bands' reset.
    auto resetWalk = std::move(sheet.beforePrint);
    sheet.beforePrint = [this, resetWalk] {
      if (m_beforePrint) m_beforePrint();
      resetWalk();
    };
  }
  return report::BandLayout::layOut(sheet);
}

}  // namespace backoffice::sales
