// order_station.h: an order-entry station without windows: the edit
// framework on SAH_MAST with the order rules bound, driven the way a clerk
// drives the order window (add, type the header and the lines, save; modify;
// delete), so that everything it stores went through the same rules and the
// same save as the window's orders. demo-data writes its sample orders with
// it; tests and benchmarks play stations with it.
// Invariants: every call leaves the framework in browse state, except that
// add() stays in add state after a save, as the window does; a refused call
// throws OrderRefused with the text the window would show on its status
// line, and stores nothing.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <vector>

#include <QString>

#include "backoffice/data/daily_counter.h"
#include "backoffice/sales/order/order_entry_rules.h"
#include "backoffice/sales/order/order_tables.h"
#include "backoffice/shell/framework/edit_controller.h"

namespace backoffice::sales {

struct StationLine {
  QString product;
  Currency quantity;
  std::optional<Currency> price;  // typed over the product's price when given
  std::array<int, 3> cuts{};      // toast: thick, crust cut, whole wheat
};

struct StationOrder {
  QString date;      // YYYYMMDD; empty: today when added, as stored when modified
  QString customer;  // typed into V_NO: the customer's defaults and balance follow
  QString paid;      // ACC_OK
  QString run;       // RD_C
  std::vector<StationLine> lines;
};

class OrderStation : public framework::EditController {
 public:
  // `prompts` answers the framework's questions (the delete confirmation);
  // null: every question is answered Yes.
  explicit OrderStation(data::Database& database, prompts::UserPrompts* prompts = nullptr);
  ~OrderStation() override;

  OrderEntryRules& rules() { return m_rules; }
  OrderTables& tables() { return *m_tables; }

  // A new order typed and saved; its number.
  QString add(const StationOrder& order);
  // Stored order `number` changed: the header fields given (date, customer,
  // paid, run when not empty) and its lines replaced by `order.lines`.
  void modify(const QString& number, const StationOrder& order);
  // Stored order `number` deleted.
  void remove(const QString& number);

 protected:
  void RegisterTables() override;
  void PostEdits() override;
  void BeforeAddPost() override;
  void ApplyStep(bool before) override;

 private:
  void typeHeader(const StationOrder& order);
  void typeLines(const std::vector<StationLine>& lines);
  void goToOrder(const QString& number);
  // Runs the save and throws the status line's text when it did not store.
  void save();
  template <typename Command>
  void refusedAs(Command&& command);

  std::unique_ptr<OrderTables> m_tables;
  data::DailyCounter m_counter;
  OrderEntryRules m_rules;
};

}  // namespace backoffice::sales
