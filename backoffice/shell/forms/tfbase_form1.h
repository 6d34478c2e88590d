// tfbase_form1.h: TFBaseForm1, the layout of a master window that edits one
// table: the read-only list of the table on the left (MasterList: DBGrid1 in
// Panel1 with its position bar), a splitter, and the editing panel (Panel2)
// where the concrete window places its labels and edits.
#pragma once

#include <string_view>
#include <vector>

#include <QSize>

#include "backoffice/shell/forms/master_list.h"
#include "backoffice/shell/forms/tfbase_form0.h"

class QFormLayout;
class QLineEdit;
class QTableView;

namespace backoffice::forms {

class TFBaseForm1 : public TFBaseForm0 {
  Q_OBJECT

 public:
  TFBaseForm1(data::Database& database, framework::EditTableSetup setup, prompts::UserPrompts* questions,
              QWidget* parent = nullptr);
  ~TFBaseForm1() override;

  static constexpr QSize kDesignedSize{760, 480};

  QTableView* grid() const { return m_list->grid(); }
  picklist::ListPositionBar* positionBar() const { return m_list->positionBar(); }
  picklist::PickListModel* listModel() const { return m_list->model(); }
  QWidget* editPanel() const { return m_panel; }

 protected:
  // Adds a row of the editing panel: a label (coloured unless `labelColour`
  // is invalid) naming a data edit `objectName` bound to `field`.
  static QLineEdit* addLabelledEdit(QFormLayout* form, const char* objectName, std::string_view field,
                                    const QString& caption, const QColor& labelColour, int width);
  // Sets the list's columns; call before createWindow().
  void setListColumns(std::vector<picklist::PickListColumn> columns) { m_list->setColumns(std::move(columns)); }
  void StateChanged(framework::EditState oldState) override;
  void afterCommand(framework::FrameworkAction action) override;

 private:
  MasterList* m_list = nullptr;
  QWidget* m_panel = nullptr;
};

}  // namespace backoffice::forms
