// tfbase_form2.cpp: see tfbase_form2.h.
#include "backoffice/shell/forms/tfbase_form2.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>

#include "backoffice/shell/forms/ime_keeper.h"

namespace backoffice::forms {

using framework::EditState;
using framework::FrameworkAction;

// Builds the list panel, at least 185 px wide, and an editing column as the splitter's second
// pane, which takes all extra width; in that column the fixed 168 px header sits over the grid
// panel, which takes the remaining height.
TFBaseForm2::TFBaseForm2(data::Database& database, framework::EditTableSetup setup, prompts::UserPrompts* questions,
                         QWidget* parent)
    : TFBaseForm0(database, std::move(setup), questions, parent) {
  auto* layout = new QHBoxLayout(body());
  layout->setContentsMargins(0, 0, 0, 0);
  auto* splitter = new QSplitter(Qt::Horizontal, body());
  splitter->setObjectName(QStringLiteral("Splitter1"));
  splitter->setHandleWidth(5);
  m_list = new MasterList(*this, splitter);
  m_list->panel()->setMinimumWidth(185);
  splitter->addWidget(m_list->panel());
  auto* editing = new QWidget(splitter);
  editing->setObjectName(QStringLiteral("Panel2"));
  auto* column = new QVBoxLayout(editing);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  m_header = new QWidget(editing);
  m_header->setObjectName(QStringLiteral("Panel3"));
  m_header->setFixedHeight(168);
  m_gridPanel = new QWidget(editing);
  m_gridPanel->setObjectName(QStringLiteral("GridPanel"));
  // This layout is reached later through layout(), where setDetail() adds the grid.
  new QVBoxLayout(m_gridPanel);
  m_gridPanel->layout()->setContentsMargins(0, 0, 0, 0);
  column->addWidget(m_header);
  column->addWidget(m_gridPanel, 1);
  splitter->addWidget(editing);
  splitter->setStretchFactor(1, 1);
  layout->addWidget(splitter);
  setFocusProxy(m_list->grid());

  // The header panel keeps its input method while the clerk types in the grid.
  connect(qApp, &QApplication::focusChanged, this,
          [this](QWidget* old, QWidget* now) { ImeKeeper::followPanel(m_header, old, now); });
}

// Stops the focus-change lambda before the QWidget part destroys the controls, because the lambda
// reads m_header of this part.
TFBaseForm2::~TFBaseForm2() { disconnect(qApp, &QApplication::focusChanged, this, nullptr); }

void TFBaseForm2::setDetail(data::ClientDataSet& detail, std::vector<DetailColumn> columns) {
  m_detail = &detail;
  m_model = new DetailGridModel(*this, detail, std::move(columns), this);
  m_grid = new DetailGridView(*this, *m_model, m_gridPanel);
  m_grid->setObjectName(QStringLiteral("edtGRID2"));
  m_gridPanel->layout()->addWidget(m_grid);
  // The line menu: the grid-row actions.
  m_grid->setContextMenuPolicy(Qt::ActionsContextMenu);
  // With ActionsContextMenu, a right click on the grid lists these row actions as its menu.
  for (RowAction which : {RowAction::Insert, RowAction::Append, RowAction::Delete}) m_grid->addAction(rowAction(which));
  // The grid sits after the header's edits: Tab and Enter reach it last.
  QWidget* last = nullptr;
  // The last header control in editControls() order is the one whose Tab leads into the grid; with
  // no header control the tab order is left as it is.
  for (QWidget* control : editControls())
    if (m_header->isAncestorOf(control)) last = control;
  if (last != nullptr) {
    // Qt orders only widgets that take the focus; outside the edit states
    // the edits do not (they are locked), so for a moment they do.
    const Qt::FocusPolicy policy = last->focusPolicy();
    last->setFocusPolicy(Qt::StrongFocus);
    setTabOrder(last, m_grid);
    last->setFocusPolicy(policy);
  }
  adoptEditControl(m_grid);

  data::DataSetEvents& events = detail.events();
  // Assigning these handlers replaces whatever the detail's events held before.
  events.afterInsert = [this](data::ClientDataSet& ds) {
    ZeroNumericFields(ds);
    lineInserted();
  };
  events.beforePost = [this](data::ClientDataSet& ds) {
    CheckRequiredFields(ds);
    checkLine();
  };
  m_model->refresh();
  refreshControls(editState());
}

bool TFBaseForm2::gridEditable() const { return framework::isEditState(editState()); }

void TFBaseForm2::typeIntoCell(QLineEdit* editor, data::DataField& field, const QString& text) {
  typeInto(editor, field, text);
}

bool TFBaseForm2::settleCell(QLineEdit* editor, const data::DataField& field) { return settleEditor(editor, field); }

// ok records whether the command threw, and the rethrow leaves the error to guarded(); the buffer
// and the status list are repainted once guarded() returns.
bool TFBaseForm2::runGridCommand(const std::function<void()>& command) {
  bool ok = true;
  guarded([&] {
    try {
      command();
    } catch (...) {
      ok = false;
      throw;
    }
  });
  showBuffer();
  paintStatusList();
  return ok;
}

void TFBaseForm2::cellButtonClicked(int column) { detailButtonClicked(column); }

void TFBaseForm2::StateChanged(EditState oldState) {
  TFBaseForm0::StateChanged(oldState);
  m_list->stateChanged(oldState);
  // An open cell editor is closed on every state change, before the focus may move back to the
  // list.
  if (m_grid != nullptr) m_grid->finishEditing();
  if (editState() == EditState::Browse && oldState != EditState::Init) FocusFirstField();
}

void TFBaseForm2::afterCommand(FrameworkAction action) {
  m_list->afterCommand(action);
  TFBaseForm0::afterCommand(action);
}

// Every bound control is refreshed except the one being typed into, so its text stays as the user
// left it.
void TFBaseForm2::afterTyped(QWidget* edit) { showBufferExcept(edit); }

void TFBaseForm2::showDetail() {
  // Nothing is shown before setDetail(), and m_showingDetail turns away a call made while one is
  // already running.
  if (m_model == nullptr || m_showingDetail) return;
  m_showingDetail = true;
  updateDetailColumns();
  m_model->refresh();
  // While a cell editor is open the current cell stays put; otherwise the grid follows the
  // dataset's current line and, once after lineInserted(), moves to that line's first editable
  // column. A negative row means no current line.
  if (m_grid->openEditor() == nullptr) {
    m_grid->followDataSet();
    const int row = m_detail->currentDisplayRow();
    if (m_toFirstEditable && row >= 0) m_grid->setCurrentIndex(m_model->index(row, m_model->firstEditableColumn()));
    m_toFirstEditable = false;
  }
  m_grid->viewport()->update();
  m_showingDetail = false;
}

// A field of the detail dataset is focused in the grid: each column bound to that field name moves
// the current cell, so with two such columns the later one wins. Other fields go to the base.
void TFBaseForm2::focusFieldControl(const data::DataField& field) {
  if (m_detail != nullptr && &field.dataSet() == m_detail) {
    // A line's field: the grid, on that field's column of the current line.
    for (int c = 0; c < m_model->columnCount(); ++c)
      if (m_model->column(c).field == field.name()) {
        m_grid->setFocus(Qt::OtherFocusReason);
        m_grid->followDataSet();
        const int row = m_detail->currentDisplayRow();
        if (row >= 0) m_grid->setCurrentIndex(m_model->index(row, c));
      }
    return;
  }
  TFBaseForm0::focusFieldControl(field);
}

}  // namespace backoffice::forms
