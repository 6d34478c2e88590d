// tfbase_form7.h: TFBaseForm7, the base of every window that edits the
// records of a table. It is the edit framework (EditController) bound to
// widgets: the toolbar (MasterToolbar) with one action per framework action,
// the edit controls gathered by name in tab order, the status list
// (ListBox1) painting the framework's status lines in their colours, and the
// keyboard: Enter, Esc and the arrows go to the framework before the
// focused control sees them.
//
// A descendant builds its controls inside body(), names its edits "DB…",
// "edt…" or "DateTime…", gives each data edit the property "dataField" (the
// field it shows), sets its labels' buddies and colours (red key, maroon
// required, see setLabelColour; a label of a required field that is neither
// is turned maroon), gives a display-only edit an aqua base colour, marks an
// edit that opens a pick list with the property "pickList" (A_LST is then
// offered on it), and then calls createWindow().
//
// Invariants:
//  - Buttons on the toolbar show exactly the visible actions, packed from
//    the left in toolbar order: a hidden action leaves no gap.
//  - Outside the edit states every data edit is read-only (sky blue) and
//    out of the tab order; display-only edits (aqua) are never editable.
//  - Every text typed into a data edit is in its field of the edit buffer
//    before any command runs; after a command the edits show the buffer. A
//    number being typed that is not one yet ("-", ".") stays in its edit
//    without touching the field; leaving the edit, Enter or a command puts
//    the field's value back with a message, and the command does not run.
//  - The window's action keys act whichever of its controls has the focus
//    (the platform's own bindings of a line edit or of the MDI frame never
//    take them); outside the edit states the list has the focus.
#pragma once

#include <QPointer>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "backoffice/shell/framework/edit_controller.h"

class QAction;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QToolButton;

namespace backoffice::forms {

class TFBaseForm7 : public QWidget, public framework::EditController {
  Q_OBJECT

 public:
  static const QColor kSkyBlue;     // the locked look of a data edit (166, 202, 240)
  static const QColor kKeyLabel;    // red
  static const QColor kRequiredLabel;  // maroon
  static const QColor kDisplayOnly;    // aqua

  // `questions` null: the program's installed prompts (message boxes).
  TFBaseForm7(data::Database& database, framework::EditTableSetup setup, prompts::UserPrompts* questions,
              QWidget* parent = nullptr);
  ~TFBaseForm7() override;

  // The framework's actions (QWidget's own action list is widgetActions()).
  using EditController::actions;
  QList<QAction*> widgetActions() const { return QWidget::actions(); }

  // Runs a toolbar action as its button would.
  framework::PerformResult runAction(framework::FrameworkAction action);
  QAction* actionOf(framework::FrameworkAction action) const { return m_actions[index(action)]; }
  // The grid-row actions B_INSERT, B_APPEND, B_DELETE (offered in the edit
  // states; they act on the focused editable grid, see grid_row_editing.h).
  enum class RowAction { Insert, Append, Delete };
  QAction* rowAction(RowAction which) const { return m_rowActions[static_cast<int>(which)]; }
  void runRowAction(RowAction which);
  // The window's own menu "其他(&L)" (object name "L1"): 存檔, 開窗, 查詢,
  // 增修, following their actions; the main window shows it while this
  // window is active.
  QMenu* ownMenu() const { return m_ownMenu; }
  // A command of the descendant window in its own menu, with a key that is
  // the window's whichever of its controls has the focus (like the framework's
  // action keys: a line edit's own binding of the key never takes it).
  QAction* addWindowAction(const QString& text, const char* objectName, const QKeySequence& key,
                           std::function<void()> run);
  QWidget* toolbar() const { return m_toolbar; }
  QListWidget* statusListBox() const { return m_statusBox; }
  const std::vector<QWidget*>& editControls() const { return m_editControls; }
  const std::vector<QWidget*>& keyEdits() const { return m_keyEdits; }
  // The clock of the Enter rule, in milliseconds (tests set their own).
  void setClock(std::function<std::int64_t()> clock) { m_clock = std::move(clock); }

  static void setLabelColour(QLabel* label, const QColor& colour);
  static QColor labelColour(const QLabel* label);

 protected:
  friend class MasterList;  // the list beside the edits shows the buffer after its moves
  // The area between the toolbar and the status list; descendants fill it.
  QWidget* body() const { return m_body; }
  // The toolbar button of each action, set by TFBaseForm0 (null: none).
  void setToolbarButton(framework::FrameworkAction action, QToolButton* button);
  // The buttons' left-to-right design order (default: the actions' order).
  void setToolbarOrder(std::vector<framework::FrameworkAction> order) { m_toolbarOrder = std::move(order); }
  // Gathers the controls, then the framework's creation (browse state).
  void createWindow();
  // A data control made after createWindow() (a grid over rows that exist
  // only once the buffer is open) joins the edit controls.
  void adoptEditControl(QWidget* control);
  // After every command: the edits show the buffer, the status list its lines.
  virtual void afterCommand(framework::FrameworkAction action);
  void showBuffer();
  void arrangeToolbar();
  void paintStatusList();

  // The keystroke rule of a data edit (see typed() in the .cpp), for the
  // window's edits and the cells of its editable grids: `text` is checked
  // against `field` as a whole and set, kept half typed, or refused (the
  // edit goes back to its text and selection before the keystroke). Then
  // afterTyped() runs.
  void typeInto(QLineEdit* edit, data::DataField& field, const QString& text);
  // A number left half typed in `edit` (a grid's cell editor) gets its
  // field's value back with a message; false when one did.
  bool settleEditor(QLineEdit* edit, const data::DataField& field);
  // After a keystroke reached its field: a window whose other controls follow
  // typing (running amounts) shows them again here. Base: nothing.
  virtual void afterTyped(QWidget* edit) { (void)edit; }
  // The edits show the buffer, except `typing` (the edit being typed in);
  // then showDetail().
  void showBufferExcept(const QWidget* typing);
  // A window with controls beyond its data edits (a grid of lines) shows
  // them again here. Base: nothing.
  virtual void showDetail() {}

  void refreshControls(framework::EditState state) override;
  void FocusFirstField() override;
  void focusFieldControl(const data::DataField& field) override;
  void commitTypedValue() override;
  void setBusy(bool busy) override;

  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  static int index(framework::FrameworkAction action) { return static_cast<int>(action); }
  void gatherEditControls();
  void lockEditControls();
  void unlockEditControls();
  void applyKeyEditLocks(framework::EditState state);
  void typed(QLineEdit* edit, const QString& text);
  // A number edit left half typed gets its field's value back with a
  // message; false when one did (the caller's command must not run).
  bool settleTypedText();
  // Notes a data edit's selection before a keystroke reaches it.
  void rememberSelection(QWidget* widget);
  void sizeStatusList();
  // The focus is on one of the window's controls, the window or its MDI frame.
  bool ownsFocus() const;
  // The offered action whose shortcut is this key, or null.
  QAction* actionForKey(const QKeyEvent* event) const;
  // Gives the focus back to the list (browse) or the last data edit used.
  void restoreFocus();
  bool handleKey(QKeyEvent* event);
  bool moveByArrow(bool down);
  void closeFrame();
  static std::string fieldOf(const QWidget* control);

  QWidget* m_toolbar = nullptr;
  QWidget* m_body = nullptr;
  QListWidget* m_statusBox = nullptr;
  std::array<QAction*, framework::kFrameworkActionCount> m_actions{};
  std::vector<QAction*> m_windowActions;  // addWindowAction
  std::array<QToolButton*, framework::kFrameworkActionCount> m_buttons{};
  std::array<QAction*, 3> m_rowActions{};
  QMenu* m_ownMenu = nullptr;
  std::vector<std::pair<framework::FrameworkAction, QAction*>> m_menuItems;
  std::vector<framework::FrameworkAction> m_toolbarOrder;
  std::vector<QWidget*> m_editControls;
  std::vector<QWidget*> m_keyEdits;
  std::function<std::int64_t()> m_clock;
  QPointer<QWidget> m_lastEditFocus;
  bool m_showingBuffer = false;
  bool m_closeAllowed = false;
};

}  // namespace backoffice::forms
