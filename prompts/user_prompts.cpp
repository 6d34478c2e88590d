// user_prompts.cpp: see user_prompts.h.
#include "prompts/user_prompts.h"

#include <cstdio>

namespace prompts {

namespace {

// Nobody to ask: the text goes to standard error, the answer is a closed box's.
class Unattended : public UserPrompts {
 public:
  int box(BoxKind kind, const std::string& text, const std::string& title) override {
    std::fprintf(stderr, "%s%s%s\n", title.c_str(), title.empty() ? "" : ": ", text.c_str());
    switch (kind) {
      case BoxKind::YesNo: return kButtonNo;
      case BoxKind::Question: return kButtonCancel;
      default: return kButtonOk;
    }
  }
  void fatal(const std::string& text) override { std::fprintf(stderr, "fatal: %s\n", text.c_str()); }
};

Unattended g_unattended;
UserPrompts* g_installed = &g_unattended;

}  // namespace

UserPrompts& installed() { return *g_installed; }
void install(UserPrompts* prompts) { g_installed = prompts != nullptr ? prompts : &g_unattended; }

}  // namespace prompts
