// tfbase_form5.h: TFBaseForm5, the base of the query windows: the condition
// panel with its four buttons ("條件確定", "預視列印", "重設條件",
// "放棄脫離"), the printer choice, the result count, the read-only result
// grid and the status list. The descendant places its condition controls
// in conditionPanel(), gives the result's columns and rows, builds the
// result in runQuery() and previews it in preview().
//
// Two modes follow from the result alone: entering conditions (no rows: the
// conditions can be changed, "條件確定" is on) and reviewing results (rows:
// the conditions are locked, sky-blue edits, "預視列印" and "重設條件" are
// on). A query that finds nothing stays in condition entry.
// Keys: Enter moves to the next condition (on the last one it confirms),
// Ctrl+Enter confirms, Ctrl+P previews, Ctrl+R resets the conditions,
// Ctrl+E closes the window.
// Invariants: updateMode() runs after every command, so the buttons, the
// locking and the count always match the result; an error of a command is
// shown in red on the status list (the framework's wording) and the window
// stays as it was.
#pragma once

#include <functional>
#include <vector>

#include <QAbstractTableModel>
#include <QString>
#include <QStringList>
#include <QWidget>

#include "backoffice/shell/framework/status_list.h"

class QComboBox;
class QHBoxLayout;
class QLabel;
class QListWidget;
class QPushButton;
class QTableView;

namespace backoffice::forms {

struct ResultColumn {
  QString title;
  int width = 80;  // px
  bool rightAligned = false;
};

class TFBaseForm5 : public QWidget {
  Q_OBJECT

 public:
  explicit TFBaseForm5(QWidget* parent = nullptr);
  ~TFBaseForm5() override;

  // Panel1: the descendant's condition controls go here.
  QWidget* conditionPanel() const { return m_conditions; }
  QPushButton* okButton() const { return m_ok; }
  QPushButton* previewButton() const { return m_preview; }
  QPushButton* resetButton() const { return m_reset; }
  QPushButton* closeButton() const { return m_close; }
  QComboBox* printerBox() const { return m_printers; }
  QLabel* resultCountLabel() const { return m_count; }
  QTableView* resultGrid() const { return m_grid; }
  const framework::StatusList& statusList() const { return m_status; }
  // The condition controls gathered at creation, in tab order.
  const std::vector<QWidget*>& conditionControls() const { return m_conditionControls; }

  // A note beside the printer choice (the paper the report wants).
  void addPrinterNote(const QString& text);
  // The printer chosen in the list; empty: the system's default.
  QString currentPrinter() const;

  // Shows a status line (the framework's rules: red and blue beep, navy not).
  void ShowStatus(const QString& text, framework::StatusColour colour);

  // The commands of the four buttons.
  void btnOKClick();
  void previewExecute();
  void resetConditions();

  // The mode switch: buttons, condition locking and the result count.
  void updateMode();

  static constexpr QRgb kSkyBlue = 0xA6CAF0;  // (166, 202, 240)

 protected:
  // Called by the descendant once its condition controls are in the panel:
  // gathers them (buttons lose their tab stop; aqua edits become read-only
  // for good) and shows the window in condition entry.
  void finishCreation(const std::vector<ResultColumn>& columns);

  // The descendant's query: fills its result (throws on a refused condition
  // or a table error: shown on the status list).
  virtual void runQuery() = 0;
  // The descendant's preview of its result.
  virtual void preview() = 0;
  // Empties the descendant's own copy of the result (the grid's rows are
  // emptied by the base).
  virtual void clearResult() = 0;

  // The result as the grid shows it: one text per column of each row.
  void setResultRows(std::vector<QStringList> rows);
  int resultRowCount() const { return static_cast<int>(m_rows.size()); }
  // Runs `command`; a failure is shown in red on the status list. False then.
  bool guarded(const std::function<void()>& command);

  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  class ResultModel;
  void gatherConditionControls();
  void setLocked(bool locked);
  void paintStatusList();
  void moveToNextCondition(QWidget* from);

  QWidget* m_conditions = nullptr;
  QPushButton* m_ok = nullptr;
  QPushButton* m_preview = nullptr;
  QPushButton* m_reset = nullptr;
  QPushButton* m_close = nullptr;
  QLabel* m_count = nullptr;
  QComboBox* m_printers = nullptr;
  QHBoxLayout* m_printerRow = nullptr;
  QTableView* m_grid = nullptr;
  QListWidget* m_statusBox = nullptr;
  ResultModel* m_model = nullptr;
  framework::StatusList m_status;
  std::vector<QWidget*> m_conditionControls;
  std::vector<ResultColumn> m_columns;
  std::vector<QStringList> m_rows;
  bool m_shownOnce = false;
};

}  // namespace backoffice::forms
