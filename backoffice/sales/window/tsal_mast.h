// tsal_mast.h: TSAL_MAST, the sales order window "銷售單輸入作業": the day's
// orders typed, changed, deleted, looked up and printed. The orders
// (SAH_MAST) on the left, newest at the bottom; the header in five rows of
// edits (number, date; customer, breakfast flag, driver, route; carried
// balance, previous order, run; order amount, receivable, paid in cash);
// the lines in the grid (序, 商品代號, 單價, 數量, 金額, 分類, 厚片, 切邊,
// 普通, 全麥). The business of an order is OrderEntryRules'; this window
// binds it to its controls and adds what a person sees: names for codes,
// 是/否 for the flags, kind names, amounts with thousands separators, the
// pick lists ("..." or Ctrl+F1 on the customer, the driver and the product
// column), the look-ups by company phone ("查詢" on the number or the
// customer), the toast columns editable only on a breakfast shop's toast
// line, and printing: the order sheet after "是否列印?" once a new order is
// stored, and the print action (Ctrl+P) for the order in the list; the
// printer is chosen once per window. "複製上次訂單" (Ctrl+K, or the window's
// own menu) types the customer's latest stored order's lines into a new
// order through the order rules: today's prices and the toast split.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "backoffice/data/daily_counter.h"
#include "backoffice/report/page_list.h"
#include "backoffice/report/page_list_printer.h"
#include "backoffice/sales/order/order_entry_rules.h"
#include "backoffice/sales/order/order_tables.h"
#include "backoffice/shell/forms/tfbase_form2.h"

class QAction;
class QDialog;
class QPushButton;

namespace backoffice::sales {

class TSAL_MAST : public forms::TFBaseForm2 {
  Q_OBJECT

 public:
  // How the window shows a modal dialog and learns its result (tests answer
  // without an event loop).
  using DialogRunner = std::function<int(QDialog&)>;
  // The printer dialog: the chosen printer's name, nullopt when closed
  // without choosing.
  using PrinterChooser = std::function<std::optional<QString>()>;
  // Puts laid-out sheets on the named printer (empty: the default one).
  using SheetPrinter = std::function<report::PrintResult(const std::vector<report::PageList>&, const QString& printer)>;

  // `drawNext` draws the daily counter (the data module's); null: the
  // window draws it itself. `questions` null: the installed prompts.
  TSAL_MAST(data::Database& database, OrderNumbering::DrawNext drawNext = {}, prompts::UserPrompts* questions = nullptr,
            QWidget* parent = nullptr);
  ~TSAL_MAST() override;

  static constexpr QSize kDesignedSize{820, 560};

  OrderEntryRules& rules() { return *m_rules; }
  OrderTables& tables() { return *m_tables; }
  void setDialogRunner(DialogRunner runner) { m_runDialog = std::move(runner); }
  void setPrinterChooser(PrinterChooser chooser) { m_choosePrinter = std::move(chooser); }
  void setSheetPrinter(SheetPrinter printer) { m_printSheets = std::move(printer); }
  // The printer chosen in this window; empty until the first sheet.
  const QString& chosenPrinter() const { return m_printer; }

  // The commands behind the buttons and actions.
  void pickCustomer();  // Button1
  void pickDriver();    // Button2
  void pickProduct();   // the product column's "..."
  // A header code chosen from `table`'s pick list (code and name columns).
  void pickHeaderCode(data::TableCursor& table, std::string_view codeField, std::string_view nameField,
                      const QString& nameTitle);
  void lookUpByPhone();  // A_ELSINQ
  // A_PRN: the order sheet of the order selected in the list.
  void printOrder();
  // "複製上次訂單": in add state with a customer chosen, the lines become
  // those of the customer's latest stored order, typed as a clerk would.
  void copyLatestOrder();
  QAction* copyOrderAction() const { return m_copyAction; }

  // The display texts.
  static QString flagText(const QString& flag);  // 是 for "1", 否 otherwise
  static QString slashDate(const QString& stored);  // YYYY/MM/DD; empty when no date

 protected:
  void RegisterTables() override;
  void PostEdits() override;
  void BeforeAddPost() override;
  void ApplyStep(bool before) override;
  void AfterApply() override;
  void runWindowAction(framework::FrameworkAction action) override;
  void afterCommand(framework::FrameworkAction action) override;
  void updateDetailColumns() override;
  void detailButtonClicked(int column) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void buildHeader();
  void bindTexts();
  int runDialog(QDialog& dialog);
  QWidget* focusedControl() const;

  std::unique_ptr<OrderTables> m_tables;
  std::unique_ptr<data::DailyCounter> m_counter;
  std::unique_ptr<OrderEntryRules> m_rules;
  DialogRunner m_runDialog;
  PrinterChooser m_choosePrinter;
  SheetPrinter m_printSheets;
  QString m_printer;
  bool m_printerAsked = false;
  bool m_addStored = false;  // the last save stored a new order
  QWidget* m_cashEdit = nullptr;
  QAction* m_copyAction = nullptr;
  QPushButton* m_customerButton = nullptr;
  QPushButton* m_driverButton = nullptr;
};

}  // namespace backoffice::sales
