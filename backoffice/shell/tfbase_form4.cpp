// tfbase_form4.cpp: see tfbase_form4.h.
#include "backoffice/shell/tfbase_form4.h"

#include <QAction>
#include <QBoxLayout>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <algorithm>

#include "backoffice/data/text_codec.h"

namespace backoffice::shell {

namespace {

// mayClose() compares the code page with this value to pick the simplified wording of the exit
// question, and then asks even when no child window is open.
constexpr int kSimplifiedCodePage = 936;

// Families are tried in list order and the first installed one is used; the size is set in pixels,
// so it does not follow the screen's point scaling.
QFont windowFont() {
  QFont font;
  font.setFamilies({QStringLiteral("細明體"), QStringLiteral("PMingLiU"), QStringLiteral("MingLiU"),
                    QStringLiteral("AR PL UMing TW"), QStringLiteral("Noto Sans CJK TC"),
                    QStringLiteral("WenQuanYi Zen Hei")});
  font.setPixelSize(13);
  return font;
}

}  // namespace

// The code page starts from the process's code page; setCodePage() can change it later.
TFBaseForm4::TFBaseForm4(prompts::UserPrompts& prompts, QWidget* parent)
    : QMainWindow(parent), m_prompts(prompts), m_codePage(data::TextCodec::processCodePage()) {
  setFont(windowFont());

  auto* central = new QWidget(this);
  auto* column = new QVBoxLayout(central);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  auto* versionRow = new QHBoxLayout;
  versionRow->setContentsMargins(4, 2, 4, 2);
  versionRow->setSpacing(8);
  auto* label1 = new QLabel(QStringLiteral("版次"), central);
  label1->setObjectName(QStringLiteral("Label1"));
  m_labVersion = new QLabel(central);
  m_labVersion->setObjectName(QStringLiteral("labVersion"));
  versionRow->addWidget(label1);
  versionRow->addWidget(m_labVersion);
  versionRow->addStretch();
  column->addLayout(versionRow);
  m_mdiArea = new QMdiArea(central);
  m_mdiArea->setObjectName(QStringLiteral("MdiArea"));
  // Stretch 1 gives the MDI area all the height the version row does not need.
  column->addWidget(m_mdiArea, 1);
  setCentralWidget(central);

  auto* fileExit = new QAction(QStringLiteral("脫離"), this);
  fileExit->setObjectName(QStringLiteral("FileExit1"));
  fileExit->setStatusTip(QStringLiteral("關閉所有視窗，脫離本系統。"));
  connect(fileExit, &QAction::triggered, this, &QWidget::close);

  m_windowCascade = new QAction(QStringLiteral("(&C)梯形排列"), this);
  m_windowCascade->setObjectName(QStringLiteral("WindowCascade1"));
  m_windowCascade->setStatusTip(QStringLiteral("Cascade"));
  // Disabled until a child window exists; updateCascade() keeps it in step.
  m_windowCascade->setEnabled(false);
  connect(m_windowCascade, &QAction::triggered, m_mdiArea, &QMdiArea::cascadeSubWindows);
  // Activation also fires with null when the last child window goes, which disables cascade again.
  connect(m_mdiArea, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* active) {
    updateCascade();
    maximiseOnSmallScreen(active);
  });

  QMenu* fileMenu = menuBar()->addMenu(QStringLiteral("&File"));
  fileMenu->setObjectName(QStringLiteral("N_FILE"));
  fileMenu->addAction(fileExit);
  m_windowsMenu = menuBar()->addMenu(QStringLiteral("視窗"));
  m_windowsMenu->setObjectName(QStringLiteral("N_WINDOWS"));
  m_windowsMenu->menuAction()->setStatusTip(QStringLiteral("Cascade"));
  m_windowsMenu->addAction(m_windowCascade);
  // The list is rebuilt on every opening, so it never needs to track child windows opening and
  // closing.
  connect(m_windowsMenu, &QMenu::aboutToShow, this, &TFBaseForm4::rebuildWindowList);
}

TFBaseForm4::~TFBaseForm4() = default;

QMenu* TFBaseForm4::addMenuBeforeWindows(const QString& title, const QString& objectName) {
  auto* menu = new QMenu(title, menuBar());
  menu->setObjectName(objectName);
  // Each call inserts just before "視窗", so menus keep their call order: adding A, then B, gives
  // File, A, B, 視窗.
  menuBar()->insertMenu(m_windowsMenu->menuAction(), menu);
  return menu;
}

QAction* TFBaseForm4::openActionFor(const QString& windowName) const {
  // findChild searches all descendants. With windowName "DRV_MAST" it looks for "A_DRV_MAST" and
  // returns null when no such action exists.
  return findChild<QAction*>(QStringLiteral("A_") + windowName);
}

void TFBaseForm4::setCaption(const QString& caption) {
  m_caption = caption;
  setWindowTitle(caption);
}

void TFBaseForm4::setVersionText(const QString& text) { m_labVersion->setText(text); }

// Example: with an 800x600 area, a 1000x400 frame at (50, 300) is shrunk to 800x400, x is clamped
// to 0..0 giving 0, and y is clamped to 0..200 giving 200. Because the size is bounded first, each
// clamp range starts at 0.
void TFBaseForm4::keepInsideArea(QMdiSubWindow* frame) const {
  const QSize area = m_mdiArea->viewport()->size();
  if (area.isEmpty()) return;
  const QSize size = frame->size().boundedTo(area);
  if (size != frame->size()) frame->resize(size);
  const int x = std::clamp(frame->x(), 0, area.width() - size.width());
  const int y = std::clamp(frame->y(), 0, area.height() - size.height());
  if (x != frame->x() || y != frame->y()) frame->move(x, y);
}

void TFBaseForm4::maximiseOnSmallScreen(QMdiSubWindow* active) {
  if (active == nullptr || active->isMaximized()) return;
  // The main window's screen decides; with no screen the window is left as it is.
  const QScreen* shown = screen();
  if (shown != nullptr && shown->geometry().width() <= kSmallScreenWidth) active->showMaximized();
}

void TFBaseForm4::updateCascade() { m_windowCascade->setEnabled(!m_mdiArea->subWindowList().isEmpty()); }

void TFBaseForm4::rebuildWindowList() {
  updateCascade();
  const QList<QAction*> items = m_windowsMenu->actions();
  const qsizetype cascadeAt = items.indexOf(m_windowCascade);
  // Removes and deletes everything after the cascade item, which is the old separator and entries,
  // so repeated openings never pile up items.
  for (qsizetype i = cascadeAt + 1; i < items.size(); ++i) {
    m_windowsMenu->removeAction(items[i]);
    delete items[i];
  }
  const QList<QMdiSubWindow*> children = m_mdiArea->subWindowList(QMdiArea::CreationOrder);
  if (children.isEmpty()) return;
  QAction* separator = m_windowsMenu->addSeparator();
  separator->setData(kWindowListTag);
  for (QMdiSubWindow* child : children) {
    // The title comes from the content widget; a frame without content uses its own.
    QWidget* content = child->widget() != nullptr ? child->widget() : child;
    QAction* item = m_windowsMenu->addAction(content->windowTitle());
    // The item runs the window kind's open action, which brings the open
    // window to the front; a window without one gets an item that does nothing.
    if (QAction* open = openActionFor(content->objectName())) connect(item, &QAction::triggered, open, &QAction::trigger);
  }
}

bool TFBaseForm4::mayClose() {
  const QList<QMdiSubWindow*> children = m_mdiArea->subWindowList(QMdiArea::CreationOrder);
  const bool simplified = m_codePage == kSimplifiedCodePage;
  // Traditional wording with no child window closes without asking.
  if (!simplified && children.isEmpty()) return true;
  const QString question = simplified ? QStringLiteral("是否确定脱离？【") + m_caption + QStringLiteral("】")
                                      : QStringLiteral("是否確定脫離？【") + m_caption + QStringLiteral("】");
  if (!m_prompts.confirm(question.toStdString(), m_caption.toStdString())) return false;
  bool allClosed = true;
  // Newest first. A child that refuses still lets the others try, but the main window then stays
  // open.
  for (qsizetype i = children.size() - 1; i >= 0; --i)
    if (!children[i]->close()) allClosed = false;
  // Lets the events raised by the closes be handled before returning.
  QCoreApplication::processEvents();
  return allClosed;
}

void TFBaseForm4::closeEvent(QCloseEvent* event) {
  // Ignoring the event keeps the main window open.
  if (mayClose())
    event->accept();
  else
    event->ignore();
}

}  // namespace backoffice::shell
