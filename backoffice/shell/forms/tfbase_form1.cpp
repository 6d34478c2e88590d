// tfbase_form1.cpp: the master layout. The list reads its rows itself
// (BrowseModel); choosing a row moves the framework's list cursor, whose
// after-scroll reloads the edit buffer. After a save or delete the rows are
// read again; after any command the row of the list cursor is selected when
// it has been read already.
#include "backoffice/shell/forms/tfbase_form1.h"

#include <QApplication>
#include <QFont>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QSplitter>
#include <QTableView>

#include "backoffice/shell/forms/ime_keeper.h"

namespace backoffice::forms {

using framework::EditState;
using framework::FrameworkAction;

TFBaseForm1::TFBaseForm1(data::Database& database, framework::EditTableSetup setup,
                         framework::EditQuestions* questions, QWidget* parent)
    : TFBaseForm0(database, std::move(setup), questions, parent) {
  auto* layout = new QHBoxLayout(body());
  layout->setContentsMargins(0, 0, 0, 0);
  auto* splitter = new QSplitter(Qt::Horizontal, body());
  splitter->setObjectName(QStringLiteral("Splitter1"));
  splitter->setHandleWidth(5);
  m_grid = new QTableView(splitter);
  m_grid->setObjectName(QStringLiteral("DBGrid1"));
  m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
  m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
  m_grid->verticalHeader()->setDefaultSectionSize(18);
  m_grid->setMinimumWidth(225);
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

  connect(m_grid, &QTableView::doubleClicked, this, [this] {
    if (actions().tag(FrameworkAction::Modify) != 3) runAction(FrameworkAction::Modify);
  });
  // The input method follows the editing panel: remembered on leaving it,
  // brought back on entering it.
  connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
    const bool wasIn = old != nullptr && m_panel->isAncestorOf(old);
    const bool isIn = now != nullptr && m_panel->isAncestorOf(now);
    if (wasIn && !isIn) ImeKeeper::panelLeft();
    if (isIn && !wasIn) ImeKeeper::panelEntered();
  });
}

TFBaseForm1::~TFBaseForm1() = default;

QLineEdit* TFBaseForm1::addLabelledEdit(QFormLayout* form, const char* objectName, const char* field,
                                        const QString& caption, const QColor& labelColour, int width) {
  auto* edit = new QLineEdit;
  edit->setObjectName(QString::fromLatin1(objectName));
  edit->setProperty("dataField", QString::fromLatin1(field));
  edit->setFixedWidth(width);
  auto* label = new QLabel(caption);
  label->setBuddy(edit);
  if (labelColour.isValid()) setLabelColour(label, labelColour);
  form->addRow(label, edit);
  return edit;
}

void TFBaseForm1::setListColumns(std::vector<BrowseColumn> columns) {
  m_model = new BrowseModel(database(), master().tableName(), master().indexTag(), std::move(columns), this);
  m_grid->setModel(m_model);
  connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this](const QModelIndex& current) { rowChosen(current.row()); });
}

void TFBaseForm1::StateChanged(EditState oldState) {
  TFBaseForm0::StateChanged(oldState);
  m_grid->setEnabled(editState() == EditState::Browse);
  m_grid->viewport()->update();
}

void TFBaseForm1::afterCommand(FrameworkAction action) {
  if (m_model != nullptr && (action == FrameworkAction::Save || action == FrameworkAction::Delete ||
                             action == FrameworkAction::Refresh)) {
    m_selecting = true;
    m_model->reload();
    m_selecting = false;
  }
  selectViewRow();
  TFBaseForm0::afterCommand(action);
}

void TFBaseForm1::selectViewRow() {
  if (m_model == nullptr) return;
  m_selecting = true;
  const int row = view().isOpen() && !view().isEmpty() ? m_model->rowOf(view().recordNumber()) : -1;
  if (row >= 0)
    m_grid->setCurrentIndex(m_model->index(row, 0));
  else
    m_grid->clearSelection();
  m_selecting = false;
}

void TFBaseForm1::rowChosen(int row) {
  if (m_selecting || row < 0 || editState() != EditState::Browse) return;
  const std::uint32_t recordNumber = m_model->recordNumberAt(row);
  guarded([&] {
    if (recordNumber != 0 && recordNumber != view().recordNumber()) view().goToRecord(recordNumber);
  });
  showBuffer();
}

}  // namespace backoffice::forms
