// twinlist.h: TWINLIST, the modal pick list "選取視窗" from which the user
// picks a code while filling in a form (a driver, a customer, a product).
// The caller positions an open table cursor near the code already typed,
// names the columns, shows the window modally and, on Accepted, reads the
// choice from the cursor's current record (or from chosenValues()).
// The user moves by typing the first characters of a code (the incremental
// search on the cursor's tag), by the first / last buttons (Ctrl+H, Ctrl+T)
// or the arrow and page keys, and chooses with Enter, a double click or the
// choose button (Ctrl+C); Esc, the exit button and the close box cancel.
// Invariants: the window only positions the cursor, it never edits it; the
// grid shows PickListModel's window around the cursor's record with that row
// selected; chosen()/chosenValues() are empty unless the window was accepted.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include <QDialog>
#include <QString>
#include <QStringList>

#include "backoffice/shell/picklist/incremental_search.h"
#include "backoffice/shell/picklist/pick_list_model.h"

class QAction;

namespace backoffice::picklist {
class ListPositionBar;
}

namespace Ui {
class TWINLIST;
}

namespace backoffice::picklist {

class TWINLIST : public QDialog {
  Q_OBJECT

 public:
  // `cursor` must be open on an index tag and outlive the window.
  TWINLIST(data::TableCursor& cursor, std::vector<PickListColumn> columns, QWidget* parent = nullptr);
  ~TWINLIST() override;

  // The text of the table's first field in the chosen record.
  QString chosen() const { return m_chosen; }
  // The chosen record's values, one per column.
  const QStringList& chosenValues() const { return m_chosenValues; }

  const IncrementalSearch& search() const { return m_search; }
  const PickListModel& model() const { return m_model; }
  // The clock the search's pause rule reads, in milliseconds; the wall clock by default.
  void setClock(std::function<std::int64_t()> clock) { m_clock = std::move(clock); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  bool handleGridKey(QKeyEvent* event);
  void choose();
  void goFirst();
  void goLast();
  void step(int rows);
  void showCursor(int preferredRow);
  void followClickedRow(int row);
  // Runs one user command; a data error is shown and the window stays as it is.
  void guarded(const std::function<void()>& command);

  const std::unique_ptr<Ui::TWINLIST> m_ui;
  data::TableCursor& m_cursor;
  PickListModel m_model;
  IncrementalSearch m_search;
  ListPositionBar* m_bar = nullptr;
  QAction* m_actionFirst = nullptr;  // A_HED
  QAction* m_actionLast = nullptr;   // A_TAIL
  QAction* m_actionChoose = nullptr; // A_CHO
  std::function<std::int64_t()> m_clock;
  QString m_chosen;
  QStringList m_chosenValues;
  bool m_selecting = false;  // the grid's selection is being set from the cursor
};

// The pick list of `table` (open on its code tag) placed on the code nearest
// to `typed`, shown through `run` (exec() when empty): the chosen record's
// `codeField`, or nullopt when the list was left without a choice. A range
// the list set on the table is cleared again. Throws DataError as the table does.
std::optional<QString> pickCode(data::TableCursor& table, std::string_view codeField, const QString& typed,
                                std::vector<PickListColumn> columns, QWidget* parent,
                                const std::function<int(QDialog&)>& run = {});

}  // namespace backoffice::picklist
