// cprogress_dlg.cpp: see cprogress_dlg.h.
#include "launcher/ui/cprogress_dlg.h"

#include <QApplication>

#include "dbtool/code_page.h"
#include "ui_cprogress_dlg.h"

namespace launcher::ui {

QString CProgressDlg::defaultCaption() { return QStringLiteral("資料處理中..."); }
QString CProgressDlg::maintenanceCaption() { return QStringLiteral("更新版本...."); }

CProgressDlg::CProgressDlg(QWidget* owner, const QString& caption)
    : QDialog(owner), m_ui(std::make_unique<Ui::CProgressDlg>()) {
  m_ui->setupUi(this);
  setWindowTitle(caption);
  // The bar starts at the stored range and lower bound until setRange changes them.
  m_ui->progressBar->setRange(static_cast<int>(m_lower), static_cast<int>(m_upper));
  m_ui->progressBar->setValue(static_cast<int>(m_lower));
  connect(m_ui->btnCancel, &QPushButton::clicked, this, [this] { m_cancelRequested = true; });
  // Window-modal and shown without an event loop of its own: the caller goes
  // on working while the owner takes no input. (Disabling the owner instead
  // would disable this window with it, being its child.)
  setWindowModality(Qt::WindowModal);
  show();
  dispatchWaitingEvents();
}

CProgressDlg::~CProgressDlg() = default;

void CProgressDlg::dispatchWaitingEvents() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

// An empty range gives "0%". With 0..100, position 150 gives 150, which becomes 50%, and position
// 200 becomes 0%. Only exactly 100 reads "100%".
QString CProgressDlg::percentFor(long lower, long upper, long position) {
  const long divisor = upper - lower;
  if (divisor == 0) return QStringLiteral("0%");
  long percent = (position - lower) * 100 / divisor;
  // The bar wraps, and the text with it; only the end itself reads 100.
  if (percent != 100) percent %= 100;
  return QStringLiteral("%1%").arg(percent);
}

void CProgressDlg::setRange(long lower, long upper) {
  m_lower = lower;
  m_upper = upper;
  m_ui->progressBar->setRange(static_cast<int>(lower), static_cast<int>(upper));
}

void CProgressDlg::setStep(long step) { m_step = step; }

// Events are dispatched before the bar moves, so a pending Cancel or repaint is handled. The
// previous position is returned.
long CProgressDlg::setPos(long position) {
  dispatchWaitingEvents();
  const long previous = m_position;
  m_position = position;
  m_ui->progressBar->setValue(static_cast<int>(position));
  updatePercent();
  return previous;
}

// Stepping past the upper bound wraps from the lower bound. For example, with range 0..100,
// position 95 and step 10, next is 105, which wraps to 5. This happens only when upper exceeds
// lower.
long CProgressDlg::stepIt() {
  long next = m_position + m_step;
  if (next > m_upper && m_upper > m_lower) next = m_lower + (next - m_upper);
  return setPos(next);
}

// The label is set only when the text changes, which spares a repaint for repeated status lines.
void CProgressDlg::setStatus(const QString& text) {
  if (m_ui->lblStatus->text() != text) m_ui->lblStatus->setText(text);
}

void CProgressDlg::status(const std::string& text) { setStatus(QString::fromStdString(dbtool::toUtf8(text))); }

// Pending events are dispatched first so a queued click is seen, and the read clears the flag so
// each request is reported once.
bool CProgressDlg::checkCancel() {
  dispatchWaitingEvents();
  const bool requested = m_cancelRequested;
  m_cancelRequested = false;
  return requested;
}

QString CProgressDlg::percentText() const { return m_ui->lblPercent->text(); }
QString CProgressDlg::statusText() const { return m_ui->lblStatus->text(); }

void CProgressDlg::updatePercent() {
  const QString text = percentFor(m_lower, m_upper, m_position);
  if (m_ui->lblPercent->text() != text) m_ui->lblPercent->setText(text);
}

// Beeps and asks the system to draw attention to the window.
void CProgressDlg::alert() {
  QApplication::beep();
  QApplication::alert(this);
}

// The close box and Esc only request cancel. The window stays until its owner destroys it.
void CProgressDlg::reject() { m_cancelRequested = true; }

}  // namespace launcher::ui
