// delivery_list_window.h: DeliveryListWindow, what the drivers' two list
// windows share on the query base: the conditions (sale date, driver with
// its pick list, route, run, kind of shop, split by route and run), their
// check ("司機編號，不可空白！"), the gathering over the order tables and the
// preview on the printer chosen in the window. TSAL_PRNT and TGLO_PRNT add
// their result columns, their build and their report.
// Keys: in the driver edit F4 (or Alt+Down, or Enter while it is empty)
// opens the drivers' pick list; Enter there chooses.
// Invariants: the driver edit shows the driver's name while it does not
// have the focus and the number while it has; driverNumber() is always the
// number; the conditions are read when "條件確定" is pressed.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include <QString>

#include "backoffice/data/table_cursor.h"
#include "backoffice/report/page_list.h"
#include "backoffice/sales/report/delivery_gathering.h"
#include "backoffice/sales/report/delivery_list_print.h"
#include "backoffice/shell/forms/tfbase_form5.h"

class QCheckBox;
class QDateEdit;
class QDialog;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace backoffice::data {
class Database;
}

namespace backoffice::sales {

class DeliveryListWindow : public forms::TFBaseForm5 {
  Q_OBJECT

 public:
  // Shows a report's pages for preview and printing (tests replace it).
  using PreviewRunner = std::function<void(const report::PageList&, const QString& printer)>;
  // Runs a modal dialog (tests answer it).
  using DialogRunner = std::function<int(QDialog&)>;

  // Throws std::runtime_error("開檔錯誤，請稍候再試。") when a table cannot be opened.
  DeliveryListWindow(data::Database& database, const QString& caption, bool splitAtStart, QWidget* parent = nullptr);
  ~DeliveryListWindow() override;

  void setPreviewRunner(PreviewRunner runner) { m_previewRunner = std::move(runner); }
  void setDialogRunner(DialogRunner runner) { m_runDialog = std::move(runner); }

  // The conditions as the controls hold them now.
  DeliveryConditions conditions() const;
  QString driverNumber() const;
  void setDriverNumber(const QString& number);

  QDateEdit* datePicker() const { return m_date; }
  QLineEdit* driverEdit() const { return m_driver; }
  QLineEdit* routeEdit() const { return m_route; }
  QLineEdit* runEdit() const { return m_run; }
  QGroupBox* kindGroup() const { return m_kindGroup; }
  QCheckBox* splitBox() const { return m_split; }

  // Button1: the drivers' pick list.
  void pickDriver();

 protected:
  void runQuery() final;
  void preview() final;
  // The descendant's list: built from the gathering, laid out for print.
  virtual void build(DeliveryGathering& gathering, const DeliveryConditions& conditions) = 0;
  virtual report::PageList layOut(const DeliveryListPrint& print) = 0;

  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void showDriver(bool editing);

  data::Database& m_database;
  std::unique_ptr<DeliveryGathering> m_gathering;
  data::TableCursor m_drivers;  // cb4DRV_MAST: the pick list and the names
  QDateEdit* m_date = nullptr;
  QLineEdit* m_driver = nullptr;
  QPushButton* m_driverButton = nullptr;
  QLineEdit* m_route = nullptr;
  QLineEdit* m_run = nullptr;
  QGroupBox* m_kindGroup = nullptr;
  std::vector<QRadioButton*> m_kinds;
  QCheckBox* m_split = nullptr;
  QString m_driverNumber;
  DeliveryConditions m_built;  // the conditions of the result shown
  PreviewRunner m_previewRunner;
  DialogRunner m_runDialog;
};

// 司機商品送貨清單: the driver's products with their quantities and amounts.
class TSAL_PRNT : public DeliveryListWindow {
  Q_OBJECT

 public:
  explicit TSAL_PRNT(data::Database& database, QWidget* parent = nullptr);
  const std::vector<ProductDeliveryRow>& rows() const { return m_rows; }

 protected:
  void build(DeliveryGathering& gathering, const DeliveryConditions& conditions) override;
  report::PageList layOut(const DeliveryListPrint& print) override;
  void clearResult() override { m_rows.clear(); }

 private:
  std::vector<ProductDeliveryRow> m_rows;
};

// 司機客戶送貨清單: one row per order of the driver's customers.
class TGLO_PRNT : public DeliveryListWindow {
  Q_OBJECT

 public:
  explicit TGLO_PRNT(data::Database& database, QWidget* parent = nullptr);
  const std::vector<CustomerDeliveryRow>& rows() const { return m_rows; }

 protected:
  void build(DeliveryGathering& gathering, const DeliveryConditions& conditions) override;
  report::PageList layOut(const DeliveryListPrint& print) override;
  void clearResult() override { m_rows.clear(); }

 private:
  std::vector<CustomerDeliveryRow> m_rows;
};

}  // namespace backoffice::sales
