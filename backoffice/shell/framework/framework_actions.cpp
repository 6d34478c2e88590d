// framework_actions.cpp: action availability by Tag and state.
#include "backoffice/shell/framework/framework_actions.h"

namespace backoffice::framework {

namespace {

// The slot of each Tag-2 action in m_registered; any other action gives -1, so registerControl
// ignores it and isRegistered answers false.
int registeredSlot(FrameworkAction action) {
  switch (action) {
    case FrameworkAction::List:
      return 0;
    case FrameworkAction::ElseInquiry:
      return 1;
    case FrameworkAction::Admin:
      return 2;
    default:
      return -1;
  }
}

// The actions focusChanged switches on or off for the focused control, in the same order as their
// slots.
constexpr FrameworkAction kFocusActions[] = {FrameworkAction::List, FrameworkAction::ElseInquiry,
                                             FrameworkAction::Admin};

}  // namespace

// Indexing by the enum value works because kActionDefinitions lists the actions in the enum's
// order.
const ActionDefinition& definitionOf(FrameworkAction action) { return kActionDefinitions[static_cast<std::size_t>(action)]; }

ActionSet::ActionSet() {
  // The design-time Tags are copied once; setTag later changes only this copy, never
  // kActionDefinitions.
  for (const ActionDefinition& definition : kActionDefinitions) m_tags[index(definition.action)] = definition.tag;
  // Hidden at design time: they do nothing.
  m_state[index(FrameworkAction::PageUp)].visible = false;
  m_state[index(FrameworkAction::PageDown)].visible = false;
}

std::vector<FrameworkAction> ActionSet::offered() const {
  std::vector<FrameworkAction> out;
  for (const ActionDefinition& definition : kActionDefinitions)
    if (isOffered(definition.action)) out.push_back(definition.action);
  return out;
}

void ActionSet::applyTags(EditState state) {
  // Init and delete return before any change, so availability stays as it was before (during a
  // delete, as it was in browse).
  if (state == EditState::Init || state == EditState::Delete) return;
  const bool browse = state == EditState::Browse;
  for (int i = 0; i < kFrameworkActionCount; ++i) {
    const int t = m_tags[i];
    // Enabled and visible are set together: Tag 0 is on in browse, Tag 1 in an edit state, -1 in
    // both; Tags 2 and 3 come out off in every state, so a Tag-2 action only returns through
    // focusChanged.
    const bool on = t == -1 || (browse ? t == 0 : t == 1);
    m_state[i] = {on, on};
  }
}

void ActionSet::registerControl(FrameworkAction action, const std::string& controlName) {
  const int slot = registeredSlot(action);
  if (slot >= 0) m_registered[slot].insert(controlName);
}

bool ActionSet::isRegistered(FrameworkAction action, const std::string& controlName) const {
  const int slot = registeredSlot(action);
  return slot >= 0 && m_registered[slot].count(controlName) > 0;
}

bool ActionSet::focusChanged(EditState state, const std::string& controlName) {
  // Init, or focus landing again on the control last seen, changes nothing, so the toolbar is not
  // arranged again for a focus that did not move.
  if (state == EditState::Init || m_lastFocused == controlName) return false;
  bool arranged = false;
  // Outside an edit state the control is only remembered and availability is left alone.
  if (isEditState(state)) {
    for (FrameworkAction action : kFocusActions) {
      const bool on = isRegistered(action, controlName);
      m_state[index(action)] = {on, on};
    }
    arranged = true;
  }
  m_lastFocused = controlName;
  return arranged;
}

}  // namespace backoffice::framework
