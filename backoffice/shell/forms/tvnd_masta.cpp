// tvnd_masta.cpp: the phone look-up dialog. Every user command runs through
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
#include <algorithm>
#include <optional>

#include "backoffice/data/data_error.h"
#include "backoffice/shell/forms/schema_names.h"
#include "backoffice/shell/picklist/list_position_bar.h"

namespace backoffice::forms {

namespace {

using namespace schema::fields;

}  // namespace

TVND_MASTA::TVND_MASTA(data::Database& database, QWidget* parent)
    : QDialog(parent),
      m_cursor(database, stdName(schema::kCustomersTable), stdName(schema::kCustomersTable)),
      m_model(m_cursor, {{qtName(kCompanyPhone), QStringLiteral("公司電話")},
                         {qtName(kCustomerName), QStringLiteral("客戶名稱")},
                         {qtName(kCustomerNumber), QStringLiteral("客戶編號")}}) {
  setObjectName(QStringLiteral("VND_MASTA"));
  setWindowTitle(QStringLiteral("公司電話查客戶"));
  resize(350, 395);
  m_cursor.setName("cb4VND_MAST");

  auto* label = new QLabel(QStringLiteral("公司電話："), this);
  label->setObjectName(QStringLiteral("Label1"));
  m_edit = new QLineEdit(this);
  m_edit->setObjectName(QStringLiteral("Edit1"));
  m_edit->setMaxLength(10);
  label->setBuddy(m_edit);
  auto* ok = new QPushButton(QStringLiteral("確定調入"), this);
  ok->setObjectName(QStringLiteral("Button1"));
  ok->setDefault(true);
  auto* cancel = new QPushButton(QStringLiteral("放棄脫離"), this);
  cancel->setObjectName(QStringLiteral("Button2"));
  m_grid = new QTableView(this);
  m_grid->setObjectName(QStringLiteral("DBGrid1"));
  m_grid->setModel(&m_model);
  m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
  m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
  m_grid->verticalHeader()->setDefaultSectionSize(18);
  m_grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  // The list with its position bar at the right.
  QWidget* listPanel = picklist::ListPositionBar::besideGrid(m_grid, &m_bar, this);
  connect(m_bar, &picklist::ListPositionBar::jumpRequested, this, [this](double fraction) {
    guarded([&] {
      if (m_cursor.isEmpty()) return;
      m_cursor.setPosition(fraction);
      showCursor(static_cast<int>(fraction * (m_model.windowRows() - 1) + 0.5));
    });
  });
  connect(m_bar, &picklist::ListPositionBar::stepRequested, this, [this](int rows) { guarded([&] { step(rows); }); });
  connect(m_bar, &picklist::ListPositionBar::pageRequested, this,
          [this](int pages) { guarded([&] { step(pages * m_model.windowRows()); }); });

  auto* layout = new QGridLayout(this);
  layout->addWidget(label, 0, 0);
  layout->addWidget(m_edit, 0, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  layout->addLayout(buttons, 1, 0, 1, 2);
  layout->addWidget(listPanel, 2, 0, 1, 2);

  connect(ok, &QPushButton::clicked, this, &TVND_MASTA::confirm);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(m_edit, &QLineEdit::textChanged, this, [this](const QString& text) { phoneChanged(text); });
  connect(m_grid, &QTableView::doubleClicked, this, &TVND_MASTA::confirm);
  connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this](const QModelIndex& current) {
            if (m_selecting || !current.isValid() || current.row() == m_model.currentRow()) return;
            guarded([&] {
              if (!m_model.moveCursorToRow(current.row())) showCursor(m_model.currentRow());
            });
          });
  m_grid->installEventFilter(this);
  m_grid->viewport()->installEventFilter(this);

  guarded([this] { m_cursor.open(); });
  // The phone starts empty: company-phone order, first customer.
  phoneChanged(QString());
  m_grid->resizeColumnsToContents();
}

TVND_MASTA::~TVND_MASTA() = default;

void TVND_MASTA::phoneChanged(const QString& text) {
  if (!m_cursor.isOpen()) return;
  guarded([&] {
    if (m_cursor.indexTag() != schema::kCustomersByPhoneTag) m_cursor.setIndexTag(stdName(schema::kCustomersByPhoneTag));
    // A character no phone can hold finds nothing new: the list stays.
    const std::optional<std::string> bytes = m_cursor.codec().encode(text);
    if (!bytes) return;
    m_cursor.findNearest({*bytes});
    showCursor(0);
  });
}

void TVND_MASTA::confirm() {
  if (m_cursor.isOpen() && !m_cursor.isEmpty() && !m_cursor.eof()) accept();
}

bool TVND_MASTA::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_grid && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    const int page = m_model.windowRows();
    switch (key->key()) {
      case Qt::Key_Up: guarded([this] { step(-1); }); return true;
      case Qt::Key_Down: guarded([this] { step(1); }); return true;
      case Qt::Key_PageUp: guarded([&] { step(-page); }); return true;
      case Qt::Key_PageDown: guarded([&] { step(page); }); return true;
      default: break;
    }
  }
  if (watched == m_grid->viewport() && event->type() == QEvent::Resize) {
    const int rows = std::max(1, m_grid->viewport()->height() / std::max(1, m_grid->verticalHeader()->defaultSectionSize()));
    if (rows != m_model.windowRows()) {
      m_model.setWindowRows(rows);
      guarded([this] { showCursor(m_model.currentRow()); });
    }
  }
  return QDialog::eventFilter(watched, event);
}

void TVND_MASTA::step(int rows) {
  const int moved = m_model.moveCursorBy(rows);
  showCursor(m_model.currentRow() + moved);
}

void TVND_MASTA::showCursor(int preferredRow) {
  m_model.reload(preferredRow);
  m_selecting = true;
  const int row = m_model.currentRow();
  // At the end of the table no customer is under the cursor: nothing is selected.
  if (row >= 0 && !m_cursor.eof())
    m_grid->selectionModel()->setCurrentIndex(m_model.index(row, 0),
                                              QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  else
    m_grid->clearSelection();
  m_selecting = false;
  picklist::showListPosition(m_bar, m_cursor, m_model);
}

void TVND_MASTA::guarded(const std::function<void()>& command) {
  try {
    command();
  } catch (const data::DataError& error) {
    QMessageBox::warning(this, windowTitle(), error.text());
  }
}

}  // namespace backoffice::forms
