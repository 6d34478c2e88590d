// tfbase_form1.cpp: the master layout. The list reads the rows around the
// framework's list cursor after every command; choosing a row (click, keys,
// wheel) moves the list cursor, whose after-scroll reloads the edit buffer,
// and the list is read again around it.
#include "backoffice/shell/forms/tfbase_form1.h"

#include <QApplication>
#include <QFont>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QSplitter>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTableView>
#include <QWheelEvent>
#include <algorithm>

#include "backoffice/shell/forms/ime_keeper.h"
#include "backoffice/shell/picklist/list_position_bar.h"

namespace backoffice::forms {

using framework::EditState;
using framework::FrameworkAction;

TFBaseForm1::TFBaseForm1(data::Database& database, framework::EditTableSetup setup,
                         prompts::UserPrompts* questions, QWidget* parent)
    : TFBaseForm0(database, std::move(setup), questions, parent),
      m_listCursor(database, master().tableName(), master().indexTag()) {
  m_listCursor.setName("cb4ViewRows");
  auto* layout = new QHBoxLayout(body());
  layout->setContentsMargins(0, 0, 0, 0);
  auto* splitter = new QSplitter(Qt::Horizontal, body());
  splitter->setObjectName(QStringLiteral("Splitter1"));
  splitter->setHandleWidth(5);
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
  // Panel1: the list with its position bar at the right.
  QWidget* listPanel = picklist::ListPositionBar::besideGrid(m_grid, &m_bar, splitter);
  listPanel->setObjectName(QStringLiteral("Panel1"));
  listPanel->setMinimumWidth(225);
  splitter->addWidget(listPanel);
  connect(m_bar, &picklist::ListPositionBar::jumpRequested, this, [this](double fraction) { jumpList(fraction); });
  connect(m_bar, &picklist::ListPositionBar::stepRequested, this, [this](int rows) { scrollList(rows); });
  connect(m_bar, &picklist::ListPositionBar::pageRequested, this,
          [this](int pages) { scrollList(pages * std::max(1, m_model->windowRows() - 1)); });
  QFont titleFont(QStringLiteral("細明體"));
  titleFont.setPixelSize(13);
  m_grid->horizontalHeader()->setFont(titleFont);
  m_panel = new QWidget(splitter);
  m_panel->setObjectName(QStringLiteral("Panel2"));
  splitter->setStretchFactor(1, 1);
  layout->addWidget(splitter);
  // A window that becomes active in browse state takes the keys in its list.
  setFocusProxy(m_grid);
  // The designed size of a master window: the list shows a screenful of rows.
  resize(kDesignedSize);

  // The input method follows the editing panel: remembered on leaving it,
  // brought back on entering it.
  connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
    const bool wasIn = old != nullptr && m_panel->isAncestorOf(old);
    const bool isIn = now != nullptr && m_panel->isAncestorOf(now);
    if (wasIn && !isIn) ImeKeeper::panelLeft();
    if (isIn && !wasIn) ImeKeeper::panelEntered();
  });
}

TFBaseForm1::~TFBaseForm1() {
  // The focus leaves the window's controls while the QWidget part destroys
  // them; by then this part is gone and must not hear of it.
  disconnect(qApp, &QApplication::focusChanged, this, nullptr);
}

QLineEdit* TFBaseForm1::addLabelledEdit(QFormLayout* form, const char* objectName, std::string_view field,
                                        const QString& caption, const QColor& labelColour, int width) {
  auto* edit = new QLineEdit;
  edit->setObjectName(QString::fromLatin1(objectName));
  edit->setProperty("dataField", QString::fromLatin1(field.data(), static_cast<qsizetype>(field.size())));
  edit->setFixedWidth(width);
  auto* label = new QLabel(caption);
  label->setBuddy(edit);
  if (labelColour.isValid()) setLabelColour(label, labelColour);
  form->addRow(label, edit);
  return edit;
}

void TFBaseForm1::setListColumns(std::vector<picklist::PickListColumn> columns) {
  m_model = new picklist::PickListModel(m_listCursor, std::move(columns), this);
  m_model->setMarkDeleted(true);
  m_grid->setModel(m_model);
  connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this](const QModelIndex& current) { rowChosen(current.row()); });
}

void TFBaseForm1::StateChanged(EditState oldState) {
  TFBaseForm0::StateChanged(oldState);
  m_grid->setEnabled(editState() == EditState::Browse);
  // Back in browse after a save or an Esc the list takes the keys (the
  // framework's focus step ran while it was still disabled).
  if (editState() == EditState::Browse && oldState != EditState::Init) FocusFirstField();
  // The first browse state: the list is read for the first time.
  if (oldState == EditState::Init) syncList(0);
  m_grid->viewport()->update();
}

void TFBaseForm1::afterCommand(FrameworkAction action) {
  syncList(preferredRowAfter(action));
  TFBaseForm0::afterCommand(action);
}

int TFBaseForm1::preferredRowAfter(FrameworkAction action) {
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
  const std::uint32_t recordNumber = view().isOpen() ? view().recordNumber() : 0;
  for (int row = 0; row < m_model->rowCount(); ++row)
    if (m_model->recordNumberAt(row) == recordNumber) return row;
  return action == FrameworkAction::Next ? lastRow : 0;
}

void TFBaseForm1::syncList(int preferredRow) {
  if (m_model == nullptr) return;
  m_selecting = true;
  guarded([&] {
    if (!view().isOpen()) return;
    if (!m_listCursor.isOpen()) m_listCursor.open();
    if (view().isEmpty())
      m_listCursor.first();  // the list is empty too
    else
      m_listCursor.goToRecord(view().recordNumber());
    m_model->reload(preferredRow);
  });
  const int row = view().isOpen() && !view().isEmpty() ? m_model->currentRow() : -1;
  if (row >= 0)
    m_grid->selectionModel()->setCurrentIndex(m_model->index(row, 0),
                                              QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  else
    m_grid->clearSelection();
  picklist::showListPosition(m_bar, m_listCursor, *m_model);
  m_selecting = false;
}

void TFBaseForm1::jumpList(double fraction) {
  if (editState() != EditState::Browse || m_model == nullptr) return;
  guarded([&] {
    if (view().isEmpty()) return;
    view().setPosition(fraction);
  });
  // The record jumped to stands where the fraction puts it on the screen.
  syncList(static_cast<int>(fraction * (m_model->windowRows() - 1) + 0.5));
  showBuffer();
}

void TFBaseForm1::rowChosen(int row) {
  if (m_selecting || row < 0 || editState() != EditState::Browse) return;
  const std::uint32_t recordNumber = m_model->recordNumberAt(row);
  guarded([&] {
    if (recordNumber != 0 && recordNumber != view().recordNumber()) view().goToRecord(recordNumber);
  });
  syncList(row);
  showBuffer();
}

void TFBaseForm1::scrollList(int rows) {
  if (editState() != EditState::Browse) return;
  guarded([&] {
    if (view().isEmpty()) return;
    const int moved = view().moveBy(rows);
    syncList(m_model->currentRow() + moved);
  });
  showBuffer();
}

bool TFBaseForm1::listKey(QKeyEvent* event) {
  if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) return false;  // the actions' shortcuts
  const int page = std::max(1, m_model->windowRows() - 1);
  switch (event->key()) {
    case Qt::Key_Up: runAction(FrameworkAction::Prior); return true;
    case Qt::Key_Down: runAction(FrameworkAction::Next); return true;
    case Qt::Key_Home: runAction(FrameworkAction::First); return true;
    case Qt::Key_End: runAction(FrameworkAction::Last); return true;
    case Qt::Key_PageUp: scrollList(-page); return true;
    case Qt::Key_PageDown: scrollList(page); return true;
    default: return false;
  }
}

bool TFBaseForm1::eventFilter(QObject* watched, QEvent* event) {
  if (m_model != nullptr) {
    if (watched == m_grid && event->type() == QEvent::KeyPress && listKey(static_cast<QKeyEvent*>(event)))
      return true;
    if (watched == m_grid->viewport() && event->type() == QEvent::MouseButtonDblClick) {
      // The row under the pointer is the one modified, also when the list
      // was read again between the two clicks.
      const int row = m_grid->rowAt(static_cast<QMouseEvent*>(event)->position().toPoint().y());
      if (row >= 0 && editState() == EditState::Browse) {
        rowChosen(row);
        if (actions().tag(FrameworkAction::Modify) != 3) runAction(FrameworkAction::Modify);
      }
      return true;
    }
    if (watched == m_grid->viewport() && event->type() == QEvent::Wheel) {
      const int steps = static_cast<QWheelEvent*>(event)->angleDelta().y() / 40;  // three rows a notch
      if (steps != 0) scrollList(-steps);
      return true;
    }
    if (watched == m_grid->viewport() && event->type() == QEvent::Resize) {
      const int rows = std::max(1, m_grid->viewport()->height() / m_grid->verticalHeader()->defaultSectionSize());
      if (rows != m_model->windowRows()) {
        m_model->setWindowRows(rows);
        if (editState() != EditState::Init) syncList(m_model->currentRow());
      }
    }
  }
  return TFBaseForm0::eventFilter(watched, event);
}

}  // namespace backoffice::forms
