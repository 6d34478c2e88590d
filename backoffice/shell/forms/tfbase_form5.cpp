// tfbase_form5.cpp: see tfbase_form5.h.
#include "backoffice/shell/forms/tfbase_form5.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QPrinterInfo>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>
#include <deque>

#include "backoffice/data/display_picture.h"
#include "backoffice/shell/framework/framework_messages.h"

namespace backoffice::forms {

namespace {

// Display picture for the result count label, applied in updateMode().
const QString kCountPicture = QStringLiteral("##,###,##0;-#,###,##0");
// An edit whose Base colour is exactly this aqua counts as display-only: gatherConditionControls()
// locks it and setLocked() leaves it alone.
const QColor kAqua(0x00, 0xFF, 0xFF);

// A condition control is recognised by its object-name prefix: "edtDATE" or "DBEdit1" qualify,
// "labRCNT" does not.
bool isConditionName(const QString& name) {
  for (const char* prefix : {"edt", "DB", "DateTime", "Check", "Radio", "Button"})
    if (name.startsWith(QLatin1String(prefix))) return true;
  return false;
}

bool isAqua(const QWidget* control) { return control->palette().color(QPalette::Base) == kAqua; }

void paintBase(QWidget* control, const QColor& colour) {
  QPalette palette = control->palette();
  palette.setColor(QPalette::Base, colour);
  control->setPalette(palette);
}

}  // namespace

// The result grid's rows, read from the window.
class TFBaseForm5::ResultModel : public QAbstractTableModel {
 public:
  // The model is a child of the window and reads its m_columns and m_rows directly; it keeps no
  // rows of its own.
  explicit ResultModel(TFBaseForm5& window) : QAbstractTableModel(&window), m_window(window) {}
  int rowCount(const QModelIndex& parent = {}) const override {
    // A flat table: only the invisible root has rows.
    return parent.isValid() ? 0 : m_window.resultRowCount();
  }
  int columnCount(const QModelIndex& parent = {}) const override {
    return parent.isValid() ? 0 : static_cast<int>(m_window.m_columns.size());
  }
  QVariant data(const QModelIndex& index, int role) const override {
    if (!index.isValid()) return {};
    // QStringList::value() gives an empty string for a column past the row's end, so a short row
    // shows blank cells.
    if (role == Qt::DisplayRole) return m_window.m_rows.at(static_cast<std::size_t>(index.row())).value(index.column());
    if (role == Qt::TextAlignmentRole)
      return static_cast<int>(m_window.m_columns[static_cast<std::size_t>(index.column())].rightAligned
                                  ? Qt::AlignRight | Qt::AlignVCenter
                                  : Qt::AlignLeft | Qt::AlignVCenter);
    return {};
  }
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole &&
        section < static_cast<int>(m_window.m_columns.size()))
      return m_window.m_columns[static_cast<std::size_t>(section)].title;
    return {};
  }
  // The change runs between beginResetModel() and endResetModel(), so attached views drop their
  // rows before m_rows or m_columns changes.
  void reset(const std::function<void()>& change = {}) {
    beginResetModel();
    if (change) change();
    endResetModel();
  }

 private:
  TFBaseForm5& m_window;
};

// Builds, top to bottom: a 129 px panel with the condition area on the left and the buttons,
// result count and printer choice on the right; the result grid taking all spare height; and a 30
// px status list.
TFBaseForm5::TFBaseForm5(QWidget* parent) : QWidget(parent) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);

  auto* top = new QWidget(this);
  top->setObjectName(QStringLiteral("Panel1"));
  top->setFixedHeight(129);
  auto* topLayout = new QHBoxLayout(top);
  topLayout->setContentsMargins(4, 4, 4, 4);
  m_conditions = new QWidget(top);
  m_conditions->setObjectName(QStringLiteral("ConditionArea"));
  topLayout->addWidget(m_conditions, 1);
  auto* side = new QVBoxLayout;
  // The buttons never take the focus, so a click leaves the keys where the user was working; the
  // tooltip names each button's shortcut.
  const auto button = [&](const char* name, const QString& text, const QString& keys) {
    auto* b = new QPushButton(text, top);
    b->setObjectName(QString::fromLatin1(name));
    b->setFocusPolicy(Qt::NoFocus);
    b->setToolTip(keys);
    return b;
  };
  m_ok = button("btnOK", QStringLiteral("條件確定"), QStringLiteral("Ctrl+Enter"));
  m_preview = button("btnPRT", QStringLiteral("預視列印"), QStringLiteral("Ctrl+P"));
  m_reset = button("btnREINQ", QStringLiteral("重設條件"), QStringLiteral("Ctrl+R"));
  m_close = button("btnCLOSE", QStringLiteral("放棄脫離"), QStringLiteral("Ctrl+E"));
  m_reset->setStatusTip(QStringLiteral("重新查詢"));
  auto* buttons = new QHBoxLayout;
  for (QPushButton* b : {m_ok, m_preview, m_reset, m_close}) buttons->addWidget(b);
  side->addLayout(buttons);
  auto* countRow = new QHBoxLayout;
  auto* countTitle = new QLabel(QStringLiteral("結果筆數："), top);
  countTitle->setObjectName(QStringLiteral("labResultCount"));
  m_count = new QLabel(QStringLiteral("0"), top);
  m_count->setObjectName(QStringLiteral("labRCNT"));
  countRow->addWidget(countTitle);
  countRow->addWidget(m_count);
  countRow->addStretch(1);
  side->addLayout(countRow);
  // The printer row is kept so addPrinterNote() can append to it later.
  auto* printerRow = m_printerRow = new QHBoxLayout;
  auto* printerTitle = new QLabel(QStringLiteral("目前印表機："), top);
  printerTitle->setObjectName(QStringLiteral("labCURPRINTER"));
  m_printers = new QComboBox(top);
  m_printers->setObjectName(QStringLiteral("ComboBoxPRT"));
  m_printers->setFocusPolicy(Qt::NoFocus);
  printerRow->addWidget(printerTitle);
  printerRow->addWidget(m_printers, 1);
  side->addLayout(printerRow);
  side->addStretch(1);
  topLayout->addLayout(side);
  layout->addWidget(top);

  m_grid = new QTableView(this);
  m_grid->setObjectName(QStringLiteral("DBGrid1"));
  // The result grid is read-only and selects whole rows; its column titles do not respond to
  // clicks.
  m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
  m_grid->setSortingEnabled(false);  // a title click does nothing
  m_grid->horizontalHeader()->setSectionsClickable(false);
  m_grid->verticalHeader()->setDefaultSectionSize(18);
  QFont titleFont = m_grid->horizontalHeader()->font();
  titleFont.setFamilies({QStringLiteral("細明體"), QStringLiteral("WenQuanYi Micro Hei")});
  titleFont.setPixelSize(13);
  m_grid->horizontalHeader()->setFont(titleFont);
  m_model = new ResultModel(*this);
  m_grid->setModel(m_model);
  layout->addWidget(m_grid, 1);

  m_statusBox = new QListWidget(this);
  m_statusBox->setObjectName(QStringLiteral("ListBox1"));
  m_statusBox->setFocusPolicy(Qt::NoFocus);
  m_statusBox->setSelectionMode(QAbstractItemView::NoSelection);
  m_statusBox->setFixedHeight(30);
  layout->addWidget(m_statusBox);
  m_status.setBeep([] { QApplication::beep(); });

  connect(m_ok, &QPushButton::clicked, this, [this] { btnOKClick(); });
  connect(m_preview, &QPushButton::clicked, this, [this] { previewExecute(); });
  connect(m_reset, &QPushButton::clicked, this, [this] { resetConditions(); });
  // Inside an MDI frame the frame is closed, taking the window with it; otherwise the window
  // closes itself.
  connect(m_close, &QPushButton::clicked, this, [this] {
    if (auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget()))
      frame->close();
    else
      close();
  });
  // Each shortcut works only while the focus is in this window or its children, and clicks its
  // button only when that button is enabled, so the keys follow the same mode rules as the mouse.
  const auto shortcut = [this](const char* keys, QPushButton* target) {
    auto* action = new QAction(this);
    action->setShortcuts({QKeySequence(QString::fromLatin1(keys))});
    action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(action, &QAction::triggered, target, [target] {
      if (target->isEnabled()) target->click();
    });
    addAction(action);
  };
  // Both the main Return key and Enter confirm the conditions.
  shortcut("Ctrl+Return", m_ok);
  shortcut("Ctrl+Enter", m_ok);
  shortcut("Ctrl+P", m_preview);
  shortcut("Ctrl+R", m_reset);
  shortcut("Ctrl+E", m_close);

  // The installed printers, the current (default) one chosen; no printer:
  // the list stays empty and the platform's default is used.
  const QString current = QPrinterInfo::defaultPrinterName();
  // findText() gives -1 when the default printer is not listed or there is none, and index -1
  // leaves no item chosen, so currentPrinter() then returns an empty string.
  m_printers->addItems(QPrinterInfo::availablePrinterNames());
  m_printers->setCurrentIndex(m_printers->findText(current));
  resize(980, 560);
}

TFBaseForm5::~TFBaseForm5() = default;

// The note is placed after the printer list in the same row.
void TFBaseForm5::addPrinterNote(const QString& text) {
  auto* note = new QLabel(text, m_printers->parentWidget());
  note->setObjectName(QStringLiteral("labPaper"));
  m_printerRow->addWidget(note);
}

QString TFBaseForm5::currentPrinter() const { return m_printers->currentText(); }

// Call once the descendant has built its conditions: the columns are stored before the reset so
// the view reads the new column count, widths are set by position, then the conditions are
// gathered and the mode set from the current row count.
void TFBaseForm5::finishCreation(const std::vector<ResultColumn>& columns) {
  m_columns = columns;
  m_model->reset();
  for (std::size_t i = 0; i < columns.size(); ++i) m_grid->setColumnWidth(static_cast<int>(i), columns[i].width);
  gatherConditionControls();
  updateMode();
}

// Collects the condition controls breadth first, sorting each container's finds by their
// "tabOrder" property and then the whole list again.
void TFBaseForm5::gatherConditionControls() {
  m_conditionControls.clear();
  // Breadth first from the window; only containers other than radio groups are walked.
  std::deque<QWidget*> queue{this};
  while (!queue.empty()) {
    QWidget* parent = queue.front();
    queue.pop_front();
    std::vector<QWidget*> found;
    for (QObject* child : parent->children()) {
      auto* control = qobject_cast<QWidget*>(child);
      if (control == nullptr) continue;
      // Every push button met on the walk loses the focus, not only those with condition names.
      if (auto* b = qobject_cast<QPushButton*>(control)) b->setFocusPolicy(Qt::NoFocus);
      // A group box with a condition name is collected whole and not walked, so its radio buttons
      // are reached through it.
      if (qobject_cast<QGroupBox*>(control) != nullptr && isConditionName(control->objectName())) {
        found.push_back(control);  // a radio group, as a whole
        continue;
      }
      // Table views and list widgets, such as the result grid and the status list, are neither
      // walked nor collected.
      if (qobject_cast<QTableView*>(control) != nullptr || qobject_cast<QListWidget*>(control) != nullptr) continue;
      // A widget with child widgets is walked as a container, except line and date edits, whose
      // inner widgets belong to the control; a QDateEdit would otherwise be walked instead of
      // collected.
      const bool container = qobject_cast<QLineEdit*>(control) == nullptr &&
                             qobject_cast<QDateEdit*>(control) == nullptr && !control->findChildren<QWidget*>().isEmpty();
      if (container) {
        queue.push_back(control);
        continue;
      }
      if (qobject_cast<QPushButton*>(control) == nullptr && isConditionName(control->objectName()))
        found.push_back(control);
    }
    // A missing "tabOrder" reads as 0, so untagged controls sort first; the stable sort keeps
    // child order among ties.
    std::stable_sort(found.begin(), found.end(), [](QWidget* a, QWidget* b) {
      return a->property("tabOrder").toInt() < b->property("tabOrder").toInt();
    });
    for (QWidget* control : found) {
      if (auto* edit = qobject_cast<QLineEdit*>(control); edit != nullptr && isAqua(edit)) {
        // A display-only field: never typed into, in either mode.
        edit->setReadOnly(true);
        edit->setFocusPolicy(Qt::NoFocus);
      }
      m_conditionControls.push_back(control);
      // The filter goes on the control and all its descendants, so Enter typed in an inner widget,
      // such as a date edit's line edit, reaches eventFilter().
      control->installEventFilter(this);
      for (QWidget* inner : control->findChildren<QWidget*>()) inner->installEventFilter(this);
    }
  }
  // The window's tab order across its containers (each control's "tabOrder").
  std::stable_sort(m_conditionControls.begin(), m_conditionControls.end(), [](QWidget* a, QWidget* b) {
    return a->property("tabOrder").toInt() < b->property("tabOrder").toInt();
  });
}

// Line edits whose names start with DB stay enabled when locked but turn sky blue, read-only and
// unfocusable; every other condition control is simply disabled or enabled.
void TFBaseForm5::setLocked(bool locked) {
  for (QWidget* control : m_conditionControls) {
    auto* edit = qobject_cast<QLineEdit*>(control);
    if (edit == nullptr || !control->objectName().startsWith(QLatin1String("DB"))) {
      control->setEnabled(!locked);
      continue;
    }
    if (isAqua(edit)) continue;  // the mode switch never touches display-only fields
    paintBase(edit, locked ? QColor::fromRgb(kSkyBlue) : QApplication::palette().color(QPalette::Base));
    edit->setReadOnly(locked);
    edit->setFocusPolicy(locked ? Qt::NoFocus : Qt::StrongFocus);
  }
}

// Any result row means reviewing: with 0 rows OK is enabled, preview and reset are not, and the
// conditions are unlocked; with 12 rows all of that flips. The grid takes the focus only if the
// current focus is gone, disabled or unfocusable.
void TFBaseForm5::updateMode() {
  const int rows = resultRowCount();
  const bool reviewing = rows > 0;
  m_preview->setEnabled(reviewing);
  m_reset->setEnabled(reviewing);
  m_ok->setEnabled(!reviewing);
  setLocked(reviewing);
  m_count->setText(data::DisplayPicture(kCountPicture).format(data::Currency::fromInteger(rows)));
  if (reviewing && (focusWidget() == nullptr || !focusWidget()->isEnabled() ||
                    focusWidget()->focusPolicy() == Qt::NoFocus))
    m_grid->setFocus(Qt::OtherFocusReason);
}

// The line goes to the status keeper and the whole list is repainted from it.
void TFBaseForm5::ShowStatus(const QString& text, framework::StatusColour colour) {
  m_status.show(text, colour);
  paintStatusList();
}

// Rebuilt from the keeper's lines each time and scrolled to the bottom, so the newest line is in
// view.
void TFBaseForm5::paintStatusList() {
  m_statusBox->clear();
  for (const framework::StatusLine& line : m_status.lines()) {
    auto* item = new QListWidgetItem(line.text, m_statusBox);
    item->setForeground(QColor::fromRgb(framework::rgbOf(line.colour)));
  }
  m_statusBox->scrollToBottom();
}

// Only std::exception is caught: its text is shown in red and false returned; anything else
// propagates.
bool TFBaseForm5::guarded(const std::function<void()>& command) {
  try {
    command();
    return true;
  } catch (const std::exception& error) {
    ShowStatus(framework::statusTextOfError(error), framework::StatusColour::Red);
    return false;
  }
}

// The enabled check also covers calls that bypass the button, such as Enter on the last condition.
void TFBaseForm5::btnOKClick() {
  if (!m_ok->isEnabled()) return;
  // A silent separator before the query's own lines.
  ShowStatus(QString(), framework::StatusColour::Navy);
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const bool done = guarded([this] { runQuery(); });
  QApplication::restoreOverrideCursor();
  // On failure the result is cleared and the rows emptied, so updateMode() returns the window to
  // entering conditions.
  if (!done) {
    clearResult();
    setResultRows({});
  }
  updateMode();
  if (done && resultRowCount() > 0) m_grid->setFocus(Qt::OtherFocusReason);
}

void TFBaseForm5::previewExecute() {
  if (!m_preview->isEnabled()) return;
  // A preview failure shows only in the status list; updateMode() then rereads the row count.
  guarded([this] { preview(); });
  updateMode();
}

void TFBaseForm5::resetConditions() {
  if (!m_reset->isEnabled()) return;
  // Emptying the rows is what unlocks the conditions in updateMode(); the keys then go to the
  // first condition in tab order.
  clearResult();
  setResultRows({});
  updateMode();
  if (!m_conditionControls.empty()) m_conditionControls.front()->setFocus(Qt::OtherFocusReason);
}

void TFBaseForm5::setResultRows(std::vector<QStringList> rows) {
  m_model->reset([&] { m_rows = std::move(rows); });
}

// Moves to the next condition that is enabled and focusable; a radio group is taken even when it
// is not, and passes the focus to its checked button if it has one. Past the last condition the
// conditions are confirmed; a widget not in the list does nothing.
void TFBaseForm5::moveToNextCondition(QWidget* from) {
  auto it = std::find(m_conditionControls.begin(), m_conditionControls.end(), from);
  if (it == m_conditionControls.end()) return;
  for (++it; it != m_conditionControls.end(); ++it) {
    QWidget* next = *it;
    if (!next->isEnabled() || next->focusPolicy() == Qt::NoFocus) {
      if (qobject_cast<QGroupBox*>(next) == nullptr) continue;
    }
    if (auto* group = qobject_cast<QGroupBox*>(next)) {
      // The checked radio button of the group takes the focus.
      for (QAbstractButton* b : group->findChildren<QAbstractButton*>())
        if (b->isChecked()) {
          b->setFocus(Qt::TabFocusReason);
          return;
        }
    }
    next->setFocus(Qt::TabFocusReason);
    return;
  }
  btnOKClick();  // Enter on the last condition confirms them
}

void TFBaseForm5::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // The keys start in the first condition (the sale date) when the window opens.
  if (!m_shownOnce && !m_conditionControls.empty()) {
    m_shownOnce = true;
    QWidget* first = m_conditionControls.front();
    // Deferred with a zero timer so it runs after the show is processed; m_shownOnce keeps later
    // shows from moving the keys.
    QTimer::singleShot(0, first, [first] { first->setFocus(Qt::OtherFocusReason); });
  }
}

bool TFBaseForm5::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    // Only Return or Enter with no modifier is taken, so Ctrl+Enter reaches the confirm shortcut;
    // the key is consumed when it comes from a condition control or any widget inside one.
    if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && key->modifiers() == Qt::NoModifier) {
      auto* widget = qobject_cast<QWidget*>(watched);
      for (QWidget* control : m_conditionControls)
        if (widget == control || control->isAncestorOf(widget)) {
          moveToNextCondition(control);
          return true;
        }
    }
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace backoffice::forms
