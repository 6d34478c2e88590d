// tfbase_form1.cpp: the master layout: the list (master_list.h) left of the
// editing panel, whose input method is kept while the user works elsewhere.
#include "backoffice/shell/forms/tfbase_form1.h"

#include <QApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSplitter>
#include <QTableView>

#include "backoffice/shell/forms/ime_keeper.h"

namespace backoffice::forms {

using framework::EditState;
using framework::FrameworkAction;

TFBaseForm1::TFBaseForm1(data::Database& database, framework::EditTableSetup setup,
                         prompts::UserPrompts* questions, QWidget* parent)
    : TFBaseForm0(database, std::move(setup), questions, parent) {
  auto* layout = new QHBoxLayout(body());
  layout->setContentsMargins(0, 0, 0, 0);
  auto* splitter = new QSplitter(Qt::Horizontal, body());
  splitter->setObjectName(QStringLiteral("Splitter1"));
  splitter->setHandleWidth(5);
  m_list = new MasterList(*this, splitter);
  m_list->panel()->setMinimumWidth(225);
  splitter->addWidget(m_list->panel());
  m_panel = new QWidget(splitter);
  m_panel->setObjectName(QStringLiteral("Panel2"));
  splitter->setStretchFactor(1, 1);
  layout->addWidget(splitter);
  // A window that becomes active in browse state takes the keys in its list.
  setFocusProxy(m_list->grid());
  // The designed size of a master window: the list shows a screenful of rows.
  resize(kDesignedSize);

  // The input method follows the editing panel: remembered on leaving it,
  // brought back on entering it.
  connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
    ImeKeeper::followPanel(m_panel, old, now);
  });
}

TFBaseForm1::~TFBaseForm1() {
  // The focus leaves the window's controls while the QWidget part destroys
  // them; by then this part is gone and must not hear of it.
  disconnect(qApp, &QApplication::focusChanged, this, nullptr);
}

QLineEdit* TFBaseForm1::addLabelledEdit(QFormLayout* form, const char* objectName, std::string_view field,
                                        const QString& caption, const QColor& labelColour, int width) {
  auto* edit = new QLineEdit;
  edit->setObjectName(QString::fromLatin1(objectName));
  edit->setProperty("dataField", QString::fromLatin1(field.data(), static_cast<qsizetype>(field.size())));
  edit->setFixedWidth(width);
  auto* label = new QLabel(caption);
  label->setBuddy(edit);
  if (labelColour.isValid()) setLabelColour(label, labelColour);
  form->addRow(label, edit);
  return edit;
}

void TFBaseForm1::StateChanged(EditState oldState) {
  TFBaseForm0::StateChanged(oldState);
  m_list->stateChanged(oldState);
  // Back in browse after a save or an Esc the list takes the keys (the
  // framework's focus step ran while it was still disabled).
  if (editState() == EditState::Browse && oldState != EditState::Init) FocusFirstField();
}

void TFBaseForm1::afterCommand(FrameworkAction action) {
  m_list->afterCommand(action);
  TFBaseForm0::afterCommand(action);
}

}  // namespace backoffice::forms
