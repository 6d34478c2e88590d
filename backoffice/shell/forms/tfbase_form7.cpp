// tfbase_form7.cpp: the edit framework bound to widgets. Every user command
// (toolbar, shortcut, Enter, Esc, close) goes through the framework, then
// afterCommand() shows the buffer and the status lines again.
#include "backoffice/shell/forms/tfbase_form7.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTimer>
#include <QMenu>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "backoffice/data/edit_mask.h"
#include "backoffice/data/number_text.h"
#include "backoffice/shell/forms/grid_row_editing.h"

namespace backoffice::forms {

using framework::EditState;
using framework::FrameworkAction;
using framework::PerformResult;

const QColor TFBaseForm7::kSkyBlue{166, 202, 240};
const QColor TFBaseForm7::kKeyLabel{255, 0, 0};
const QColor TFBaseForm7::kRequiredLabel{128, 0, 0};
const QColor TFBaseForm7::kDisplayOnly{0, 255, 255};

namespace {

bool isEditName(const QString& name) {
  return name.startsWith(QLatin1String("edt")) || name.startsWith(QLatin1String("DB")) ||
         name.startsWith(QLatin1String("DateTime"));
}

// Properties of a data edit: the text it showed before the keystroke being
// checked, and whether that text is a number not finished yet ("-").
constexpr const char* kKeptText = "keptText";
constexpr const char* kUnsettled = "unsettledNumber";
// The selection the edit had when the keystroke being checked came.
constexpr const char* kSelectionStart = "keptSelectionStart";
constexpr const char* kSelectionLength = "keptSelectionLength";

bool insideGrid(const QWidget* widget) {
  for (const QWidget* w = widget; w != nullptr; w = w->parentWidget())
    if (qobject_cast<const QAbstractItemView*>(w) != nullptr) return true;
  return false;
}

}  // namespace

TFBaseForm7::TFBaseForm7(data::Database& database, framework::EditTableSetup setup,
                         prompts::UserPrompts* questions, QWidget* parent)
    : QWidget(parent), EditController(database, std::move(setup), questions ? *questions : prompts::installed()) {
  setWindowTitle(caption());
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  m_toolbar = new QWidget(this);
  m_toolbar->setObjectName(QStringLiteral("MasterToolbar"));
  m_toolbar->setFixedHeight(25);
  m_body = new QWidget(this);
  m_statusBox = new QListWidget(this);
  m_statusBox->setObjectName(QStringLiteral("ListBox1"));
  m_statusBox->setFocusPolicy(Qt::NoFocus);
  m_statusBox->setSelectionMode(QAbstractItemView::NoSelection);
  m_statusBox->setUniformItemSizes(true);
  m_statusBox->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
  sizeStatusList();
  layout->addWidget(m_toolbar);
  layout->addWidget(m_body, 1);
  layout->addWidget(m_statusBox);

  auto* clearStatus = new QAction(QString::fromUtf8(definitionOf(FrameworkAction::ClearStatus).hint), m_statusBox);
  connect(clearStatus, &QAction::triggered, this, [this] { runAction(FrameworkAction::ClearStatus); });
  m_statusBox->addAction(clearStatus);
  m_statusBox->setContextMenuPolicy(Qt::ActionsContextMenu);
  // A click scrolls to the last line and gives the keys back to the window.
  m_statusBox->viewport()->installEventFilter(this);

  for (const framework::ActionDefinition& definition : framework::kActionDefinitions) {
    auto* action = new QAction(QString::fromUtf8(definition.hint), this);
    action->setObjectName(QString::fromLatin1(definition.name));
    action->setToolTip(QString::fromUtf8(definition.hint));
    if (definition.shortcut[0] != '\0') action->setShortcut(QKeySequence(QString::fromLatin1(definition.shortcut)));
    action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    const FrameworkAction which = definition.action;
    connect(action, &QAction::triggered, this, [this, which] { runAction(which); });
    addAction(action);
    m_actions[index(which)] = action;
  }
  // The grid-row actions share Ctrl+I, Ctrl+A and Ctrl+D with inquiry, add
  // and delete; those are offered in browse only and these in the edit
  // states only, so one key never names two offered actions.
  const struct {
    RowAction which;
    const char* name;
    const char* hint;
    const char* keys;
  } rowDefinitions[] = {{RowAction::Insert, "B_INSERT", "插入一列", "Ctrl+I"},
                        {RowAction::Append, "B_APPEND", "新增一列", "Ctrl+A"},
                        {RowAction::Delete, "B_DELETE", "刪除本列", "Ctrl+D"}};
  for (const auto& definition : rowDefinitions) {
    auto* action = new QAction(QString::fromUtf8(definition.hint), this);
    action->setObjectName(QString::fromLatin1(definition.name));
    action->setShortcut(QKeySequence(QString::fromLatin1(definition.keys)));
    action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    action->setEnabled(false);
    const RowAction which = definition.which;
    connect(action, &QAction::triggered, this, [this, which] { runRowAction(which); });
    addAction(action);
    m_rowActions[static_cast<int>(which)] = action;
  }

  m_ownMenu = new QMenu(QStringLiteral("其他(&L)"), this);
  m_ownMenu->setObjectName(QStringLiteral("L1"));
  for (FrameworkAction which :
       {FrameworkAction::Save, FrameworkAction::List, FrameworkAction::ElseInquiry, FrameworkAction::Admin}) {
    QAction* item = m_ownMenu->addAction(QString::fromUtf8(framework::definitionOf(which).hint));
    connect(item, &QAction::triggered, this, [this, which] { runAction(which); });
    m_menuItems.emplace_back(which, item);
  }

  statusList().setBeep([] { QApplication::beep(); });
  m_clock = [] { return QDateTime::currentMSecsSinceEpoch(); };
  for (const framework::ActionDefinition& definition : framework::kActionDefinitions)
    m_toolbarOrder.push_back(definition.action);
}

TFBaseForm7::~TFBaseForm7() {
  qApp->removeEventFilter(this);
  disconnect(qApp, &QApplication::focusChanged, this, nullptr);
}

void TFBaseForm7::setToolbarButton(FrameworkAction action, QToolButton* button) {
  m_buttons[index(action)] = button;
  button->setParent(m_toolbar);
  button->setDefaultAction(m_actions[index(action)]);
  button->setFocusPolicy(Qt::NoFocus);
}

void TFBaseForm7::createWindow() {
  gatherEditControls();
  qApp->installEventFilter(this);
  // A menu closed with Esc, a box or a popup that went away may leave no
  // widget with the focus while this window is still the active one: the
  // keys would go nowhere. They come back to the list or the edit in use.
  connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
    if (now != nullptr || old == nullptr || !(old == this || isAncestorOf(old))) return;
    QTimer::singleShot(0, this, [this] {
      auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget());
      const bool activeHere = frame == nullptr ? isActiveWindow()
                                               : (frame->mdiArea() != nullptr && frame->mdiArea()->activeSubWindow() == frame &&
                                                  frame->isActiveWindow());
      if (QApplication::focusWidget() == nullptr && activeHere) restoreFocus();
    });
  });
  EditController::create();
  // A masked field is typed into its mask ("____/__/__"), literals in place.
  for (QWidget* control : m_editControls)
    if (auto* edit = qobject_cast<QLineEdit*>(control))
      if (const data::DataField* field = masterData().findField(fieldOf(edit)); field != nullptr && !field->def().editMask.isEmpty())
        edit->setInputMask(data::EditMask(field->def().editMask).toQtInputMask());
  showBuffer();
  paintStatusList();
}

// --- gathering

void TFBaseForm7::adoptEditControl(QWidget* control) {
  if (std::find(m_editControls.begin(), m_editControls.end(), control) == m_editControls.end())
    m_editControls.push_back(control);
}

std::string TFBaseForm7::fieldOf(const QWidget* control) {
  return control->property("dataField").toString().toStdString();
}

void TFBaseForm7::gatherEditControls() {
  // Tab order across containers: the focus chain from the window.
  m_editControls.clear();
  for (QWidget* w = nextInFocusChain(); w != this && w != nullptr; w = w->nextInFocusChain()) {
    if (!isAncestorOf(w) || !isEditName(w->objectName())) continue;
    if (std::find(m_editControls.begin(), m_editControls.end(), w) == m_editControls.end())
      m_editControls.push_back(w);
  }
  for (QWidget* control : m_editControls) {
    if (auto* button = qobject_cast<QAbstractButton*>(control)) {
      // Buttons are left out of the tab order; one with a red font is a
      // marked button, locked with the key edits in modify.
      button->setFocusPolicy(Qt::ClickFocus);
      if (button->palette().color(QPalette::ButtonText) == kKeyLabel) m_keyEdits.push_back(button);
      continue;
    }
    auto* edit = qobject_cast<QLineEdit*>(control);
    if (edit == nullptr) continue;
    if (edit->palette().color(QPalette::Base) == kDisplayOnly) {
      edit->setReadOnly(true);
      edit->setFocusPolicy(Qt::NoFocus);
      edit->setProperty("displayOnly", true);
    }
    // A masked edit is read with its blanks in place ("2___/__/__"): its
    // text() drops them, and the typed characters would lose their places.
    connect(edit, &QLineEdit::textEdited, this, [this, edit](const QString& text) {
      typed(edit, edit->inputMask().isEmpty() ? text : edit->displayText());
    });
  }
  // Labels classify the fields of the edits they name.
  for (QLabel* label : findChildren<QLabel*>()) {
    QWidget* buddy = label->buddy();
    if (buddy == nullptr || std::find(m_editControls.begin(), m_editControls.end(), buddy) == m_editControls.end())
      continue;
    const QColor colour = labelColour(label);
    if (colour == kKeyLabel) {
      m_keyEdits.push_back(buddy);
    } else if (colour != kRequiredLabel) {
      const std::string name = fieldOf(buddy);
      for (const data::FieldDef& def : master().persistentFields())
        if (def.name == name && def.required) setLabelColour(label, kRequiredLabel);
    }
  }
  for (QWidget* control : m_editControls)
    if (control->property("pickList").toBool()) actions().registerControl(FrameworkAction::List, control->objectName().toStdString());
}

void TFBaseForm7::setLabelColour(QLabel* label, const QColor& colour) {
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, colour);
  label->setPalette(palette);
}

QColor TFBaseForm7::labelColour(const QLabel* label) { return label->palette().color(QPalette::WindowText); }

// --- state look

void TFBaseForm7::refreshControls(EditState state) {
  arrangeToolbar();
  if (framework::editControlsUnlocked(state))
    unlockEditControls();
  else if (state == EditState::Browse || state == EditState::Init || state == EditState::Delete)
    lockEditControls();
  applyKeyEditLocks(state);
}

void TFBaseForm7::arrangeToolbar() {
  for (const framework::ActionDefinition& definition : framework::kActionDefinitions) {
    const framework::ActionAvailability& availability = actions().availability(definition.action);
    m_actions[index(definition.action)]->setEnabled(availability.enabled);
    m_actions[index(definition.action)]->setVisible(availability.visible);
  }
  for (const auto& [which, item] : m_menuItems) {
    item->setEnabled(actions().availability(which).enabled);
    item->setVisible(actions().availability(which).visible);
  }
  for (QAction* rowAction : m_rowActions) rowAction->setEnabled(framework::isEditState(editState()));
  int left = 4;
  for (FrameworkAction which : m_toolbarOrder) {
    const framework::ActionAvailability& availability = actions().availability(which);
    QToolButton* button = m_buttons[index(which)];
    if (button == nullptr) continue;
    button->setVisible(availability.visible);
    if (!availability.visible) continue;
    button->move(left, 2);
    left += button->width();
  }
}

void TFBaseForm7::lockEditControls() {
  for (QWidget* control : m_editControls) {
    if (auto* grid = qobject_cast<QAbstractItemView*>(control)) {
      // A grid of the buffer's rows shows them outside the edit states, read-only.
      grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
      continue;
    }
    auto* edit = qobject_cast<QLineEdit*>(control);
    if (edit == nullptr) {
      // A button beside an edit (a pick list's "...") works only while editing.
      const QString name = control->objectName();
      control->setEnabled(!(qobject_cast<QAbstractButton*>(control) != nullptr || name.startsWith(QLatin1String("edt")) ||
                            name.startsWith(QLatin1String("DB"))));
      continue;
    }
    if (edit->property("displayOnly").toBool()) continue;
    edit->setEnabled(true);
    edit->setReadOnly(true);
    edit->setFocusPolicy(Qt::NoFocus);
    QPalette palette = edit->palette();
    palette.setColor(QPalette::Base, kSkyBlue);
    edit->setPalette(palette);
  }
}

void TFBaseForm7::unlockEditControls() {
  for (QWidget* control : m_editControls) {
    if (auto* grid = qobject_cast<QAbstractItemView*>(control)) {
      grid->setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked |
                            QAbstractItemView::EditKeyPressed);
      continue;
    }
    auto* edit = qobject_cast<QLineEdit*>(control);
    if (edit == nullptr) {
      // A button with an aqua font keeps the enabled state its window gave it.
      auto* button = qobject_cast<QAbstractButton*>(control);
      if (button == nullptr || button->palette().color(QPalette::ButtonText) != kDisplayOnly) control->setEnabled(true);
      continue;
    }
    if (edit->property("displayOnly").toBool()) continue;
    edit->setEnabled(true);
    edit->setReadOnly(false);
    edit->setFocusPolicy(Qt::StrongFocus);
    QPalette palette = edit->palette();
    palette.setColor(QPalette::Base, QApplication::palette().color(QPalette::Base));
    edit->setPalette(palette);
  }
}

void TFBaseForm7::applyKeyEditLocks(EditState state) {
  const std::optional<bool> enabled = framework::keyEditsEnabled(state);
  if (!enabled) return;
  for (QWidget* edit : m_keyEdits) edit->setEnabled(*enabled);
}

// --- buffer and status list

void TFBaseForm7::showBuffer() { showBufferExcept(nullptr); }

void TFBaseForm7::showBufferExcept(const QWidget* typing) {
  if (!masterData().isActive()) return;
  m_showingBuffer = true;
  const bool editing = framework::isEditState(editState());
  for (QWidget* control : m_editControls) {
    auto* edit = qobject_cast<QLineEdit*>(control);
    if (edit == nullptr || edit == typing) continue;
    const data::DataField* field = masterData().findField(fieldOf(edit));
    if (field == nullptr) continue;
    // A number being typed that is no number yet ("-") stays as typed.
    if (edit->property(kUnsettled).toBool() && edit->hasFocus() && editing) continue;
    edit->setProperty(kUnsettled, false);
    const bool empty = masterData().isEmpty() && masterData().state() == data::DataSetState::Browse;
    // The edit being typed in shows the raw value; the others their display text.
    const bool typing = editing && edit->hasFocus();
    const QString text = empty ? QString() : (typing ? field->editText() : field->displayText());
    // A masked edit holds its literals even when blank ("//"): compared
    // without them, so a blank date is not set again (which would move the
    // cursor past the mask while the clerk is about to type into it).
    const bool same = edit->inputMask().isEmpty()
                          ? edit->text() == text
                          : data::EditMask(field->def().editMask).strip(edit->displayText()) ==
                                data::EditMask(field->def().editMask).strip(text);
    if (!same) edit->setText(text);
    edit->setProperty(kKeptText, text);
  }
  m_showingBuffer = false;
  showDetail();
}

// Every keystroke is checked against the field as a whole text: a text the
// field can take is set; the start of a number ("-", ".") stays in the edit
// without touching the field; anything else is refused with a message and
// the edit goes back to its text before the keystroke.
void TFBaseForm7::typed(QLineEdit* edit, const QString& typedText) {
  if (m_showingBuffer || !framework::isEditState(editState())) return;
  data::DataField* field = masterData().findField(fieldOf(edit));
  if (field == nullptr) return;
  typeInto(edit, *field, typedText);
}

void TFBaseForm7::typeInto(QLineEdit* edit, data::DataField& fieldRef, const QString& typedText) {
  data::DataField* field = &fieldRef;
  QString text = typedText;
  if (field->isNumber() && (text = data::plainNumberText(typedText)) != typedText) {
    // Digits typed full width (input method on) are the same digits.
    const int cursor = edit->cursorPosition();
    m_showingBuffer = true;
    edit->setText(text);
    edit->setCursorPosition(cursor);
    m_showingBuffer = false;
  }
  bool kept = false;
  bool unsettled = false;
  guarded([&] {
    if (field->isNumber() && data::classifyNumberText(text) == data::NumberText::Partial) {
      kept = unsettled = true;
      return;
    }
    if (const std::optional<data::DataError> problem = field->fitError(text)) {
      ShowStatus(field->isNumber() ? framework::numberRefusalText(*field, *problem, codePage()) : messageOf(*problem),
                 framework::StatusColour::Red);
      return;
    }
    data::ClientDataSet& buffer = field->dataSet();
    if (buffer.state() == data::DataSetState::Browse) buffer.edit();
    field->setEditText(text);  // a field's own rule may still refuse it (shown by guarded)
    kept = true;
  });
  if (kept) {
    edit->setProperty(kKeptText, text);
    edit->setProperty(kUnsettled, unsettled);
  } else {
    // Back to the text and selection before the keystroke: the next key
    // replaces what the refused one would have replaced.
    const QString before = edit->property(kKeptText).toString();
    const int size = static_cast<int>(before.size());
    const int cursor = edit->cursorPosition() - static_cast<int>(text.size() - before.size());
    m_showingBuffer = true;
    edit->setText(before);
    const int selectionStart = edit->property(kSelectionStart).toInt();
    const int selectionLength = edit->property(kSelectionLength).toInt();
    if (selectionLength > 0 && selectionStart + selectionLength <= size)
      edit->setSelection(selectionStart, selectionLength);
    else
      edit->setCursorPosition(std::clamp(cursor, 0, size));
    m_showingBuffer = false;
  }
  afterTyped(edit);
  paintStatusList();
}

bool TFBaseForm7::settleEditor(QLineEdit* edit, const data::DataField& field) {
  if (!edit->property(kUnsettled).toBool()) return true;
  edit->setProperty(kUnsettled, false);
  ShowStatus(QStringLiteral("【") + field.displayLabel() + QStringLiteral("】") +
                 text(framework::messages::kNotANumberRestored),
             framework::StatusColour::Red);
  m_showingBuffer = true;
  edit->setText(field.editText());
  m_showingBuffer = false;
  paintStatusList();
  return false;
}

void TFBaseForm7::rememberSelection(QWidget* widget) {
  auto* edit = qobject_cast<QLineEdit*>(widget);
  const bool dataEdit = edit != nullptr && (edit->property("cellEditor").toBool() ||
                                           std::find(m_editControls.begin(), m_editControls.end(), widget) != m_editControls.end());
  if (!dataEdit) return;
  edit->setProperty(kSelectionStart, edit->hasSelectedText() ? edit->selectionStart() : 0);
  edit->setProperty(kSelectionLength, edit->hasSelectedText() ? static_cast<int>(edit->selectedText().size()) : 0);
}

bool TFBaseForm7::settleTypedText() {
  for (QWidget* control : m_editControls) {
    auto* edit = qobject_cast<QLineEdit*>(control);
    if (edit == nullptr || !edit->property(kUnsettled).toBool()) continue;
    edit->setProperty(kUnsettled, false);
    // Outside the edit states the input is gone already (abandoned): nothing to say.
    if (!framework::isEditState(editState())) continue;
    const data::DataField* field = masterData().findField(fieldOf(edit));
    if (field != nullptr)
      ShowStatus(QStringLiteral("【") + field->displayLabel() + QStringLiteral("】") +
                     text(framework::messages::kNotANumberRestored),
                 framework::StatusColour::Red);
    showBuffer();
    paintStatusList();
    return false;
  }
  return true;
}

void TFBaseForm7::commitTypedValue() {
  // Every keystroke already reached its field (typed()); a number left half
  // typed was settled before the command ran (runAction).
}

void TFBaseForm7::sizeStatusList() {
  // Two lines show at once, so the last message and the one before it are
  // read without scrolling.
  const int line = std::max(13, m_statusBox->fontMetrics().height());
  m_statusBox->setProperty("lineHeight", line);
  m_statusBox->setFixedHeight(2 * line + 2 * m_statusBox->frameWidth());
}

void TFBaseForm7::paintStatusList() {
  const auto& lines = statusList().lines();
  const int height = m_statusBox->property("lineHeight").toInt();
  m_statusBox->clear();
  for (const framework::StatusLine& line : lines) {
    auto* item = new QListWidgetItem(line.text, m_statusBox);
    item->setForeground(QColor::fromRgb(framework::rgbOf(line.colour)));
    item->setSizeHint(QSize(0, height));
  }
  m_statusBox->scrollToBottom();
}

void TFBaseForm7::afterCommand(FrameworkAction action) {
  (void)action;
  showBuffer();
  paintStatusList();
}

// --- focus

void TFBaseForm7::FocusFirstField() {
  // Outside the edit states the keys belong to the list (the arrows move it).
  if (!framework::isEditState(editState())) {
    if (QWidget* list = focusProxy()) list->setFocus(Qt::OtherFocusReason);
    return;
  }
  for (QWidget* control : m_editControls) {
    if (control->isEnabled() && control->focusPolicy() != Qt::NoFocus) {
      control->setFocus(Qt::OtherFocusReason);
      return;
    }
  }
}

void TFBaseForm7::focusFieldControl(const data::DataField& field) {
  for (QWidget* control : m_editControls)
    if (fieldOf(control) == field.name()) control->setFocus(Qt::OtherFocusReason);
}

void TFBaseForm7::setBusy(bool busy) {
  if (busy)
    QApplication::setOverrideCursor(Qt::WaitCursor);
  else
    QApplication::restoreOverrideCursor();
}

// --- commands and keys

PerformResult TFBaseForm7::runAction(FrameworkAction action) {
  // A number left half typed is put back first; the command waits for the
  // clerk to see why (Exit abandons the input anyway).
  if (action != FrameworkAction::Exit && !settleTypedText()) return PerformResult::Done;
  const PerformResult result = perform(action);
  afterCommand(action);
  if (result == PerformResult::CloseWindow) closeFrame();
  return result;
}

void TFBaseForm7::runRowAction(RowAction which) {
  if (!framework::isEditState(editState())) return;
  // The first editable grid from the focused control outwards.
  QAbstractItemView* grid = nullptr;
  GridRowEditing* rows = nullptr;
  for (QWidget* w = QApplication::focusWidget(); w != nullptr && w != this; w = w->parentWidget()) {
    auto* view = qobject_cast<QAbstractItemView*>(w);
    if (view == nullptr || view->editTriggers() == QAbstractItemView::NoEditTriggers) continue;
    rows = dynamic_cast<GridRowEditing*>(view->model());
    if (rows != nullptr) {
      grid = view;
      break;
    }
  }
  if (grid == nullptr) return;
  // The cell being typed in is finished first (its editor commits on losing the focus).
  if (QApplication::focusWidget() != grid) grid->setFocus(Qt::OtherFocusReason);
  const int row = grid->currentIndex().isValid() ? grid->currentIndex().row() : -1;
  guarded([&] {
    switch (which) {
      case RowAction::Insert: rows->insertRowBefore(row); break;
      case RowAction::Append: rows->appendRow(); break;
      case RowAction::Delete: rows->deleteRow(row); break;
    }
  });
  showBuffer();
  paintStatusList();
}

void TFBaseForm7::closeFrame() {
  m_closeAllowed = true;
  if (auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget()))
    frame->close();
  else
    close();
  m_closeAllowed = false;
}

bool TFBaseForm7::ownsFocus() const {
  const QWidget* focused = QApplication::focusWidget();
  if (focused == nullptr) return false;
  // The window's own frame counts: a click on its border leaves the focus there.
  return focused == this || isAncestorOf(focused) || focused == parentWidget();
}

QAction* TFBaseForm7::addWindowAction(const QString& text, const char* objectName, const QKeySequence& key,
                                      std::function<void()> run) {
  QAction* action = m_ownMenu->addAction(text);
  action->setObjectName(QString::fromLatin1(objectName));
  action->setShortcut(key);
  // The key is taken in eventFilter (actionForKey); the menu only shows it.
  action->setShortcutContext(Qt::WidgetShortcut);
  connect(action, &QAction::triggered, this, std::move(run));
  m_windowActions.push_back(action);
  return action;
}

QAction* TFBaseForm7::actionForKey(const QKeyEvent* event) const {
  const QKeySequence pressed(event->keyCombination());
  for (QAction* action : m_actions)
    if (action->isEnabled() && action->isVisible() && !action->shortcut().isEmpty() && action->shortcut() == pressed)
      return action;
  for (QAction* action : m_windowActions)
    if (action->isEnabled() && action->shortcut() == pressed) return action;
  // The grid-row actions only while an editable grid has the focus: in an
  // edit their keys keep their ordinary meaning (Ctrl+A selects the text).
  if (insideGrid(QApplication::focusWidget()))
    for (QAction* action : m_rowActions)
      if (action->isEnabled() && action->shortcut() == pressed) return action;
  return nullptr;
}

bool TFBaseForm7::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::ShortcutOverride:
    case QEvent::KeyPress: {
      // The window sees keys before its controls (keyboard preview). Its
      // action keys are its own whichever control has the focus: the line
      // edits' own bindings (Ctrl+E end of line on X11) and the frame's
      // Ctrl+W close never take them.
      auto* widget = qobject_cast<QWidget*>(watched);
      if (widget == nullptr || widget != QApplication::focusWidget() || !ownsFocus()) break;
      if (event->type() == QEvent::KeyPress) rememberSelection(widget);
      auto* key = static_cast<QKeyEvent*>(event);
      if (QAction* action = actionForKey(key)) {
        if (event->type() == QEvent::KeyPress) action->trigger();
        event->accept();
        return true;
      }
      if (event->type() == QEvent::KeyPress && handleKey(key)) return true;
      break;
    }
    case QEvent::InputMethod:
      if (auto* widget = qobject_cast<QWidget*>(watched); widget != nullptr && isAncestorOf(widget))
        rememberSelection(widget);
      break;
    case QEvent::FocusIn:
    case QEvent::FocusOut: {
      auto* widget = qobject_cast<QWidget*>(watched);
      const bool editControl =
          widget != nullptr && std::find(m_editControls.begin(), m_editControls.end(), widget) != m_editControls.end();
      if (editControl && event->type() == QEvent::FocusOut) {
        // Leaving a number half typed puts the field's value back, with the
        // reason; losing the focus to a menu or another program does not.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) settleTypedText();
      }
      if (editControl && event->type() == QEvent::FocusIn) {
        m_lastEditFocus = widget;
        // A masked edit (a date) is typed from its first place, over what it holds.
        auto* line = qobject_cast<QLineEdit*>(widget);
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (line != nullptr && !line->inputMask().isEmpty() && reason != Qt::TabFocusReason &&
            reason != Qt::BacktabFocusReason)
          QTimer::singleShot(0, line, [line] {
            if (!line->hasSelectedText()) line->setCursorPosition(0);
          });
      }
      if (editControl) QMetaObject::invokeMethod(this, [this] { showBuffer(); }, Qt::QueuedConnection);
      if (event->type() == QEvent::FocusIn && widget != nullptr && isAncestorOf(widget) &&
          actions().focusChanged(editState(), widget->objectName().toStdString()))
        arrangeToolbar();
      break;
    }
    case QEvent::MouseButtonRelease:
      if (watched == m_statusBox->viewport()) {
        m_statusBox->clearSelection();
        m_statusBox->scrollToBottom();
        if (!ownsFocus() || QApplication::focusWidget() == parentWidget()) restoreFocus();
      }
      break;
    default:
      break;
  }
  return QWidget::eventFilter(watched, event);
}

void TFBaseForm7::restoreFocus() {
  if (!framework::isEditState(editState())) {
    FocusFirstField();
    return;
  }
  if (m_lastEditFocus != nullptr && m_lastEditFocus->isEnabled() && m_lastEditFocus->focusPolicy() != Qt::NoFocus)
    m_lastEditFocus->setFocus(Qt::OtherFocusReason);
  else
    FocusFirstField();
}

bool TFBaseForm7::handleKey(QKeyEvent* event) {
  QWidget* focused = QApplication::focusWidget();
  switch (event->key()) {
    case Qt::Key_Escape: {
      const framework::CloseOutcome outcome = escape();
      afterCommand(FrameworkAction::Exit);
      if (outcome == framework::CloseOutcome::CloseWindow) closeFrame();
      return true;
    }
    case Qt::Key_Return:
    case Qt::Key_Enter: {
      // A number half typed is put back before Enter moves on or saves.
      if (!settleTypedText()) return true;
      const std::optional<framework::EnterOutcome> outcome = enterPressed(m_clock(), insideGrid(focused));
      if (!outcome || *outcome == framework::EnterOutcome::LeaveToGrid) return false;
      if (*outcome == framework::EnterOutcome::Save)
        afterCommand(FrameworkAction::Save);
      else
        focusNextChild();
      return true;
    }
    case Qt::Key_Up:
    case Qt::Key_Down:
      if (focused == nullptr || insideGrid(focused)) return false;
      return moveByArrow(event->key() == Qt::Key_Down);
    default:
      return false;
  }
}

bool TFBaseForm7::moveByArrow(bool down) {
  QWidget* focused = QApplication::focusWidget();
  QWidget* w = focused;
  do {
    w = down ? w->nextInFocusChain() : w->previousInFocusChain();
  } while (w != focused && !((w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisible()));
  if (w == focused || w->parentWidget() != focused->parentWidget()) return false;
  w->setFocus(down ? Qt::TabFocusReason : Qt::BacktabFocusReason);
  return true;
}

void TFBaseForm7::closeEvent(QCloseEvent* event) {
  if (!m_closeAllowed && closeRequested() == framework::CloseOutcome::Stay) {
    afterCommand(FrameworkAction::Exit);
    event->ignore();
    return;
  }
  qApp->removeEventFilter(this);
  event->accept();
}

}  // namespace backoffice::forms
