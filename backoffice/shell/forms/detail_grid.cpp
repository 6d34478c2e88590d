// detail_grid.cpp: see detail_grid.h.
#include "backoffice/shell/forms/detail_grid.h"

#include <QFont>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QToolButton>

#include "backoffice/data/client_dataset.h"
#include "backoffice/data/data_field.h"

namespace backoffice::forms {

namespace {

// Background of read-only cells, as returned by data() for BackgroundRole.
const QColor kAqua{0, 255, 255};

}  // namespace

// --- model

DetailGridModel::DetailGridModel(DetailGridHost& host, data::ClientDataSet& lines, std::vector<DetailColumn> columns,
                                 QObject* parent)
    : QAbstractTableModel(parent), m_host(host), m_lines(lines), m_columns(std::move(columns)) {}

// Returns null for a column index out of range or for a field the dataset does not have; data()
// then shows an empty cell.
data::DataField* DetailGridModel::fieldAt(int column) const {
  if (column < 0 || column >= columnCount()) return nullptr;
  return m_lines.findField(m_columns[static_cast<std::size_t>(column)].field);
}

// at() throws for a column out of range. Cells are repainted only when the flag really changes and
// there are rows.
void DetailGridModel::setReadOnly(int column, bool readOnly) {
  DetailColumn& c = m_columns.at(static_cast<std::size_t>(column));
  if (c.readOnly == readOnly) return;
  c.readOnly = readOnly;
  if (m_rows > 0) emit dataChanged(index(0, column), index(m_rows - 1, column));
}

// When every column is read-only, column 0 is returned.
int DetailGridModel::firstEditableColumn() const {
  for (int c = 0; c < columnCount(); ++c)
    if (!isReadOnly(c)) return c;
  return 0;
}

// A change in line count resets the model. With the same count, only the cells and the vertical
// header are repainted, so the current-line mark follows the dataset.
void DetailGridModel::refresh() {
  const int rows = m_lines.isActive() ? m_lines.displayRowCount() : 0;
  if (rows != m_rows) {
    beginResetModel();
    m_rows = rows;
    endResetModel();
  } else if (rows > 0) {
    // Every cell at once: an open cell editor is left as the clerk typed it.
    emit dataChanged(index(0, 0), index(rows - 1, columnCount() - 1));
    emit headerDataChanged(Qt::Vertical, 0, rows - 1);
  }
}

// Only a line in insert state counts. Text in fields that are not required does not count as
// typing: a new line stays untouched until some required field holds a non-blank value.
bool DetailGridModel::currentLineUntouched() const {
  if (!m_lines.isActive() || m_lines.state() != data::DataSetState::Insert) return false;
  for (int i = 0; i < m_lines.fieldCount(); ++i) {
    const data::DataField& field = m_lines.field(i);
    if (field.isRequired() && !field.asString().trimmed().isEmpty()) return false;
  }
  return true;
}

void DetailGridModel::moveTo(int row) {
  if (!m_lines.isActive() || row < 0 || row >= m_lines.displayRowCount()) return;
  const int current = m_lines.currentDisplayRow();
  if (row == current) return;
  if (currentLineUntouched()) {
    // A new line nobody typed into is dropped rather than refused.
    m_lines.cancel();
    // Cancelling removes the new line, which sits above the target. With a new line at 2 and a
    // click on row 4, the old row 4 is now row 3.
    if (current >= 0 && current < row) --row;
  }
  // moveToRecNo counts from 1, display rows from 0.
  m_lines.moveToRecNo(row + 1);
}

// While the current new line is untouched, nothing happens, so repeated inserts never stack blank
// lines. A row in range gets the new line before it; any other row appends.
void DetailGridModel::insertRowBefore(int row) {
  if (currentLineUntouched()) return;
  if (row >= 0 && row < m_lines.displayRowCount()) {
    moveTo(row);
    m_lines.insert();
  } else {
    m_lines.append();
  }
}

void DetailGridModel::appendRow() {
  if (currentLineUntouched()) {
    // An untouched new line that is already last is kept rather than followed by another. One
    // elsewhere is cancelled before appending.
    if (m_lines.currentDisplayRow() == m_lines.displayRowCount() - 1) return;
    m_lines.cancel();
  }
  m_lines.append();
}

// A row below 0, or the current row, acts on the current line. A new line is cancelled; a stored
// line is deleted.
void DetailGridModel::deleteRow(int row) {
  if (!m_lines.isActive() || m_lines.isEmpty()) return;
  if (row >= 0 && row != m_lines.currentDisplayRow()) moveTo(row);
  if (m_lines.state() == data::DataSetState::Insert)
    m_lines.cancel();
  else
    m_lines.deleteRecord();
}

int DetailGridModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : m_rows; }

int DetailGridModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(m_columns.size());
}

QVariant DetailGridModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= m_rows) return {};
  const data::DataField* field = fieldAt(index.column());
  if (field == nullptr) return {};
  switch (role) {
    case Qt::DisplayRole: {
      // The field is read while a ReadRow for this row is in scope, so each cell shows its own
      // line rather than the current one.
      data::ClientDataSet::ReadRow read(m_lines, index.row());
      return field->displayText();
    }
    case Qt::EditRole: {
      data::ClientDataSet::ReadRow read(m_lines, index.row());
      return field->editText();
    }
    case Qt::BackgroundRole:
      return isReadOnly(index.column()) ? QVariant(kAqua) : QVariant();
    case Qt::TextAlignmentRole:
      return field->isNumber() ? QVariant(Qt::AlignRight | Qt::AlignVCenter) : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    default:
      return {};
  }
}

QVariant DetailGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole) return {};
  if (orientation == Qt::Horizontal)
    return section >= 0 && section < columnCount() ? m_columns[static_cast<std::size_t>(section)].title : QString();
  // The indicator: the current line, "*" while it is new.
  if (section != m_lines.currentDisplayRow()) return QString();
  // Only the current line's header cell shows a mark.
  return m_lines.state() == data::DataSetState::Insert ? QStringLiteral("*") : QStringLiteral("▶");
}

Qt::ItemFlags DetailGridModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  // A cell is editable only while the host allows grid editing and its column is not read-only.
  if (m_host.gridEditable() && !isReadOnly(index.column())) flags |= Qt::ItemIsEditable;
  return flags;
}

// --- cell editors

class DetailCellDelegate : public QStyledItemDelegate {
 public:
  DetailCellDelegate(DetailGridHost& host, DetailGridView& view) : QStyledItemDelegate(&view), m_host(host), m_view(view) {}

  QLineEdit* editor() const { return m_editor; }
  int editorColumn() const { return m_column; }

  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const override {
    DetailGridModel& model = m_view.detailModel();
    // The line being typed into is the dataset's current line.
    if (!m_host.runGridCommand([&] { model.moveTo(index.row()); })) return nullptr;
    if (model.lines().currentDisplayRow() != index.row()) return nullptr;
    data::DataField* field = model.fieldAt(index.column());
    if (field == nullptr) return nullptr;
    auto* edit = new QLineEdit(parent);
    edit->setProperty("cellEditor", true);
    edit->setFrame(false);
    // The cell being typed in stands out from the cells around it.
    QPalette palette = edit->palette();
    palette.setColor(QPalette::Base, QColor(255, 255, 210));
    edit->setPalette(palette);
    if (field->isNumber()) edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    const int column = index.column();
    if (model.column(column).ellipsis) {
      auto* button = new QToolButton(edit);
      button->setObjectName(QStringLiteral("cellButton"));
      button->setText(QStringLiteral("..."));
      button->setFocusPolicy(Qt::NoFocus);
      button->setCursor(Qt::ArrowCursor);
      // The right margin keeps text clear of the 18-pixel button that updateEditorGeometry places
      // at the editor's right edge.
      edit->setTextMargins(0, 0, 18, 0);
      QObject::connect(button, &QToolButton::clicked, edit, [this, column] { m_host.cellButtonClicked(column); });
      edit->setProperty("hasButton", true);
    }
    // Each keystroke goes straight to the host with the field, which is why setModelData does
    // nothing.
    QObject::connect(edit, &QLineEdit::textEdited, edit, [this, edit, field](const QString& text) {
      m_host.typeIntoCell(edit, *field, text);
    });
    // The open editor and its column are remembered for settle(), the key filter and openEditor().
    // QPointer clears itself if the widget is destroyed elsewhere.
    m_editor = edit;
    m_column = column;
    return edit;
  }

  void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QStyledItemDelegate::updateEditorGeometry(editor, option, index);
    if (auto* button = editor->findChild<QToolButton*>(QStringLiteral("cellButton")))
      button->setGeometry(editor->width() - 18, 0, 18, editor->height());
  }

  void setEditorData(QWidget* editor, const QModelIndex& index) const override {
    // Once, when it opens: afterwards the editor holds what is typed.
    if (editor->property("loaded").toBool()) return;
    auto* edit = static_cast<QLineEdit*>(editor);
    const data::DataField* field = m_view.detailModel().fieldAt(index.column());
    const QString text = field == nullptr ? QString() : field->editText();
    edit->setText(text);
    edit->setProperty("keptText", text);
    edit->setProperty("loaded", true);
  }

  void setModelData(QWidget*, QAbstractItemModel*, const QModelIndex&) const override {
    // Every keystroke reached its field already.
  }

  void destroyEditor(QWidget* editor, const QModelIndex& index) const override {
    if (editor == m_editor) m_editor = nullptr;
    QStyledItemDelegate::destroyEditor(editor, index);
  }

  // Keeps a half-typed number from being left behind.
  bool settle() const {
    // With no open editor, or a column without a field, there is nothing to settle. Otherwise the
    // host decides, and false keeps the editor open.
    if (m_editor == nullptr) return true;
    const data::DataField* field = m_view.detailModel().fieldAt(m_column);
    return field == nullptr || m_host.settleCell(m_editor, *field);
  }

 protected:
  bool eventFilter(QObject* object, QEvent* event) override {
    if (event->type() == QEvent::KeyPress && object == m_editor) {
      auto* key = static_cast<QKeyEvent*>(event);
      // Keys with Ctrl or Alt go to default handling, so shortcuts still work while typing.
      if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) return QStyledItemDelegate::eventFilter(object, event);
      switch (key->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
          m_view.enterPressed();
          return true;
        case Qt::Key_Up:
          m_view.stepLine(-1);
          return true;
        case Qt::Key_Down:
          m_view.stepLine(+1);
          return true;
        case Qt::Key_Left:
        case Qt::Key_Right: {
          // At either end of the text the arrow goes on to the next cell.
          const bool right = key->key() == Qt::Key_Right;
          QLineEdit* edit = m_editor;
          // The arrow leaves the cell only with the cursor at the text's edge and nothing
          // selected. In "123", Right with the cursor at 3 moves on; at 1 it moves within the
          // text.
          if (edit->hasSelectedText() || edit->cursorPosition() != (right ? edit->text().size() : 0)) break;
          m_view.stepColumn(right ? +1 : -1);
          return true;
        }
        default:
          break;
      }
    }
    // Leaving the editor settles its text. The result is not used here: focus has already gone.
    if (event->type() == QEvent::FocusOut && object == m_editor) settle();
    return QStyledItemDelegate::eventFilter(object, event);
  }

 private:
  DetailGridHost& m_host;
  DetailGridView& m_view;
  // Both are mutable because createEditor and destroyEditor are const overrides.
  mutable QPointer<QLineEdit> m_editor;
  mutable int m_column = -1;
};

// --- view

DetailGridView::DetailGridView(DetailGridHost& host, DetailGridModel& model, QWidget* parent)
    : QTableView(parent), m_host(host), m_model(model) {
  setModel(&model);
  setItemDelegate(new DetailCellDelegate(host, *this));
  setSelectionMode(QAbstractItemView::SingleSelection);
  setSelectionBehavior(QAbstractItemView::SelectItems);
  // Qt's own edit triggers are off; clicks and keys only move the current cell.
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setTabKeyNavigation(true);
  verticalHeader()->setDefaultSectionSize(20);
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  // The narrow, fixed header column holds only the current-line mark.
  verticalHeader()->setFixedWidth(16);
  horizontalHeader()->setSectionsClickable(false);  // a title click never re-sorts the lines
  horizontalHeader()->setHighlightSections(false);
  QFont titleFont(QStringLiteral("細明體"));
  titleFont.setPixelSize(13);
  horizontalHeader()->setFont(titleFont);
  for (int c = 0; c < model.columnCount(); ++c) setColumnWidth(c, model.column(c).width);
}

// The cast relies on the constructor having installed a DetailCellDelegate; setting another
// delegate would break it and the methods below.
QLineEdit* DetailGridView::openEditor() const { return static_cast<DetailCellDelegate*>(itemDelegate())->editor(); }

// A refused settle returns false with the editor still open, so Enter and the arrows stay put.
// closeEditor ends in destroyEditor, which clears the delegate's pointer. Focus returns to the
// view so keys keep arriving.
bool DetailGridView::finishEditing() {
  auto* delegate = static_cast<DetailCellDelegate*>(itemDelegate());
  QLineEdit* editor = delegate->editor();
  if (editor == nullptr) return true;
  if (!delegate->settle()) return false;
  const bool hadFocus = editor->hasFocus();
  commitData(editor);
  closeEditor(editor, QAbstractItemDelegate::NoHint);
  if (hadFocus) setFocus(Qt::OtherFocusReason);
  return true;
}

void DetailGridView::followDataSet() {
  // m_following tells currentChanged that the index is moving to follow the dataset, not through a
  // click.
  m_following = true;
  const int row = m_model.lines().isActive() ? m_model.lines().currentDisplayRow() : -1;
  if (row >= 0 && row < m_model.rowCount()) {
    // The column stays the same; with no current cell, the first editable column is used.
    const int column = currentIndex().isValid() ? currentIndex().column() : m_model.firstEditableColumn();
    setCurrentIndex(m_model.index(row, column));
  } else {
    setCurrentIndex(QModelIndex());
  }
  m_following = false;
}

void DetailGridView::goTo(int row, int column) {
  m_following = true;
  if (row >= 0 && row < m_model.rowCount()) setCurrentIndex(m_model.index(row, column));
  m_following = false;
}

void DetailGridView::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
  QTableView::currentChanged(current, previous);
  // Nothing happens for moves the code makes itself, for an invalid index, or for the line the
  // dataset is already on.
  if (m_following || !current.isValid() || current.row() == m_model.lines().currentDisplayRow()) return;
  // Clicking another line posts the one left (or keeps the cursor on it).
  const int column = current.column();
  // After the move, the view goes to whatever line the dataset is on, in the clicked column. If
  // the move was refused, this is the old line.
  m_host.runGridCommand([&] { m_model.moveTo(current.row()); });
  followDataSet();
  const int row = m_model.lines().currentDisplayRow();
  goTo(row, column);
}

void DetailGridView::enterPressed() {
  if (!finishEditing() || !m_host.gridEditable()) return;
  const QModelIndex at = currentIndex();
  const int row = at.isValid() ? at.row() : -1;
  if (row >= 0) {
    // Enter first moves right to the next editable column on the same line; read-only columns are
    // skipped.
    for (int c = at.column() + 1; c < m_model.columnCount(); ++c)
      if (!m_model.isReadOnly(c)) {
        goTo(row, c);
        return;
      }
  }
  // The line is done: on to the next one, a new one after the last.
  const bool last = row + 1 >= m_model.rowCount();
  m_host.runGridCommand([&] {
    if (last)
      m_model.appendRow();
    else
      m_model.moveTo(row + 1);
  });
  followDataSet();
  goTo(m_model.lines().currentDisplayRow(), m_model.firstEditableColumn());
}

void DetailGridView::stepLine(int direction) {
  if (!finishEditing()) return;
  const QModelIndex at = currentIndex();
  const int row = at.isValid() ? at.row() : -1;
  const int column = at.isValid() ? at.column() : m_model.firstEditableColumn();
  if (direction < 0) {
    if (row <= 0) return;
    m_host.runGridCommand([&] { m_model.moveTo(row - 1); });
  } else if (row + 1 < m_model.rowCount()) {
    m_host.runGridCommand([&] { m_model.moveTo(row + 1); });
  } else {
    // Down from the last line appends only while editing is allowed and the current line is not an
    // untouched new one.
    if (!m_host.gridEditable() || m_model.currentLineUntouched()) return;
    m_host.runGridCommand([&] { m_model.appendRow(); });
    followDataSet();
    goTo(m_model.lines().currentDisplayRow(), m_model.firstEditableColumn());
    return;
  }
  followDataSet();
  goTo(m_model.lines().currentDisplayRow(), column);
}

void DetailGridView::stepColumn(int direction) {
  if (!finishEditing()) return;
  const QModelIndex at = currentIndex();
  if (!at.isValid()) return;
  // Unlike Enter, this also stops on read-only columns; at either edge it does nothing.
  const int column = at.column() + direction;
  if (column >= 0 && column < m_model.columnCount()) goTo(at.row(), column);
}

void DetailGridView::keyPressEvent(QKeyEvent* event) {
  if (!(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
    switch (event->key()) {
      case Qt::Key_Return:
      case Qt::Key_Enter:
        enterPressed();
        return;
      case Qt::Key_Up:
        stepLine(-1);
        return;
      case Qt::Key_Down:
        stepLine(+1);
        return;
      default:
        break;
    }
  }
  // Everything else, such as Tab and Ctrl or Alt combinations, gets the table's default handling.
  QTableView::keyPressEvent(event);
}

void DetailGridView::focusInEvent(QFocusEvent* event) {
  QTableView::focusInEvent(event);
  // An order without lines: the clerk coming into the grid starts the first.
  if (m_host.gridEditable() && m_model.rowCount() == 0 && m_model.lines().isActive()) {
    m_host.runGridCommand([&] { m_model.appendRow(); });
    followDataSet();
    goTo(m_model.lines().currentDisplayRow(), m_model.firstEditableColumn());
  } else if (!currentIndex().isValid()) {
    followDataSet();
  }
}

}  // namespace backoffice::forms
