// message_box.h: the one way the library (and the programs using it) talk
// to the user. Texts are in the active code page. Programs with windows
// install a Qt implementation; tests and headless tools install a
// ScriptedMessageBox that answers from a list given in advance and records
// every text it was shown.
#pragma once

#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace dbtool {

// Box kinds of msg(): never renumber, callers pass these numbers.
enum class BoxKind { Exclamation = 0, Information = 1, Question = 2, Error = 3, YesNo = 4 };

// Button results: never renumber (callers compare with these values).
inline constexpr int kButtonOk = 1;
inline constexpr int kButtonCancel = 2;
inline constexpr int kButtonYes = 6;
inline constexpr int kButtonNo = 7;

class MessageBox {
 public:
  virtual ~MessageBox() = default;
  // Shows `text` (lines separated by "\n") and returns the button pressed.
  // Exclamation, Information, Error: OK. Question: Yes/No/Cancel (Cancel the
  // default). YesNo: Yes/No (No the default); closing the box is No.
  virtual int show(BoxKind kind, const std::string& text) = 0;
  // The system's fatal-exit box: shown just before the program ends.
  virtual void fatal(const std::string& text) = 0;
};

// The installed implementation (a ScriptedMessageBox answering OK/No/Cancel
// until a program installs its own). The library does not own it.
MessageBox& messageBox();
void setMessageBox(MessageBox* box);

struct ShownMessage {
  BoxKind kind;
  std::string text;      // as shown, active code page
  std::string utf8Text;  // the same, in UTF-8, for tests
  bool fatal = false;
};

class ScriptedMessageBox : public MessageBox {
 public:
  // Answers given in order; when they run out a box answers OK, or No (YesNo)
  // or Cancel (Question), as a closed box would.
  void answer(int button) { m_answers.push_back(button); }
  int show(BoxKind kind, const std::string& text) override;
  void fatal(const std::string& text) override;
  const std::vector<ShownMessage>& shown() const { return m_shown; }
  void clear() { m_shown.clear(); m_answers.clear(); }

 private:
  std::deque<int> m_answers;
  std::vector<ShownMessage> m_shown;
};

// How the program ends after the fatal-exit box. The default calls
// std::exit(3) after closing nothing else; tests install a hook that throws or
// records instead, so that the ending is observable.
using FatalExitHook = void (*)(int exitCode);
void setFatalExitHook(FatalExitHook hook);
[[noreturn]] void fatalExit(int exitCode);

}  // namespace dbtool
