// cinter_sta.cpp: see cinter_sta.h.
#include "launcher/ui/cinter_sta.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "dbtool/code_page.h"

namespace launcher::ui {

// The window is shown window-modal at once, and waiting events are dispatched. It therefore
// appears before the caller starts working, without running an event loop of its own.
CInterSta::CInterSta(QWidget* owner, const QString& caption) : QDialog(owner) {
  setObjectName(QStringLiteral("CInterSta"));
  setWindowTitle(caption);
  buildLayout();
  setWindowModality(Qt::WindowModal);
  show();
  QApplication::processEvents();
}

CInterSta::~CInterSta() = default;

// The labels and the button are children of the dialog, so Qt deletes them with it. Cancel only
// sets the flag that checkCancel reads.
void CInterSta::buildLayout() {
  auto* layout = new QVBoxLayout(this);
  m_status = new QLabel(this);
  m_status->setObjectName(QStringLiteral("lblStatus"));
  m_status->setMinimumWidth(320);
  m_name = new QLabel(this);
  m_name->setObjectName(QStringLiteral("lblName"));
  auto* cancel = new QPushButton(QStringLiteral("取消"), this);
  cancel->setObjectName(QStringLiteral("btnCancel"));
  connect(cancel, &QPushButton::clicked, this, [this] { m_cancelRequested = true; });
  layout->addWidget(m_status);
  layout->addWidget(m_name);
  layout->addWidget(cancel, 0, Qt::AlignHCenter);
}

// The text is converted from the active code page to UTF-8. Dispatching events lets the line
// repaint while the caller keeps working.
void CInterSta::setStatus(const std::string& text) {
  m_status->setText(QString::fromStdString(dbtool::toUtf8(text)));
  QApplication::processEvents();
}

void CInterSta::setName(const std::string& text) {
  m_name->setText(QString::fromStdString(dbtool::toUtf8(text)));
  QApplication::processEvents();
}

// Waiting events are dispatched first, so a click still in the queue is counted. Reading the flag
// also clears it, so each press is reported once.
bool CInterSta::checkCancel() {
  QApplication::processEvents();
  const bool pressed = m_cancelRequested;
  m_cancelRequested = false;
  return pressed;
}

QString CInterSta::statusText() const { return m_status->text(); }

}  // namespace launcher::ui
