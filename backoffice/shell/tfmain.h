// tfmain.h: TFMAIN, the back office's main window "晴禾台": the menu of
// work windows, the version label, the refusal of a run not started by the
// launcher, and the one-instance rule for work windows.
//
// Work windows are registered by kind ("VND_MAST", "DRV_MAST", ...) with a
// factory; the open action "A_" + kind shows the open window of that kind
// or, when there is none, makes one with the factory. A kind whose window
// is not built yet answers its menu item with a short notice.
//
// Invariants:
//  - At most one window of each kind exists; closing it lets the next open
//    action make a fresh one.
//  - The menu bar shows the own menu of the active work window, and only its.
//  - isRefused() is true exactly when the data module refused the run; the
//    refusal box has then been shown and the program must end.
#pragma once

#include <functional>
#include <map>

#include <QPointer>
#include <QString>

#include "backoffice/shell/tfbase_form4.h"

class QAction;
class QMdiSubWindow;

namespace backoffice::shell {

class TDMAIN;

class TFMAIN : public TFBaseForm4 {
  Q_OBJECT

 public:
  // Makes a new work window (its content widget; the main window puts it
  // in a child frame). The widget's object name becomes the kind's name.
  using WindowFactory = std::function<QWidget*()>;

  // The main window's creation: the refusal check and the version label.
  TFMAIN(TDMAIN& dataModule, prompts::UserPrompts& prompts, QWidget* parent = nullptr);
  ~TFMAIN() override;

  bool isRefused() const { return m_refused; }
  // Fills the window kind `kind` (one of the six kinds of the menu).
  void registerWorkWindow(const QString& kind, WindowFactory factory);
  // The open action of `kind`: brings its window to the front or makes it.
  // Returns the window's child frame, or null when the kind has no factory.
  QMdiSubWindow* openWorkWindow(const QString& kind);
  // The open window of `kind`, or null.
  QMdiSubWindow* workWindow(const QString& kind) const;

 private:
  struct WorkWindowKind {
    WindowFactory factory;
    QPointer<QMdiSubWindow> window;
  };

  void addOpenAction(QMenu* menu, const QString& kind, const QString& caption);
  // Shows the active work window's own menu (a child QMenu named "L1") at
  // the right end of the menu bar, in place of the previous window's.
  void mergeWindowMenu(QMdiSubWindow* active);

  TDMAIN& m_dataModule;
  bool m_refused = false;
  std::map<QString, WorkWindowKind> m_kinds;
  QPointer<QAction> m_mergedMenu;
};

}  // namespace backoffice::shell
