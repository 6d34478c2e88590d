// tvnd_masta.cpp: the phone look-up dialog and the parts it shares with the
// other look-ups by company phone. Every user command runs through
// guarded(), which shows a data error in a box and leaves the dialog as it is.
#include "backoffice/shell/forms/tvnd_masta.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTableView>
#include <QWheelEvent>
#include <algorithm>
#include <optional>

#include "backoffice/data/data_error.h"
#include "backoffice/shell/forms/schema_names.h"
#include "backoffice/shell/picklist/list_position_bar.h"

namespace backoffice::forms {

namespace {

using namespace schema::fields;

}  // namespace

// Only data::DataError is caught. It is shown in a warning box titled with the window's title, and
// the command stops where it threw. Any other exception passes to the caller.
void runGuarded(QWidget* window, const std::function<void()>& command) {
  try {
    command();
  } catch (const data::DataError& error) {
    QMessageBox::warning(window, window->windowTitle(), error.text());
  }
}

// ---------------------------------------------------------------- LookupList

LookupList::LookupList(data::TableCursor& cursor, picklist::PickListModel& model, const QString& gridName,
                       QWidget* window)
    : QObject(window), m_cursor(cursor), m_model(model), m_window(window) {
  // The grid is read-only, with whole-row single selection. Its rows have a fixed height of 18,
  // and the resize handling relies on that height.
  m_grid = new QTableView(window);
  m_grid->setObjectName(gridName);
  m_grid->setModel(&m_model);
  m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
  m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
  // Tab leaves the grid for the next control instead of walking its cells.
  m_grid->setTabKeyNavigation(false);
  m_grid->verticalHeader()->setDefaultSectionSize(18);
  m_grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  // besideGrid returns the panel holding the grid and its position bar, and stores the bar in
  // m_bar.
  m_panel = picklist::ListPositionBar::besideGrid(m_grid, &m_bar, window);
  // The fraction places the cursor and chooses the row it is drawn on. For example, with 10 window
  // rows and fraction 0.5, 0.5 × 9 + 0.5 = 5, so row 5. An empty cursor ignores the jump.
  connect(m_bar, &picklist::ListPositionBar::jumpRequested, this, [this](double fraction) {
    guarded([&] {
      if (m_cursor.isEmpty()) return;
      m_cursor.setPosition(fraction);
      showMove(static_cast<int>(fraction * (m_model.windowRows() - 1) + 0.5));
    });
  });
  // A step moves by rows; a page moves by the window's row count times the number of pages.
  connect(m_bar, &picklist::ListPositionBar::stepRequested, this, [this](int rows) { guarded([&] { step(rows); }); });
  connect(m_bar, &picklist::ListPositionBar::pageRequested, this,
          [this](int pages) { guarded([&] { step(pages * m_model.windowRows()); }); });
  // A double-click emits chosen, and the dialog decides what that means.
  connect(m_grid, &QTableView::doubleClicked, this, &LookupList::chosen);
  // Changes made by showCursor itself are ignored through m_selecting, so they do not move the
  // cursor a second time. If the cursor cannot move to the clicked row, the selection goes back to
  // the cursor's row.
  connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this](const QModelIndex& current) {
            if (m_selecting || !current.isValid()) return;
            // A click on the cursor's own row counts only when it stood at the end.
            if (current.row() == m_model.currentRow() && !m_cursor.eof()) return;
            guarded([&] {
              if (!m_model.moveCursorToRow(current.row())) {
                showCursor(m_model.currentRow());
                return;
              }
              picklist::showListPosition(m_bar, m_cursor, m_model);
              emit moved();
            });
          });
  // The viewport gets its own filter because wheel and resize events reach the viewport, not the
  // view.
  m_grid->installEventFilter(this);
  m_grid->viewport()->installEventFilter(this);
}

// Arrow and page keys pressed in the given widget scroll this list, for example while typing in
// the phone edit.
void LookupList::takeKeysOf(QWidget* widget) { widget->installEventFilter(this); }

// Key presses on any watched widget except the viewport are taken when moveKey handles them. Wheel
// events are always consumed. A standard 120 notch gives 120 / 40 = 3, so step(-3), and a delta
// under 40 moves nothing. On resize the visible row count is recomputed, for example 180 / 18 =
// 10, and is never less than 1.
bool LookupList::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress && watched != m_grid->viewport() && moveKey(*static_cast<QKeyEvent*>(event)))
    return true;
  if (watched == m_grid->viewport() && event->type() == QEvent::Wheel) {
    const int steps = static_cast<QWheelEvent*>(event)->angleDelta().y() / 40;  // three rows a notch
    if (steps != 0) guarded([&] { step(-steps); });
    return true;
  }
  if (watched == m_grid->viewport() && event->type() == QEvent::Resize) {
    const int rows = std::max(1, m_grid->viewport()->height() / std::max(1, m_grid->verticalHeader()->defaultSectionSize()));
    if (rows != m_model.windowRows()) {
      m_model.setWindowRows(rows);
      guarded([this] { showCursor(m_model.currentRow()); });
    }
  }
  return QObject::eventFilter(watched, event);
}

// Up and Down move one row; PageUp and PageDown move one window of rows. Any other key is left to
// the widget.
bool LookupList::moveKey(const QKeyEvent& key) {
  const int page = m_model.windowRows();
  switch (key.key()) {
    case Qt::Key_Up: guarded([this] { step(-1); }); return true;
    case Qt::Key_Down: guarded([this] { step(1); }); return true;
    case Qt::Key_PageUp: guarded([&] { step(-page); }); return true;
    case Qt::Key_PageDown: guarded([&] { step(page); }); return true;
    default: return false;
  }
}

// The cursor moves first, then the list is redrawn shifted by the returned offset. moved is
// emitted only when the record or the end state changed. For example, Down on the last record
// keeps the record but reaches the end, so it still emits.
void LookupList::step(int rows) {
  const std::uint32_t record = m_cursor.recordNumber();
  const bool atEnd = m_cursor.eof();
  const int shift = m_model.moveCursorBy(rows);
  showCursor(m_model.currentRow() + shift);
  // A step past the last record moves to no other record but reaches the end.
  if (m_cursor.recordNumber() != record || m_cursor.eof() != atEnd) emit moved();
}

// Always emits moved, unlike step, for moves whose effect the caller already knows.
void LookupList::showMove(int preferredRow) {
  showCursor(preferredRow);
  emit moved();
}

// m_selecting is set around the selection change so the currentRowChanged handler does not treat
// it as a user click. The position bar is updated after the model has been reloaded.
void LookupList::showCursor(int preferredRow) {
  m_model.reload(preferredRow);
  m_selecting = true;
  const int row = m_model.currentRow();
  // At the end of the view no record is under the cursor: nothing is
  // selected, and no row is current, so a click on any row moves there.
  if (row >= 0 && !m_cursor.eof())
    m_grid->selectionModel()->setCurrentIndex(m_model.index(row, 0),
                                              QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  else
    m_grid->selectionModel()->clear();
  m_selecting = false;
  picklist::showListPosition(m_bar, m_cursor, m_model);
}

// ------------------------------------------------------- CustomerPhoneLookup

CustomerPhoneLookup::CustomerPhoneLookup(data::Database& database, std::string_view customerTag, QWidget* parent)
    : QDialog(parent),
      m_cursor(database, stdName(schema::kCustomersTable), stdName(customerTag)),
      m_model(m_cursor, {{qtName(kCompanyPhone), QStringLiteral("公司電話")},
                         {qtName(kCustomerName), QStringLiteral("客戶名稱")},
                         {qtName(kCustomerNumber), QStringLiteral("客戶編號")}}) {
  // Gives the dialog's cursor its name; it is separate from any cursor held by the window that
  // opens the dialog.
  m_cursor.setName("cb4VND_MAST");

  auto* label = new QLabel(QStringLiteral("公司電話："), this);
  label->setObjectName(QStringLiteral("Label1"));
  m_edit = new QLineEdit(this);
  m_edit->setObjectName(QStringLiteral("Edit1"));
  // The phone edit accepts at most 10 characters.
  m_edit->setMaxLength(10);
  label->setBuddy(m_edit);
  auto* ok = new QPushButton(QStringLiteral("確定調入"), this);
  ok->setObjectName(QStringLiteral("Button1"));
  // As the default button, OK is what Enter in the phone edit triggers. The list's key filter
  // passes Enter through.
  ok->setDefault(true);
  auto* cancel = new QPushButton(QStringLiteral("放棄脫離"), this);
  cancel->setObjectName(QStringLiteral("Button2"));
  // The list drives the dialog's own cursor and model, and its arrow and page keys also work from
  // the phone edit.
  m_list = new LookupList(m_cursor, m_model, QStringLiteral("DBGrid1"), this);
  m_list->takeKeysOf(m_edit);

  m_layout = new QGridLayout(this);
  m_layout->addWidget(label, 0, 0);
  m_layout->addWidget(m_edit, 0, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  m_layout->addLayout(buttons, 1, 0, 1, 2);
  m_layout->addWidget(m_list->panel(), 2, 0, 1, 2);

  // confirm() as the dialog at hand defines it.
  connect(ok, &QPushButton::clicked, this, [this] { confirm(); });
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  // Every edit of the phone text seeks again. This includes clearing the text, which seeks the
  // empty key.
  connect(m_edit, &QLineEdit::textChanged, this, [this](const QString& text) { phoneChanged(text); });

  // If opening the cursor fails, the dialog stays with a closed cursor. phoneChanged then returns
  // early, and confirm never accepts.
  guarded([this] {
    m_cursor.open();
    m_list->showCursor(0);
  });
}

CustomerPhoneLookup::~CustomerPhoneLookup() = default;

QTableView* CustomerPhoneLookup::grid() const { return m_list->grid(); }

// True only when the cursor is open, not empty, and not past the last record, meaning a real
// customer is under it.
bool CustomerPhoneLookup::customerUnderCursor() const {
  return m_cursor.isOpen() && !m_cursor.isEmpty() && !m_cursor.eof();
}

// The phone order is switched on only once, at the first seek. The nearest record is then shown at
// the top row (row 0), and moved is emitted.
void CustomerPhoneLookup::phoneChanged(const QString& text) {
  if (!m_cursor.isOpen()) return;
  guarded([&] {
    if (m_cursor.indexTag() != schema::kCustomersByPhoneTag) m_cursor.setIndexTag(stdName(schema::kCustomersByPhoneTag));
    // A character no phone can hold finds nothing new: the list stays.
    const std::optional<std::string> bytes = m_cursor.codec().encode(text);
    if (!bytes) return;
    m_cursor.findNearest({*bytes});
    m_list->showMove(0);
  });
}

// With no customer under the cursor the dialog simply stays open.
void CustomerPhoneLookup::confirm() {
  if (customerUnderCursor()) accept();
}

// ---------------------------------------------------------------- TVND_MASTA

TVND_MASTA::TVND_MASTA(data::Database& database, QWidget* parent)
    : CustomerPhoneLookup(database, schema::kCustomersTable, parent) {
  // A double-click confirms exactly as the OK button does.
  setObjectName(QStringLiteral("VND_MASTA"));
  setWindowTitle(QStringLiteral("公司電話查客戶"));
  resize(350, 395);
  connect(&customerList(), &LookupList::chosen, this, [this] { confirm(); });
  // The phone starts empty: company-phone order, first customer.
  phoneChanged(QString());
  // Columns are sized after the first seek has filled the grid, so they fit the rows actually
  // shown.
  grid()->resizeColumnsToContents();
}

}  // namespace backoffice::forms
