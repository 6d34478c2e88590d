// generate_orders_window.h: GenerateOrdersWindow, "產生訂單": a sale date's
// orders made from the standing orders of its weekday, optionally only for
// one driver, route or run (blank: all). The window owns an order station
// on the program's database, so every order is numbered, priced and saved
// as if typed. While it runs a progress bar shows done of total and "取消"
// stops before the next customer (orders made stay made; running again
// makes the rest). The result list has one line per customer ("已建立 …",
// "已有訂單 …", "暫停中" or the refusal) and ends with the summary
// "建立 N 張，略過 M 位".
// Keys: Enter moves to the next condition and on the last one generates;
// Ctrl+Enter generates from any of them; Esc cancels a running generation.
// Invariants: the conditions and the button are locked while a generation
// runs; the window does not close then (closing asks for the cancel).
#pragma once

#include <functional>

#include <memory>
#include <vector>

#include <QString>
#include <QWidget>

#include "backoffice/sales/standing/order_generation.h"

class QDateEdit;
class QDialog;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;

namespace backoffice::data {
class Database;
}

namespace backoffice::sales {

class OrderStation;

class GenerateOrdersWindow : public QWidget {
  Q_OBJECT

 public:
  static inline const QString kCaption = QStringLiteral("產生訂單");
  static constexpr QSize kDesignedSize{560, 460};

  // Throws DataError when a table cannot be opened (the standing orders'
  // tables missing: StandingOrderBook::missingTablesText()).
  explicit GenerateOrdersWindow(data::Database& database, QWidget* parent = nullptr);
  ~GenerateOrdersWindow() override;

  QDateEdit* datePicker() const { return m_date; }
  QLineEdit* driverEdit() const { return m_driver; }
  QLineEdit* routeEdit() const { return m_route; }
  QLineEdit* runEdit() const { return m_run; }
  QPushButton* generateButton() const { return m_generate; }
  QPushButton* cancelButton() const { return m_cancel; }
  QProgressBar* progressBar() const { return m_progress; }
  QListWidget* resultList() const { return m_results; }
  OrderStation& station() { return *m_station; }
  // Runs a modal dialog (tests answer it); exec() when not set.
  void setDialogRunner(std::function<int(QDialog&)> runner) { m_runDialog = std::move(runner); }
  // F4 (or Alt+Down) in the driver edit: the drivers' pick list.
  void pickDriver();

  // The conditions as the controls hold them.
  GenerationRequest request() const;
  // The outcomes of the last generation, one per customer handled.
  const std::vector<GenerationOutcome>& outcomes() const { return m_outcomes; }
  bool isRunning() const { return m_running; }

  // "產生訂單": runs the generation for request(). Returns when it ends.
  void generate();
  // "取消": the running generation stops before its next customer.
  void requestCancel() { m_cancelRequested = true; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void setRunning(bool running);
  void addLine(const QString& text);

  std::unique_ptr<OrderStation> m_station;
  std::unique_ptr<OrderGeneration> m_generation;
  std::vector<GenerationOutcome> m_outcomes;
  QDateEdit* m_date = nullptr;
  QLineEdit* m_driver = nullptr;
  QLineEdit* m_route = nullptr;
  QLineEdit* m_run = nullptr;
  QPushButton* m_generate = nullptr;
  QPushButton* m_cancel = nullptr;
  QProgressBar* m_progress = nullptr;
  QListWidget* m_results = nullptr;
  QLabel* m_summary = nullptr;
  std::function<int(QDialog&)> m_runDialog;
  bool m_running = false;
  bool m_cancelRequested = false;
};

}  // namespace backoffice::sales
