// list_position_bar.h: the vertical scroll bar of a list that shows one
// screenful of a table's index order (the master lists, the pick list, the
// phone look-up). A grid over an index cannot know row numbers, so the bar
// shows the list cursor's estimated place in the order (0 first record, 1
// last; TableCursor::position()) and a drag asks for a jump to a fraction;
// the arrows ask for a row, the trough for a page. It is enabled, with a
// thumb, only while the view holds more records than the screen shows, and
// its tooltip says so. The owner reads the rows again after each request and
// calls showPosition().
// Invariants: showPosition() never emits a request; while the thumb is being
// dragged its place is the user's, not overwritten.
#pragma once

#include <cstdint>

#include <QScrollBar>

class QTableView;

namespace backoffice::data {
class TableCursor;
}

namespace backoffice::picklist {

class PickListModel;

class ListPositionBar : public QScrollBar {
  Q_OBJECT

 public:
  static constexpr int kSteps = 1000;

  explicit ListPositionBar(QWidget* parent = nullptr);

  // A container holding `grid` and a new bar at its right, made a child of
  // `parent`; the caller puts the container where the grid was.
  static QWidget* besideGrid(QTableView* grid, ListPositionBar** bar, QWidget* parent);

  // `fraction` of the order, `rowsShown` rows on screen out of about
  // `approximateTotal` records; `moreThanShown` false when every record of
  // the view is on screen.
  void showPosition(double fraction, int rowsShown, std::uint64_t approximateTotal, bool moreThanShown);

 signals:
  void jumpRequested(double fraction);
  void stepRequested(int rows);
  void pageRequested(int pages);

 private:
  void onAction(int action);
};

// Shows where `cursor` (the one `model` reads its rows from, standing on the
// current row's record) stands. A cursor that cannot say leaves the bar
// as it was (the next move reports the error).
void showListPosition(ListPositionBar* bar, data::TableCursor& cursor, const PickListModel& model);

}  // namespace backoffice::picklist
