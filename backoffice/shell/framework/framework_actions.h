// framework_actions.h: the toolbar actions of an edit window as data (name,
// hint, shortcut, Tag) and which of them are enabled and visible in each
// edit state. The window's action list reads availability from here.
//
// Tags: -1 offered in every state; 0 in browse state only; 1 in the edit
// states only; 2 in the edit states only while the focused control is
// registered for the action (A_LST, A_ELSINQ, A_ADM); 3 never offered by the
// framework (a window that wants such an action changes its Tag).
// Invariants: applyTags() leaves availability untouched in init and delete
// state (during a delete the actions stay as they were in browse state);
// A_PUK and A_PDN start hidden.
#pragma once

#include <array>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <QString>

#include "backoffice/shell/framework/edit_state.h"

namespace backoffice::framework {

// In toolbar order. Never reorder: the window binds its buttons by index.
enum class FrameworkAction {
  Exit, Add, Inquiry, Modify, Delete, Copy, ChangeNumber, First, Last, Prior, Next,
  PageUp, PageDown, List, Save, ElseInquiry, Admin, Print, Browse, Refresh, ClearStatus,
};
inline constexpr int kFrameworkActionCount = 21;

struct ActionDefinition {
  FrameworkAction action;
  const char* name;      // the component name, e.g. "A_WRT"
  const char* hint;      // UTF-8, shown on the button
  const char* shortcut;  // QKeySequence text; empty: none
  int tag;               // the design-time Tag
};

inline constexpr std::array<ActionDefinition, kFrameworkActionCount> kActionDefinitions{{
    {FrameworkAction::Exit, "A_EXIT", "脫離", "Ctrl+E", -1},
    {FrameworkAction::Add, "A_ADD", "新增", "Ctrl+A", 0},
    {FrameworkAction::Inquiry, "A_INQ", "查詢", "Ctrl+I", 0},
    {FrameworkAction::Modify, "A_MOD", "修改", "Ctrl+M", 0},
    {FrameworkAction::Delete, "A_DEL", "刪除", "Ctrl+D", 0},
    {FrameworkAction::Copy, "A_CPY", "拷備", "Ctrl+Y", 3},
    {FrameworkAction::ChangeNumber, "A_CHG", "改號", "Ctrl+G", 3},
    {FrameworkAction::First, "A_HED", "首筆", "Ctrl+H", 0},
    {FrameworkAction::Last, "A_TAL", "尾筆", "Ctrl+T", 0},
    {FrameworkAction::Prior, "A_UPK", "上筆", "Ctrl+U", 0},
    {FrameworkAction::Next, "A_DNK", "下筆", "Ctrl+N", 0},
    {FrameworkAction::PageUp, "A_PUK", "上頁", "Ctrl+B", 3},
    {FrameworkAction::PageDown, "A_PDN", "下頁", "Ctrl+C", 3},
    {FrameworkAction::List, "A_LST", "開窗", "Ctrl+F1", 2},
    {FrameworkAction::Save, "A_WRT", "存檔", "Ctrl+W", 1},
    {FrameworkAction::ElseInquiry, "A_ELSINQ", "查詢", "", 2},
    {FrameworkAction::Admin, "A_ADM", "增修", "", 2},
    {FrameworkAction::Print, "A_PRN", "列印", "", 3},
    {FrameworkAction::Browse, "A_BROWSE", "瀏灠", "Ctrl+B", 3},
    {FrameworkAction::Refresh, "A_REFRESH", "重新讀入資料", "F5", 0},
    {FrameworkAction::ClearStatus, "A_CLSTAT", "清除狀態行訊息", "", 0},
}};

const ActionDefinition& definitionOf(FrameworkAction action);

struct ActionAvailability {
  bool enabled = true;
  bool visible = true;
  friend bool operator==(const ActionAvailability&, const ActionAvailability&) = default;
};

class ActionSet {
 public:
  ActionSet();

  int tag(FrameworkAction action) const { return m_tags[index(action)]; }
  // A window changes a Tag in its creation, before the first state change.
  void setTag(FrameworkAction action, int tag) { m_tags[index(action)] = tag; }

  const ActionAvailability& availability(FrameworkAction action) const { return m_state[index(action)]; }
  bool isOffered(FrameworkAction action) const {
    return availability(action).enabled && availability(action).visible;
  }
  // The actions enabled and visible, in toolbar order.
  std::vector<FrameworkAction> offered() const;

  // Sets availability from the Tags for `state` (browse: Tags -1 and 0; edit
  // states: -1 and 1; init and delete: unchanged).
  void applyTags(EditState state);

  // Controls on which A_LST, A_ELSINQ or A_ADM is offered (by object name).
  void registerControl(FrameworkAction action, const std::string& controlName);
  bool isRegistered(FrameworkAction action, const std::string& controlName) const;
  // The focus moved to `controlName`: in an edit state the three Tag-2
  // actions become available exactly when it is registered for them. True
  // when it did (the toolbar is then arranged again). Forgotten by
  // forgetFocusedControl() (every state change).
  bool focusChanged(EditState state, const std::string& controlName);
  void forgetFocusedControl() { m_lastFocused.reset(); }

 private:
  static int index(FrameworkAction action) { return static_cast<int>(action); }
  std::array<int, kFrameworkActionCount> m_tags{};
  std::array<ActionAvailability, kFrameworkActionCount> m_state{};
  std::array<std::set<std::string>, 3> m_registered;  // List, ElseInquiry, Admin
  std::optional<std::string> m_lastFocused;
};

}  // namespace backoffice::framework
