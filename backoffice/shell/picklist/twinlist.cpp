// twinlist.cpp: the pick list window binding the grid, the buttons and the
// keys to the incremental search and the row window.
// Invariants: see twinlist.h. Every user command runs through guarded(), the
// one place a data error from the table is caught and shown.
#include "backoffice/shell/picklist/twinlist.h"

#include <algorithm>

#include <QAction>
#include <QCursor>
#include <QDateTime>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMessageBox>
#include <QScreen>

#include "backoffice/data/data_error.h"
#include "backoffice/data/table_cursor.h"
#include "engine/table.h"
#include "backoffice/shell/picklist/list_position_bar.h"
#include "ui_twinlist.h"

namespace backoffice::picklist {

namespace {

// The old window's colours: a yellow window around a money-green grid.
const QColor kWindowColour(255, 255, 0);
const QColor kGridColour(192, 220, 192);
// The window is as wide as its columns plus this margin (indicator and frame).
constexpr int kWidthMargin = 50;
constexpr int kClientHeight = 313;

// WindowShortcut makes the key work wherever focus is inside the dialog, and adding the action to
// `owner` is what makes that shortcut active.
QAction* makeAction(QWidget* owner, const QString& name, const QString& hint, const QKeySequence& keys) {
  auto* action = new QAction(owner);
  action->setObjectName(name);
  action->setToolTip(hint);
  action->setShortcut(keys);
  action->setShortcutContext(Qt::WindowShortcut);
  owner->addAction(action);
  return action;
}

}  // namespace

// The model and the search share the caller's cursor; each keeps a reference, so the cursor must
// outlive all three.
TWINLIST::TWINLIST(data::TableCursor& cursor, std::vector<PickListColumn> columns, QWidget* parent)
    : QDialog(parent),
      m_ui(std::make_unique<Ui::TWINLIST>()),
      m_cursor(cursor),
      m_model(cursor, std::move(columns)),
      m_search(cursor),
      m_clock([] { return QDateTime::currentMSecsSinceEpoch(); }) {
  // setupUi comes first because every later step reaches the designer's widgets through m_ui.
  m_ui->setupUi(this);
  setWindowFlag(Qt::Tool);
  QFont small(QStringLiteral("MS Sans Serif"));
  small.setPixelSize(11);
  setFont(small);
  QPalette windowPalette = palette();
  windowPalette.setColor(QPalette::Window, kWindowColour);
  setPalette(windowPalette);
  setAutoFillBackground(true);
  QPalette gridPalette = m_ui->DBGrid1->palette();
  gridPalette.setColor(QPalette::Base, kGridColour);
  m_ui->DBGrid1->setPalette(gridPalette);
  for (QToolButton* button : {m_ui->btnEXIT, m_ui->btnHED, m_ui->btnTAL, m_ui->SpeedButton1})
    button->setFixedSize(31, 21);

  m_actionFirst = makeAction(this, QStringLiteral("A_HED"), tr("移至第一筆。"), QKeySequence(Qt::CTRL | Qt::Key_H));
  m_actionLast = makeAction(this, QStringLiteral("A_TAIL"), tr("移至最後一筆資料。"), QKeySequence(Qt::CTRL | Qt::Key_T));
  m_actionChoose =
      makeAction(this, QStringLiteral("A_CHO"), tr("選取目前項目，並脫離。"), QKeySequence(Qt::CTRL | Qt::Key_C));
  m_ui->btnHED->setDefaultAction(m_actionFirst);
  m_ui->btnTAL->setDefaultAction(m_actionLast);
  m_ui->SpeedButton1->setDefaultAction(m_actionChoose);
  m_ui->btnHED->setText(tr("首"));
  m_ui->btnTAL->setText(tr("尾"));
  m_ui->SpeedButton1->setText(tr("選"));
  // Each action runs through guarded(), so a table error shows a message and leaves the window
  // open.
  connect(m_actionFirst, &QAction::triggered, this, [this] { guarded([this] { goFirst(); }); });
  connect(m_actionLast, &QAction::triggered, this, [this] { guarded([this] { goLast(); }); });
  connect(m_actionChoose, &QAction::triggered, this, [this] { guarded([this] { choose(); }); });
  // Cancelling touches no data, so it skips guarded().
  connect(m_ui->btnEXIT, &QToolButton::clicked, this, &QDialog::reject);

  QTableView* grid = m_ui->DBGrid1;
  // The list with its position bar at the right, where the grid was.
  QWidget* listPanel = ListPositionBar::besideGrid(grid, &m_bar, this);
  m_ui->layoutMain->addWidget(listPanel);
  // A jump is a move by other means, so the typed search text is dropped. The record lands on a
  // row in proportion to the fraction: 0.5 with 12 rows gives row 6, and 1.0 gives the last row.
  connect(m_bar, &ListPositionBar::jumpRequested, this, [this](double fraction) {
    guarded([&] {
      m_search.reset();
      if (m_cursor.isEmpty()) return;
      m_cursor.setPosition(fraction);
      showCursor(static_cast<int>(fraction * (m_model.windowRows() - 1) + 0.5));
    });
  });
  connect(m_bar, &ListPositionBar::stepRequested, this, [this](int rows) { guarded([&] { step(rows); }); });
  // A page is windowRows() rows; step() clamps the result to the ends of the view.
  connect(m_bar, &ListPositionBar::pageRequested, this,
          [this](int pages) { guarded([&] { step(pages * m_model.windowRows()); }); });
  grid->setModel(&m_model);
  grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  // Key presses are taken on the grid itself, while size changes are watched on its viewport,
  // whose height decides how many rows fit.
  grid->installEventFilter(this);
  grid->viewport()->installEventFilter(this);
  connect(grid, &QTableView::doubleClicked, this, [this] { guarded([this] { choose(); }); });
  // Fires when the user clicks a row. m_selecting screens out the changes showCursor() makes
  // itself, which would otherwise move the cursor a second time.
  connect(grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this](const QModelIndex& current) {
            if (!m_selecting && current.isValid()) guarded([&] { followClickedRow(current.row()); });
          });

  // The record the caller placed the cursor on becomes the top row.
  guarded([this] { showCursor(0); });
  // Sized after the first rows are loaded so the widths fit their text; showEvent() then uses
  // these widths to size the window.
  grid->resizeColumnsToContents();
  grid->setFocus();
}

TWINLIST::~TWINLIST() = default;

bool TWINLIST::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_ui->DBGrid1 && event->type() == QEvent::KeyPress)
    return handleGridKey(static_cast<QKeyEvent*>(event));
  if (watched == m_ui->DBGrid1->viewport() && event->type() == QEvent::Resize) {
    const int rowHeight = std::max(1, m_ui->DBGrid1->verticalHeader()->defaultSectionSize());
    // For example, a 250-pixel viewport with 24-pixel rows holds 10 rows. A new count reloads
    // around the current record at the same row.
    const int rows = std::max(1, m_ui->DBGrid1->viewport()->height() / rowHeight);
    if (rows != m_model.windowRows()) {
      m_model.setWindowRows(rows);
      guarded([this] { showCursor(m_model.currentRow()); });
    }
  }
  // Resize events are only observed and still pass on, so the viewport lays itself out as usual.
  return QDialog::eventFilter(watched, event);
}

bool TWINLIST::handleGridKey(QKeyEvent* event) {
  // Ctrl and Alt keys are passed on so the actions' shortcuts (Ctrl+H, Ctrl+T, Ctrl+C) still fire.
  if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) return false;  // the actions' shortcuts
  switch (event->key()) {
    // Handled keys return true so the grid does not also move its own current index away from the
    // cursor's row.
    case Qt::Key_Return:
    case Qt::Key_Enter:
      guarded([this] { choose(); });
      return true;
    case Qt::Key_Escape:
      reject();
      return true;
    case Qt::Key_Up:
      guarded([this] { step(-1); });
      return true;
    case Qt::Key_Down:
      guarded([this] { step(1); });
      return true;
    case Qt::Key_PageUp:
      guarded([this] { step(-m_model.windowRows()); });
      return true;
    case Qt::Key_PageDown:
      guarded([this] { step(m_model.windowRows()); });
      return true;
    case Qt::Key_Home:
      guarded([this] { goFirst(); });
      return true;
    case Qt::Key_End:
      guarded([this] { goLast(); });
      return true;
    case Qt::Key_Backspace:
      guarded([this] {
        // A backspace with nothing left to erase leaves the cursor in place; the reload then
        // redraws the same window.
        m_search.eraseCharacter(m_clock());
        showCursor(m_model.currentRow());
      });
      return true;
    default:
      break;
  }
  const QString typed = event->text();
  // Keys with no printable text, such as Tab or function keys, go on to the grid.
  if (typed.isEmpty() || !typed.at(0).isPrint()) return false;
  guarded([&] {
    // The outcome is not checked. The reload keeps the current row number, so the found record
    // shows where the previous one was, whenever the view has records around it.
    m_search.typeText(typed, m_clock());
    showCursor(m_model.currentRow());
  });
  return true;
}

void TWINLIST::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  int columnsWidth = 0;
  for (int c = 0; c < m_model.columnCount(); ++c) columnsWidth += m_ui->DBGrid1->columnWidth(c);
  // The layout keeps it at least as wide as the button row.
  resize(kWidthMargin + columnsWidth, kClientHeight);
  // Under the mouse pointer horizontally, centred on the owner vertically.
  int top = y();
  // Without an owner the top stays where the window already is.
  if (QWidget* owner = parentWidget()) top = owner->mapToGlobal(owner->rect().center()).y() - height() / 2;
  move(QCursor::pos().x(), top);
}

void TWINLIST::choose() {
  // Cleared first, so a read error caught by guarded() leaves them empty and the window open.
  m_chosen.clear();
  m_chosenValues.clear();
  if (!m_cursor.isEmpty()) {
    // The table's current record, even at the end of the view (the last record).
    m_chosen = m_cursor.fieldString(m_cursor.table().field(1)->name());
    for (const PickListColumn& column : m_model.columns())
      m_chosenValues.append(m_cursor.fieldString(column.fieldName.toStdString()));
  }
  // accept() runs even on an empty view, so the caller must check the cursor as pickCode() does.
  accept();
}

void TWINLIST::goFirst() {
  m_search.reset();
  m_cursor.first();
  // The first record goes on the top row and the last record goes on the bottom row.
  showCursor(0);
}

void TWINLIST::goLast() {
  m_search.reset();
  m_cursor.last();
  showCursor(m_model.windowRows() - 1);
}

void TWINLIST::step(int rows) {
  m_search.reset();
  // `moved` can be short of `rows` at the ends of the view. From row 3, PageDown with 12 rows
  // moves 12, and reload(15) clamps to row 11. With only 5 records left it moves 5 and asks for
  // row 8.
  const int moved = m_model.moveCursorBy(rows);
  showCursor(m_model.currentRow() + moved);
}

void TWINLIST::showCursor(int preferredRow) {
  m_model.reload(preferredRow);
  // Set while the grid's selection follows the cursor, so the currentRowChanged handler ignores
  // this change.
  m_selecting = true;
  const int row = m_model.currentRow();
  if (row >= 0) {
    const QModelIndex index = m_model.index(row, 0);
    m_ui->DBGrid1->selectionModel()->setCurrentIndex(
        index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  }
  m_selecting = false;
  // Runs after reload() so moreThanShown() and the cursor's position describe the window just
  // read.
  showListPosition(m_bar, m_cursor, m_model);
}

void TWINLIST::followClickedRow(int row) {
  // A click on the current row changes nothing and keeps the search text.
  if (row == m_model.currentRow()) return;
  m_search.reset();
  // On success the window is not read again because the clicked row is already in it; when the
  // record is gone, the reload redraws the view as it now stands.
  if (!m_model.moveCursorToRow(row)) showCursor(m_model.currentRow());
}

// Only DataError is caught; any other exception passes to the caller.
void TWINLIST::guarded(const std::function<void()>& command) {
  try {
    command();
  } catch (const data::DataError& error) {
    QMessageBox::warning(this, windowTitle(), error.text());
  }
}

std::optional<QString> pickCode(data::TableCursor& table, std::string_view codeField, const QString& typed,
                                std::vector<PickListColumn> columns, QWidget* parent,
                                const std::function<int(QDialog&)>& run) {
  table.findNearest({table.codec().encode(typed).value_or(std::string())});
  TWINLIST list(table, std::move(columns), parent);
  // A choice counts only when the dialog was accepted and the cursor stands on a record, neither
  // empty nor past the end.
  const bool chosen = (run ? run(list) : list.exec()) == QDialog::Accepted && !table.isEmpty() && !table.eof();
  // Read from the table's current record, not from the window's chosen().
  const std::optional<QString> code = chosen ? std::optional<QString>(table.fieldString(codeField)) : std::nullopt;
  // Runs whether or not a choice was made, after the code is read.
  if (table.hasRange()) table.cancelRange();
  return code;
}

}  // namespace backoffice::picklist
