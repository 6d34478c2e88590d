// tfbase_form1.h: TFBaseForm1, the layout of a master window that edits one
// table: the read-only list of the table on the left (DBGrid1 in Panel1), a
// splitter, and the editing panel (Panel2) where the concrete window places
// its labels and edits. The list is enabled exactly in browse state; a
// double click on it modifies the record under it unless A_MOD's Tag is 3;
// records marked deleted are drawn red and struck out.
#pragma once

#include <vector>

#include <QSize>

#include "backoffice/shell/forms/browse_model.h"
#include "backoffice/shell/forms/tfbase_form0.h"

class QFormLayout;
class QLineEdit;
class QTableView;

namespace backoffice::forms {

class TFBaseForm1 : public TFBaseForm0 {
  Q_OBJECT

 public:
  TFBaseForm1(data::Database& database, framework::EditTableSetup setup, framework::EditQuestions* questions,
              QWidget* parent = nullptr);
  ~TFBaseForm1() override;

  static constexpr QSize kDesignedSize{760, 480};

  QTableView* grid() const { return m_grid; }
  BrowseModel* browseModel() const { return m_model; }
  QWidget* editPanel() const { return m_panel; }

 protected:
  // Adds a row of the editing panel: a label (coloured unless `labelColour`
  // is invalid) naming a data edit `objectName` bound to `field`.
  static QLineEdit* addLabelledEdit(QFormLayout* form, const char* objectName, const char* field,
                                    const QString& caption, const QColor& labelColour, int width);
  // Sets the list's columns; call before createWindow().
  void setListColumns(std::vector<BrowseColumn> columns);
  void StateChanged(framework::EditState oldState) override;
  void afterCommand(framework::FrameworkAction action) override;

 private:
  void selectViewRow();
  void rowChosen(int row);

  QTableView* m_grid = nullptr;
  BrowseModel* m_model = nullptr;
  QWidget* m_panel = nullptr;
  bool m_selecting = false;
};

}  // namespace backoffice::forms
