// message_box.cpp: see dbtool/message_box.h.
#include "dbtool/message_box.h"

#include <cstdlib>

#include "dbtool/code_page.h"

namespace dbtool {

namespace {
ScriptedMessageBox g_default;
MessageBox* g_box = &g_default;
FatalExitHook g_exitHook = nullptr;
}  // namespace

MessageBox& messageBox() { return *g_box; }
void setMessageBox(MessageBox* box) { g_box = box != nullptr ? box : &g_default; }

int ScriptedMessageBox::show(BoxKind kind, const std::string& text) {
  m_shown.push_back({kind, text, toUtf8(text), false});
  if (!m_answers.empty()) {
    int a = m_answers.front();
    m_answers.pop_front();
    return a;
  }
  switch (kind) {
    case BoxKind::YesNo: return kButtonNo;
    case BoxKind::Question: return kButtonCancel;
    default: return kButtonOk;
  }
}

void ScriptedMessageBox::fatal(const std::string& text) { m_shown.push_back({BoxKind::Error, text, toUtf8(text), true}); }

void setFatalExitHook(FatalExitHook hook) { g_exitHook = hook; }

void fatalExit(int exitCode) {
  if (g_exitHook != nullptr) g_exitHook(exitCode);
  std::exit(exitCode);
}

}  // namespace dbtool
