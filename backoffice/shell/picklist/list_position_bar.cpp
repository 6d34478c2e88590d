// list_position_bar.cpp: see list_position_bar.h.
#include "backoffice/shell/picklist/list_position_bar.h"

#include "backoffice/data/data_error.h"
#include "backoffice/data/table_cursor.h"
#include "backoffice/shell/picklist/pick_list_model.h"

#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QTableView>
#include <algorithm>
#include <cmath>

namespace backoffice::picklist {

// Keeps the range at 0..kSteps so every position maps to a fraction, sliderPosition() / kSteps.
// Tracking is on, so a drag reports each move through onAction() as well as on release. NoFocus
// leaves the keyboard with the grid.
ListPositionBar::ListPositionBar(QWidget* parent) : QScrollBar(Qt::Vertical, parent) {
  setObjectName(QStringLiteral("ListPositionBar"));
  setRange(0, kSteps);
  setSingleStep(1);
  setTracking(true);
  setFocusPolicy(Qt::NoFocus);
  connect(this, &QAbstractSlider::actionTriggered, this, &ListPositionBar::onAction);
  // The thumb let go: the list stands where it was dragged to; the owner's
  // next showPosition() puts the thumb on the record it landed on.
  connect(this, &QAbstractSlider::sliderReleased, this,
          [this] { emit jumpRequested(static_cast<double>(sliderPosition()) / kSteps); });
}

QWidget* ListPositionBar::besideGrid(QTableView* grid, ListPositionBar** bar, QWidget* parent) {
  auto* container = new QWidget(parent);
  auto* row = new QHBoxLayout(container);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  grid->setParent(container);
  // The grid's own scroll bar is turned off because the model only ever holds one screenful of
  // rows, so the bar beside it takes its place.
  grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Stretch factor 1 gives the grid all spare width; the bar keeps its natural width.
  row->addWidget(grid, 1);
  *bar = new ListPositionBar(container);
  row->addWidget(*bar);
  return container;
}

void ListPositionBar::showPosition(double fraction, int rowsShown, std::uint64_t approximateTotal,
                                   bool moreThanShown) {
  // Blocks this bar's signals while the range, value and tooltip are reset, so an update from the
  // owner reaches no listener and cannot loop back as a request.
  const QSignalBlocker quiet(this);
  setEnabled(moreThanShown);
  if (!moreThanShown) {
    setPageStep(kSteps);
    setValue(0);
    setToolTip(QStringLiteral("全部資料都已顯示"));
    return;
  }
  // The thumb is as long as the screen's share of the records.
  const double share = approximateTotal == 0 ? 1.0 : static_cast<double>(rowsShown) / approximateTotal;
  // A scroll bar's thumb covers pageStep / (range + pageStep) of the track, so pageStep = share *
  // kSteps / (1 - share) makes the thumb cover `share`. For example, 12 rows of 120 records give
  // share 0.1 and pageStep 111, a thumb of about 111 / 1111. The clamp keeps a grabbable thumb of
  // at least 10 steps, and a share near 1 saturates at kSteps.
  setPageStep(std::clamp(static_cast<int>(std::lround(share * kSteps / std::max(1e-9, 1 - share))), 10, kSteps));
  const int value = static_cast<int>(std::lround(std::clamp(fraction, 0.0, 1.0) * kSteps));
  // While the user holds the thumb its place is left alone, so the redraw after each jump does not
  // pull it back under the pointer.
  if (!isSliderDown()) setValue(value);
  setToolTip(QStringLiteral("尚有更多資料（約 %1 筆），目前約在 %2%；可拖曳捲軸或按 PageUp/PageDown")
                 .arg(approximateTotal)
                 .arg(value * 100 / kSteps));
}

// Runs as actionTriggered fires, when sliderPosition() already holds the new place but value()
// does not, so a move or jump reads the position.
void ListPositionBar::onAction(int action) {
  switch (action) {
    case SliderSingleStepAdd: emit stepRequested(1); break;
    case SliderSingleStepSub: emit stepRequested(-1); break;
    case SliderPageStepAdd: emit pageRequested(1); break;
    case SliderPageStepSub: emit pageRequested(-1); break;
    case SliderToMinimum: emit jumpRequested(0.0); break;
    case SliderToMaximum: emit jumpRequested(1.0); break;
    case SliderMove: emit jumpRequested(static_cast<double>(sliderPosition()) / kSteps); break;
    default: break;
  }
}

// A closed or empty cursor shows the disabled, full-length state.
void showListPosition(ListPositionBar* bar, data::TableCursor& cursor, const PickListModel& model) {
  if (bar == nullptr) return;
  try {
    if (!cursor.isOpen() || cursor.isEmpty()) {
      bar->showPosition(0, model.windowRows(), 0, false);
      return;
    }
    bar->showPosition(cursor.position(), model.windowRows(), cursor.recordCount(), model.moreThanShown());
  } catch (const data::DataError&) {
    // Nothing to show now; the list itself reports the table's trouble.
  }
}

}  // namespace backoffice::picklist
