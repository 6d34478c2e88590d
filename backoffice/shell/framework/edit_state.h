// edit_state.h: the edit state of an edit window (one byte, as the window
// keeps it). Values are the window's own state numbers: never renumber.
// Invariant: the edit states (the record buffer is being edited or searched)
// are exactly Add, Inquiry, Modify, Copy and ChangeNumber.
#pragma once

#include <cstdint>
#include <optional>

namespace backoffice::framework {

enum class EditState : std::uint8_t {
  Init = 0,          // during creation only
  Browse = 1,        // moving through the list; the buffer follows it
  Add = 2,           // A_ADD: a new record is typed
  Inquiry = 3,       // A_INQ: search values are typed
  Modify = 4,        // A_MOD: the current record is changed
  Delete = 5,        // A_DEL, for the duration of the delete
  Copy = 6,          // A_CPY
  ChangeNumber = 7,  // A_CHG
};

inline constexpr bool isEditState(EditState state) {
  return state == EditState::Add || state == EditState::Inquiry || state == EditState::Modify ||
         state == EditState::Copy || state == EditState::ChangeNumber;
}

// The look of the edit controls: unlocked (editable) in the edit states,
// locked (read-only, sky blue) in browse, init and delete.
inline constexpr bool editControlsUnlocked(EditState state) { return isEditState(state); }

// Whether the key edits and marked buttons are enabled: modify disables them
// (a stored record keeps its key), inquiry, copy and change-number enable
// them; the other states leave them as they are (nullopt).
inline constexpr std::optional<bool> keyEditsEnabled(EditState state) {
  switch (state) {
    case EditState::Modify:
      return false;
    case EditState::Inquiry:
    case EditState::Copy:
    case EditState::ChangeNumber:
      return true;
    default:
      return std::nullopt;
  }
}

}  // namespace backoffice::framework
