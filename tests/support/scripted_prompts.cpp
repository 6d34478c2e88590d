// scripted_prompts.cpp: see scripted_prompts.h.
#include "support/scripted_prompts.h"

namespace testsupport {

int ScriptedPrompts::box(prompts::BoxKind kind, const std::string& text, const std::string& title) {
  // Each box is recorded before it is answered, so unanswered boxes are recorded too.
  m_shown.push_back({kind, text, title, false});
  if (!m_answers.empty()) {
    // Answers are used in the order they were given, each once.
    const int a = m_answers.front();
    m_answers.pop_front();
    return a;
  }
  // With no answers left, the box's kind picks the reply a closed box would give.
  switch (kind) {
    case prompts::BoxKind::YesNo: return prompts::kButtonNo;
    case prompts::BoxKind::Question: return prompts::kButtonCancel;
    default: return prompts::kButtonOk;
  }
}

// A fatal box is recorded with an empty title and the fatal flag, so texts() includes it but
// textsOf() skips it.
void ScriptedPrompts::fatal(const std::string& text) { m_shown.push_back({prompts::BoxKind::Error, text, {}, true}); }

std::vector<std::string> ScriptedPrompts::texts() const {
  std::vector<std::string> out;
  for (const ShownBox& b : m_shown) out.push_back(b.text);
  return out;
}

std::vector<std::string> ScriptedPrompts::textsOf(prompts::BoxKind kind) const {
  std::vector<std::string> out;
  for (const ShownBox& b : m_shown)
    if (b.kind == kind && !b.fatal) out.push_back(b.text);
  return out;
}

}  // namespace testsupport
