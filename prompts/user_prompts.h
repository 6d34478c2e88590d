// user_prompts.h: the one way every part of the suite asks the user
// something or tells the user something: a message box of a kind, with its
// buttons, over the window that asks. The table library's msg and yn_msg,
// the launcher's maintenance and backup, the back office's main window and
// its edit windows all go through it. Texts are UTF-8. The windowed programs
// install the Qt implementation (qtcommon/qt_prompts.h), qmt-admin its
// console answers, tests a scripted double (tests/support/scripted_prompts.h).
// Invariants: a box closed without a button answers as its escape button
// (OK; No for YesNo; Cancel for Question); the result is one of kButton*.
#pragma once

#include <string>

namespace prompts {

// Box kinds: never renumber, callers of the table library pass these numbers.
enum class BoxKind { Exclamation = 0, Information = 1, Question = 2, Error = 3, YesNo = 4 };

// Button results: never renumber (callers compare with these values).
inline constexpr int kButtonOk = 1;
inline constexpr int kButtonCancel = 2;
inline constexpr int kButtonYes = 6;
inline constexpr int kButtonNo = 7;

class UserPrompts {
 public:
  virtual ~UserPrompts() = default;
  // The box: shows `text` (lines separated by "\n") with `title` (empty:
  // the program's own) and returns the button pressed. Exclamation, Information,
  // Error: OK. Question: Yes/No/Cancel, Cancel the default. YesNo: Yes/No,
  // No the default.
  virtual int box(BoxKind kind, const std::string& text, const std::string& title) = 0;
  // The fatal-exit box, shown just before the program ends.
  virtual void fatal(const std::string& text) = 0;

  int show(BoxKind kind, const std::string& text) { return box(kind, text, std::string()); }
  // A Yes/No question: true for Yes only.
  bool confirm(const std::string& text, const std::string& title = {}) {
    return box(BoxKind::YesNo, text, title) == kButtonYes;
  }
  void warn(const std::string& text, const std::string& title = {}) { box(BoxKind::Exclamation, text, title); }
  void inform(const std::string& text, const std::string& title = {}) { box(BoxKind::Information, text, title); }
};

// The implementation the program installed; until one is, an unattended one
// that writes every text to standard error and answers as a closed box.
UserPrompts& installed();
// Installs `prompts` (null: the unattended one again). Not owned.
void install(UserPrompts* prompts);

}  // namespace prompts
