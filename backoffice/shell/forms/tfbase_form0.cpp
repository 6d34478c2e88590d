// tfbase_form0.cpp: the toolbar buttons. Their order is the window's
// design order, which differs from the action list's order (refresh and
// print come before save).
#include "backoffice/shell/forms/tfbase_form0.h"

#include <QToolButton>

namespace backoffice::forms {

using A = framework::FrameworkAction;

namespace {

// One list drives both the buttons created below and the toolbar order, so an action placed here
// gets its button and its slot together; the twenty entries follow the window's design, not the
// action list.
constexpr A kButtonOrder[] = {A::Exit,   A::Add,      A::Inquiry, A::Modify,  A::Delete, A::Copy,
                              A::ChangeNumber, A::First, A::Last, A::Prior,   A::Next,   A::PageUp,
                              A::PageDown, A::Refresh, A::Print,  A::Save,    A::List,   A::ElseInquiry,
                              A::Admin,  A::Browse};

}  // namespace

TFBaseForm0::TFBaseForm0(data::Database& database, framework::EditTableSetup setup,
                         prompts::UserPrompts* questions, QWidget* parent)
    : TFBaseForm7(database, std::move(setup), questions, parent) {
  for (A action : kButtonOrder) {
    auto* button = new QToolButton(toolbar());
    // The object name drops the first two characters of the action's definition name: a definition
    // named A_MOD gives btnMOD, the name button() looks up again.
    const QString name = QString::fromLatin1(definitionOf(action).name).mid(2);
    button->setObjectName(QStringLiteral("btn") + name);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button->setAutoRaise(false);
    setToolbarButton(action, button);
    button->setFixedSize(31, 21);
  }
  setToolbarOrder(std::vector<A>(std::begin(kButtonOrder), std::end(kButtonOrder)));
}

// Finds the button by the same derived name among the toolbar's descendants, giving null when no
// child has that name.
QToolButton* TFBaseForm0::button(A action) const { return toolbar()->findChild<QToolButton*>(
    QStringLiteral("btn") + QString::fromLatin1(definitionOf(action).name).mid(2)); }

}  // namespace backoffice::forms
