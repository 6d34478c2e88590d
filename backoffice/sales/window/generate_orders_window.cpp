// generate_orders_window.cpp: see generate_orders_window.h.
#include "backoffice/sales/window/generate_orders_window.h"

#include "backoffice/shell/picklist/twinlist.h"
#include "schema/table_schema.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDate>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "backoffice/sales/order/order_station.h"

namespace backoffice::sales {

namespace {

// Makes a condition edit that takes at most maxLength characters and is sized to fit them: 12
// pixels per character plus 24, so the three-character driver edit is 3*12+24 = 60 pixels wide and
// the one-character run edit 36.
QLineEdit* conditionEdit(const char* name, int maxLength, QWidget* parent) {
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(QString::fromLatin1(name));
  edit->setMaxLength(maxLength);
  edit->setFixedWidth(maxLength * 12 + 24);
  return edit;
}

// Puts the edit and the "(空白則全部)" note in one margin-free row, so one grid cell holds both; the
// stretch keeps them against the left.
QWidget* withNote(QWidget* edit, QWidget* parent) {
  auto* row = new QWidget(parent);
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(edit);
  layout->addWidget(new QLabel(QStringLiteral("(空白則全部)"), row));
  layout->addStretch(1);
  return row;
}

// Both the main Return key and the keypad's Enter count, so either one walks the conditions and
// generates.
bool isEnter(const QKeyEvent* key) { return key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter; }

}  // namespace

GenerateOrdersWindow::GenerateOrdersWindow(data::Database& database, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("GEN_ORDR"));
  setWindowTitle(kCaption);
  // The station is made before the generation because the generation is built on it; the
  // destructor releases them in the reverse order.
  m_station = std::make_unique<OrderStation>(database);
  m_generation = std::make_unique<OrderGeneration>(database, *m_station);

  auto* column = new QVBoxLayout(this);
  auto* conditions = new QGridLayout;
  conditions->setHorizontalSpacing(6);
  // Starts on tomorrow's date, since the orders are made ahead for the next sale day.
  m_date = new QDateEdit(QDate::currentDate().addDays(1), this);
  m_date->setObjectName(QStringLiteral("DateTimePicker1"));
  m_date->setDisplayFormat(QStringLiteral("yyyy/MM/dd"));
  m_date->setCalendarPopup(true);
  m_driver = conditionEdit("DBEdit2", 3, this);
  m_route = conditionEdit("DBEdit3", 2, this);
  m_run = conditionEdit("DBEdit4", 1, this);
  conditions->addWidget(new QLabel(QStringLiteral("銷售日期"), this), 0, 0);
  conditions->addWidget(m_date, 0, 1, Qt::AlignLeft);
  conditions->addWidget(new QLabel(QStringLiteral("司機編號"), this), 1, 0);
  conditions->addWidget(withNote(m_driver, this), 1, 1);
  conditions->addWidget(new QLabel(QStringLiteral("路線"), this), 2, 0);
  conditions->addWidget(withNote(m_route, this), 2, 1);
  conditions->addWidget(new QLabel(QStringLiteral("趟別"), this), 3, 0);
  conditions->addWidget(withNote(m_run, this), 3, 1);
  conditions->setColumnStretch(1, 1);
  column->addLayout(conditions);

  auto* buttons = new QHBoxLayout;
  m_generate = new QPushButton(QStringLiteral("產生訂單"), this);
  m_generate->setObjectName(QStringLiteral("btnGenerate"));
  m_generate->setToolTip(QStringLiteral("Ctrl+Enter"));
  m_cancel = new QPushButton(QStringLiteral("取消"), this);
  m_cancel->setObjectName(QStringLiteral("btnCancel"));
  m_cancel->setToolTip(QStringLiteral("Esc"));
  m_progress = new QProgressBar(this);
  m_progress->setObjectName(QStringLiteral("ProgressBar1"));
  // A 0..1 range at 0 shows "0 / 1" before any run; generate() sets the range to the planned
  // total.
  m_progress->setRange(0, 1);
  m_progress->setValue(0);
  m_progress->setFormat(QStringLiteral("%v / %m"));
  buttons->addWidget(m_generate);
  buttons->addWidget(m_progress, 1);
  buttons->addWidget(m_cancel);
  column->addLayout(buttons);

  m_results = new QListWidget(this);
  m_results->setObjectName(QStringLiteral("ListBox1"));
  m_results->setFocusPolicy(Qt::NoFocus);
  column->addWidget(m_results, 1);
  m_summary = new QLabel(this);
  m_summary->setObjectName(QStringLiteral("lblSummary"));
  column->addWidget(m_summary);

  // The Tab order is the same path that Enter walks in eventFilter: date, driver, route, run.
  setTabOrder(m_date, m_driver);
  setTabOrder(m_driver, m_route);
  setTabOrder(m_route, m_run);
  // The window filters the keys of the conditions and of both buttons, so Esc, F4, Alt+Down and
  // Enter are decided in eventFilter before the control acts on them.
  for (QWidget* control : {static_cast<QWidget*>(m_date), static_cast<QWidget*>(m_driver),
                           static_cast<QWidget*>(m_route), static_cast<QWidget*>(m_run)})
    control->installEventFilter(this);
  // The date edit's own line edit receives the keys while the date has the focus.
  for (QLineEdit* inner : m_date->findChildren<QLineEdit*>()) inner->installEventFilter(this);
  m_generate->installEventFilter(this);
  m_cancel->installEventFilter(this);

  connect(m_generate, &QPushButton::clicked, this, [this] { generate(); });
  connect(m_cancel, &QPushButton::clicked, this, [this] { requestCancel(); });
  // Starts idle: the conditions and 產生訂單 are enabled and 取消 is disabled.
  setRunning(false);
  // Focusing the window puts the focus in the date.
  setFocusProxy(m_date);
  resize(kDesignedSize);
}

GenerateOrdersWindow::~GenerateOrdersWindow() {
  // The generation names the station: it goes first.
  m_generation.reset();
  m_station.reset();
}

// The date goes out as yyyyMMdd, and each condition is trimmed, so an edit holding only spaces
// counts as blank, meaning all.
GenerationRequest GenerateOrdersWindow::request() const {
  return {m_date->date().toString(QStringLiteral("yyyyMMdd")), m_driver->text().trimmed(), m_route->text().trimmed(),
          m_run->text().trimmed()};
}

// The date, the three edits and 產生訂單 are locked while running, and 取消 works only then; the focus
// moves to 取消 because the focused control has just been disabled.
void GenerateOrdersWindow::setRunning(bool running) {
  m_running = running;
  for (QWidget* control : {static_cast<QWidget*>(m_date), static_cast<QWidget*>(m_driver),
                           static_cast<QWidget*>(m_route), static_cast<QWidget*>(m_run),
                           static_cast<QWidget*>(m_generate)})
    control->setEnabled(!running);
  m_cancel->setEnabled(running);
  if (running) m_cancel->setFocus(Qt::OtherFocusReason);
}

// Scrolls after each line so the newest outcome stays visible while the run goes on.
void GenerateOrdersWindow::addLine(const QString& text) {
  m_results->addItem(text);
  m_results->scrollToBottom();
}

void GenerateOrdersWindow::generate() {
  // Ignores a second start, for example a Ctrl+Enter delivered by processEvents inside the
  // progress callback while a run is going on.
  if (m_running) return;
  const GenerationRequest wanted = request();
  // Everything from the previous run is cleared, including an earlier cancel, so that cancel
  // cannot stop this run.
  m_outcomes.clear();
  m_results->clear();
  m_summary->clear();
  m_cancelRequested = false;
  setRunning(true);
  int total = 0;
  try {
    // The planned list gives the total; the max with 1 keeps the range from being 0..0.
    total = static_cast<int>(m_generation->planned(wanted).size());
    m_progress->setRange(0, std::max(total, 1));
    m_progress->setValue(0);
    // With nothing planned, run is not called, and one line names the date and its weekday.
    if (total == 0) {
      addLine(QStringLiteral("%1（星期%2）沒有符合條件的固定訂單。")
                  .arg(m_date->date().toString(QStringLiteral("yyyy/MM/dd")), weekdayName(weekdayOf(m_date->date()))));
    } else {
      // The callback follows each customer. It updates the bar from `all` and adds a line such as
      // "C01 name  已建立 …", and returning false stops the run before the next customer.
      m_outcomes = m_generation->run(wanted, [this](int done, int all, const GenerationOutcome& last) {
        m_progress->setRange(0, std::max(all, 1));
        m_progress->setValue(done);
        addLine(QStringLiteral("%1 %2  %3").arg(last.customer.trimmed(), last.customerName.trimmed(), last.text()));
        // The clerk may press 取消 (or close the window) between two orders.
        QCoreApplication::processEvents();
        return !m_cancelRequested;
      });
    }
  } catch (const std::exception& error) {
    // If run throws, the assignment to m_outcomes never happens, so the summary below counts
    // nothing from that run.
    addLine(QStringLiteral("產生訂單失敗：%1").arg(QString::fromUtf8(error.what())));
  }
  int created = 0;
  // Each Created outcome adds 1 (the bool converts to 0 or 1).
  for (const GenerationOutcome& outcome : m_outcomes) created += outcome.kind == GenerationOutcome::Kind::Created;
  // Any outcome that is not Created counts as skipped: with 10 outcomes of which 7 are Created,
  // the summary reads "建立 7 張，略過 3 位".
  const int skipped = static_cast<int>(m_outcomes.size()) - created;
  // Only a cancel that left customers unhandled adds this line: with a total of 10 and 4 outcomes
  // it reads "尚有 6 位".
  if (m_cancelRequested && static_cast<int>(m_outcomes.size()) < total)
    addLine(QStringLiteral("已取消，尚有 %1 位未處理（再按產生訂單即可補做）。").arg(total - static_cast<int>(m_outcomes.size())));
  const QString summary = QStringLiteral("建立 %1 張，略過 %2 位").arg(created).arg(skipped);
  addLine(summary);
  m_summary->setText(summary);
  // Unlocks the conditions and puts the focus back in the date, ready for another run.
  setRunning(false);
  m_date->setFocus(Qt::OtherFocusReason);
}

void GenerateOrdersWindow::pickDriver() {
  try {
    // The current text starts the pick list and the columns are number and name; m_runDialog lets
    // tests answer the dialog. No choice leaves the text as it was.
    const std::optional<QString> code = picklist::pickCode(
        m_station->tables().drivers(), schema::fields::kDriverNumber, m_driver->text(),
        {{QString::fromLatin1(schema::fields::kDriverNumber.data(), static_cast<qsizetype>(schema::fields::kDriverNumber.size())), QStringLiteral("編號")},
         {QString::fromLatin1(schema::fields::kDriverName.data(), static_cast<qsizetype>(schema::fields::kDriverName.size())), QStringLiteral("姓名")}},
        this, m_runDialog);
    if (code) m_driver->setText(*code);
  } catch (const std::exception& error) {
    // A failure to open or read the drivers goes to the summary label and does not leave the key
    // handler as an exception.
    m_summary->setText(QString::fromUtf8(error.what()));
  }
  // The focus goes back to the driver edit whether or not a driver was chosen.
  m_driver->setFocus(Qt::OtherFocusReason);
}

bool GenerateOrdersWindow::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    // Esc is taken only while running, whichever filtered control has the focus; when idle it
    // reaches the control as usual.
    if (key->key() == Qt::Key_Escape && m_running) {
      requestCancel();
      return true;
    }
    // The pick list opens only from the driver edit and only when idle; Alt+Down must carry Alt
    // and no other modifier.
    if (watched == m_driver && !m_running &&
        (key->key() == Qt::Key_F4 || (key->key() == Qt::Key_Down && key->modifiers() == Qt::AltModifier))) {
      pickDriver();
      return true;
    }
    if (isEnter(key) && !m_running) {
      // Ctrl+Enter generates from any filtered control, even if other modifiers are held too.
      if (key->modifiers() & Qt::ControlModifier) {
        generate();
        return true;
      }
      // The keypad's Enter carries KeypadModifier, so it is accepted here like a plain Return.
      if (key->modifiers() == Qt::NoModifier || key->modifiers() == Qt::KeypadModifier) {
        QWidget* control = qobject_cast<QWidget*>(watched);
        if (control == m_run) {
          generate();
        } else if (control == m_generate) {
          generate();
        } else if (control == m_date || (control != nullptr && m_date->isAncestorOf(control))) {
          m_driver->setFocus(Qt::TabFocusReason);
        } else if (control == m_driver) {
          m_route->setFocus(Qt::TabFocusReason);
        } else if (control == m_route) {
          m_run->setFocus(Qt::TabFocusReason);
        } else {
          // Enter on any other filtered control, such as 取消 when idle, is not consumed here.
          return QWidget::eventFilter(watched, event);
        }
        return true;
      }
    }
  }
  return QWidget::eventFilter(watched, event);
}

// While running, closing only asks for the cancel and the close is refused; the clerk closes again
// once the run has stopped.
void GenerateOrdersWindow::closeEvent(QCloseEvent* event) {
  if (m_running) {
    // The order being saved finishes; the window can be closed once it stops.
    requestCancel();
    event->ignore();
    return;
  }
  QWidget::closeEvent(event);
}

}  // namespace backoffice::sales
