// master_list.cpp: see master_list.h. The list reads the rows around the
// framework's list cursor after every command; choosing a row (click, keys,
// wheel) moves the list cursor, whose after-scroll reloads the edit buffer,
// and the list is read again around it.
#include "backoffice/shell/forms/master_list.h"

#include <QFont>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTableView>
#include <QWheelEvent>
#include <algorithm>

#include "backoffice/shell/forms/tfbase_form7.h"
#include "backoffice/shell/picklist/list_position_bar.h"

namespace backoffice::forms {

using framework::EditState;
using framework::FrameworkAction;

MasterList::MasterList(TFBaseForm7& window, QWidget* parent)
    : QObject(parent), m_window(window), m_cursor(window.database(), window.master().tableName(), window.master().indexTag()) {
  m_cursor.setName("cb4ViewRows");
  m_grid = new QTableView;
  m_grid->setObjectName(QStringLiteral("DBGrid1"));
  m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
  m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
  m_grid->verticalHeader()->setDefaultSectionSize(18);
  m_grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  // The list holds one screenful; the cursor keys and the wheel move it.
  m_grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  m_grid->installEventFilter(this);
  m_grid->viewport()->installEventFilter(this);
  QFont titleFont(QStringLiteral("細明體"));
  titleFont.setPixelSize(13);
  m_grid->horizontalHeader()->setFont(titleFont);
  // Panel1: the list with its position bar at the right.
  m_panel = picklist::ListPositionBar::besideGrid(m_grid, &m_bar, parent);
  m_panel->setObjectName(QStringLiteral("Panel1"));
  connect(m_bar, &picklist::ListPositionBar::jumpRequested, this, [this](double fraction) { jump(fraction); });
  connect(m_bar, &picklist::ListPositionBar::stepRequested, this, [this](int rows) { scroll(rows); });
  connect(m_bar, &picklist::ListPositionBar::pageRequested, this,
          [this](int pages) { scroll(pages * std::max(1, m_model->windowRows() - 1)); });
}

MasterList::~MasterList() = default;

void MasterList::setColumns(std::vector<picklist::PickListColumn> columns) {
  m_model = new picklist::PickListModel(m_cursor, std::move(columns), this);
  m_model->setMarkDeleted(true);
  m_grid->setModel(m_model);
  connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this](const QModelIndex& current) { rowChosen(current.row()); });
}

void MasterList::stateChanged(EditState oldState) {
  m_grid->setEnabled(m_window.editState() == EditState::Browse);
  // The first browse state: the list is read for the first time.
  if (oldState == EditState::Init) sync(0);
  m_grid->viewport()->update();
}

void MasterList::afterCommand(FrameworkAction action) { sync(preferredRowAfter(action)); }

int MasterList::preferredRowAfter(FrameworkAction action) {
  if (m_model == nullptr) return 0;
  const int lastRow = m_model->windowRows() - 1;
  switch (action) {
    case FrameworkAction::First:
      return 0;
    case FrameworkAction::Last:
      return lastRow;
    default:
      break;
  }
  // A record already on screen keeps its row; one from below the screen
  // comes in at the bottom, any other at the top.
  const std::uint32_t recordNumber = m_window.view().isOpen() ? m_window.view().recordNumber() : 0;
  for (int row = 0; row < m_model->rowCount(); ++row)
    if (m_model->recordNumberAt(row) == recordNumber) return row;
  return action == FrameworkAction::Next ? lastRow : 0;
}

void MasterList::sync(int preferredRow) {
  if (m_model == nullptr) return;
  data::TableCursor& view = m_window.view();
  m_selecting = true;
  m_window.guarded([&] {
    if (!view.isOpen()) return;
    if (!m_cursor.isOpen()) m_cursor.open();
    if (view.isEmpty())
      m_cursor.first();  // the list is empty too
    else
      m_cursor.goToRecord(view.recordNumber());
    m_model->reload(preferredRow);
  });
  const int row = view.isOpen() && !view.isEmpty() ? m_model->currentRow() : -1;
  if (row >= 0)
    m_grid->selectionModel()->setCurrentIndex(m_model->index(row, 0),
                                              QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  else
    m_grid->clearSelection();
  picklist::showListPosition(m_bar, m_cursor, *m_model);
  m_selecting = false;
}

void MasterList::jump(double fraction) {
  if (m_window.editState() != EditState::Browse || m_model == nullptr) return;
  m_window.guarded([&] {
    if (m_window.view().isEmpty()) return;
    m_window.view().setPosition(fraction);
  });
  // The record jumped to stands where the fraction puts it on the screen.
  sync(static_cast<int>(fraction * (m_model->windowRows() - 1) + 0.5));
  m_window.showBuffer();
}

void MasterList::rowChosen(int row) {
  if (m_selecting || row < 0 || m_window.editState() != EditState::Browse) return;
  const std::uint32_t recordNumber = m_model->recordNumberAt(row);
  m_window.guarded([&] {
    if (recordNumber != 0 && recordNumber != m_window.view().recordNumber()) m_window.view().goToRecord(recordNumber);
  });
  sync(row);
  m_window.showBuffer();
}

void MasterList::scroll(int rows) {
  if (m_window.editState() != EditState::Browse) return;
  m_window.guarded([&] {
    if (m_window.view().isEmpty()) return;
    const int moved = m_window.view().moveBy(rows);
    sync(m_model->currentRow() + moved);
  });
  m_window.showBuffer();
}

bool MasterList::listKey(QKeyEvent* event) {
  if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) return false;  // the actions' shortcuts
  const int page = std::max(1, m_model->windowRows() - 1);
  switch (event->key()) {
    case Qt::Key_Up: m_window.runAction(FrameworkAction::Prior); return true;
    case Qt::Key_Down: m_window.runAction(FrameworkAction::Next); return true;
    case Qt::Key_Home: m_window.runAction(FrameworkAction::First); return true;
    case Qt::Key_End: m_window.runAction(FrameworkAction::Last); return true;
    case Qt::Key_PageUp: scroll(-page); return true;
    case Qt::Key_PageDown: scroll(page); return true;
    default: return false;
  }
}

bool MasterList::eventFilter(QObject* watched, QEvent* event) {
  if (m_model == nullptr) return false;
  if (watched == m_grid && event->type() == QEvent::KeyPress && listKey(static_cast<QKeyEvent*>(event))) return true;
  if (watched == m_grid->viewport() && event->type() == QEvent::MouseButtonDblClick) {
    // The row under the pointer is the one modified, also when the list
    // was read again between the two clicks.
    const int row = m_grid->rowAt(static_cast<QMouseEvent*>(event)->position().toPoint().y());
    if (row >= 0 && m_window.editState() == EditState::Browse) {
      rowChosen(row);
      if (m_window.actions().tag(FrameworkAction::Modify) != 3) m_window.runAction(FrameworkAction::Modify);
    }
    return true;
  }
  if (watched == m_grid->viewport() && event->type() == QEvent::Wheel) {
    const int steps = static_cast<QWheelEvent*>(event)->angleDelta().y() / 40;  // three rows a notch
    if (steps != 0) scroll(-steps);
    return true;
  }
  if (watched == m_grid->viewport() && event->type() == QEvent::Resize) {
    const int rows = std::max(1, m_grid->viewport()->height() / m_grid->verticalHeader()->defaultSectionSize());
    if (rows != m_model->windowRows()) {
      m_model->setWindowRows(rows);
      if (m_window.editState() != EditState::Init) sync(m_model->currentRow());
    }
  }
  return false;
}

}  // namespace backoffice::forms
