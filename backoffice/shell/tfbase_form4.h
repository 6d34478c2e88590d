// tfbase_form4.h: TFBaseForm4, the base of the back office's MDI main
// window: the child-window area, the version labels, the "&File" menu with
// the exit action, the "視窗" menu with cascade and the list of open
// windows, and the exit confirmation. It owns the window's date holder.
//
// Invariants:
//  - The menu bar starts with "&File" and ends with "視窗"; descendants put
//    their own menus between them (addMenuBeforeWindows()).
//  - After the "視窗" menu has opened it holds the cascade item, then, while
//    child windows exist, exactly one separator (data kWindowListTag) and one
//    item per child window in creation order; it is rebuilt on every opening.
//  - The main window closes only when every child window has closed.
//  - A work window opens inside the visible child-window area (made smaller
//    when the area is smaller than the window); on a screen at most
//    kSmallScreenWidth pixels wide every work window is maximised as it
//    becomes active.
#pragma once

#include <QMainWindow>
#include <QString>

#include "backoffice/shell/tcdate.h"
#include "prompts/user_prompts.h"

class QAction;
class QLabel;
class QMdiArea;
class QMenu;
class QMdiSubWindow;

namespace backoffice::shell {


class TFBaseForm4 : public QMainWindow {
  Q_OBJECT

 public:
  // The tag of the separator that opens the window list.
  static constexpr int kWindowListTag = 7;
  static constexpr int kSmallScreenWidth = 800;

  explicit TFBaseForm4(prompts::UserPrompts& prompts, QWidget* parent = nullptr);
  ~TFBaseForm4() override;

  QMdiArea* mdiArea() const { return m_mdiArea; }
  QMenu* windowsMenu() const { return m_windowsMenu; }
  TCdate& dateHolder() { return m_date; }

  // 950 or 936: which wording the exit question takes, and whether it is
  // asked with no child window open. Starts from the process locale.
  int codePage() const { return m_codePage; }
  void setCodePage(int codePage) { m_codePage = codePage; }

  // Rebuilds the window list under "視窗" (runs each time the menu opens).
  void rebuildWindowList();

 protected:
  // A top menu placed just before "視窗".
  QMenu* addMenuBeforeWindows(const QString& title, const QString& objectName);
  // The action that opens the window kind `windowName` ("A_" + name), or null.
  virtual QAction* openActionFor(const QString& windowName) const;
  void setVersionText(const QString& text);
  // The window's caption: its title, and the name the exit question quotes
  // (the title itself grows the active child's name while that one is
  // maximised).
  void setCaption(const QString& caption);
  const QString& caption() const { return m_caption; }
  // Moves (and if need be shrinks) a new work window into the visible area.
  void keepInsideArea(QMdiSubWindow* frame) const;
  prompts::UserPrompts& prompts() { return m_prompts; }

  // The exit confirmation.
  void closeEvent(QCloseEvent* event) override;

 private:
  bool mayClose();
  void maximiseOnSmallScreen(QMdiSubWindow* active);
  void updateCascade();

  prompts::UserPrompts& m_prompts;
  QString m_caption;
  TCdate m_date;
  int m_codePage;
  QMdiArea* m_mdiArea = nullptr;
  QLabel* m_labVersion = nullptr;
  QMenu* m_windowsMenu = nullptr;
  QAction* m_windowCascade = nullptr;
};

}  // namespace backoffice::shell
