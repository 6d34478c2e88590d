// tfmain.cpp: see tfmain.h.
#include "backoffice/shell/tfmain.h"

#include <exception>

#include <QAction>
#include <QLinearGradient>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QShortcut>

#include "backoffice/shell/tdmain.h"

namespace backoffice::shell {

namespace {

const QString kCaption = QStringLiteral("晴禾台");

// The background of the child-window area: a quiet gradient stands in for
// the picture.
QBrush backgroundBrush() {
  QLinearGradient gradient(0, 0, 0, 900);
  gradient.setColorAt(0, QColor(0xE8, 0xF1, 0xF8));
  gradient.setColorAt(1, QColor(0x9F, 0xB8, 0xCF));
  return QBrush(gradient);
}

}  // namespace

TFMAIN::TFMAIN(TDMAIN& dataModule, prompts::UserPrompts& prompts, QWidget* parent)
    : TFBaseForm4(prompts, parent), m_dataModule(dataModule) {
  setObjectName(QStringLiteral("FMAIN"));
  setCaption(kCaption);
  mdiArea()->setBackground(backgroundBrush());

  QMenu* masters = addMenuBeforeWindows(QStringLiteral("資料建檔"), QStringLiteral("N_MASTERS"));
  addOpenAction(masters, QStringLiteral("DRV_MAST"), QStringLiteral("司機資料建檔"));
  addOpenAction(masters, QStringLiteral("VND_MAST"), QStringLiteral("客戶資料建檔"));
  addOpenAction(masters, QStringLiteral("PRD_MAST"), QStringLiteral("商品資料建檔"));
  QMenu* daily = addMenuBeforeWindows(QStringLiteral("例行作業"), QStringLiteral("N_DAILY"));
  addOpenAction(daily, QStringLiteral("SAL_MAST"), QStringLiteral("銷售單輸入作業"));
  addOpenAction(daily, QStringLiteral("STH_MAST"), QStringLiteral("固定訂單"));
  addOpenAction(daily, QStringLiteral("GEN_ORDR"), QStringLiteral("產生訂單"));
  QMenu* printing = addMenuBeforeWindows(QStringLiteral("列印作業"), QStringLiteral("N_PRINTING"));
  addOpenAction(printing, QStringLiteral("SAL_PRNT"), QStringLiteral("司機商品送貨清單"));
  addOpenAction(printing, QStringLiteral("GLO_PRNT"), QStringLiteral("司機客戶送貨清單"));

  connect(mdiArea(), &QMdiArea::subWindowActivated, this, &TFMAIN::mergeWindowMenu);
  // Ctrl+L opens the active window's own menu.
  auto* openOwnMenu = new QShortcut(QKeySequence(QStringLiteral("Ctrl+L")), this);
  connect(openOwnMenu, &QShortcut::activated, this, [this] {
    if (!m_mergedMenu.isNull()) menuBar()->setActiveAction(m_mergedMenu);
  });

  if (m_dataModule.launchRefused()) {
    m_refused = true;
    this->prompts().warn("請由QMT.EXE進入!", kCaption.toStdString());
  }
  setVersionText(m_dataModule.versionText());
}

TFMAIN::~TFMAIN() {
  // Child windows closing while the main window goes away activate one
  // another; the menu bar must not follow them any more.
  disconnect(mdiArea(), nullptr, this, nullptr);
}

void TFMAIN::addOpenAction(QMenu* menu, const QString& kind, const QString& caption) {
  m_kinds[kind];
  auto* action = new QAction(caption, this);
  action->setObjectName(QStringLiteral("A_") + kind);
  connect(action, &QAction::triggered, this, [this, kind] { openWorkWindow(kind); });
  menu->addAction(action);
}

void TFMAIN::mergeWindowMenu(QMdiSubWindow* active) {
  QMenu* own = nullptr;
  if (active != nullptr && active->widget() != nullptr)
    own = active->widget()->findChild<QMenu*>(QStringLiteral("L1"), Qt::FindDirectChildrenOnly);
  if (!m_mergedMenu.isNull() && (own == nullptr || m_mergedMenu != own->menuAction()))
    menuBar()->removeAction(m_mergedMenu);
  m_mergedMenu = nullptr;
  if (own == nullptr) return;
  menuBar()->addAction(own->menuAction());
  m_mergedMenu = own->menuAction();
}

void TFMAIN::registerWorkWindow(const QString& kind, WindowFactory factory) {
  m_kinds[kind].factory = std::move(factory);
}

QMdiSubWindow* TFMAIN::workWindow(const QString& kind) const {
  const auto it = m_kinds.find(kind);
  if (it == m_kinds.end() || it->second.window.isNull()) return nullptr;
  // A closed window waits for its deferred deletion: it is gone already.
  if (it->second.window->isHidden()) return nullptr;
  return it->second.window.data();
}

QMdiSubWindow* TFMAIN::openWorkWindow(const QString& kind) {
  if (QMdiSubWindow* open = workWindow(kind)) {
    if (open->isMinimized()) open->showNormal();
    mdiArea()->setActiveSubWindow(open);
    open->raise();
    return open;
  }
  WorkWindowKind& entry = m_kinds[kind];
  if (!entry.factory) {
    prompts().inform("本作業尚未提供，敬請期待。", caption().toStdString());
    return nullptr;
  }
  QWidget* content = nullptr;
  try {
    content = entry.factory();
  } catch (const std::exception& error) {
    // A table missing, damaged or held exclusively by maintenance: said in a
    // box, the program goes on.
    const QAction* open = findChild<QAction*>(QStringLiteral("A_") + kind);
    prompts().warn(QStringLiteral("無法開啟【%1】\n%2")
                       .arg(open != nullptr ? open->text() : kind, QString::fromUtf8(error.what()))
                       .toStdString(),
                   caption().toStdString());
    return nullptr;
  }
  content->setObjectName(kind);
  // A window that was given its designed size keeps it inside the frame.
  const QSize designed = content->testAttribute(Qt::WA_Resized) ? content->size() : QSize();
  QMdiSubWindow* frame = mdiArea()->addSubWindow(content);
  frame->setAttribute(Qt::WA_DeleteOnClose);
  entry.window = frame;
  frame->show();
  // (A frame maximised as it became active, on a small screen, stays so.)
  if (designed.isValid() && !frame->isMaximized()) frame->resize(designed + (frame->size() - content->size()));
  if (!frame->isMaximized()) keepInsideArea(frame);
  mdiArea()->setActiveSubWindow(frame);
  return frame;
}

}  // namespace backoffice::shell
