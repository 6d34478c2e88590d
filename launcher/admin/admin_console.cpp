// admin_console.cpp: see admin_console.h.
#include "admin_console.h"

#include <csignal>
#include <cstdio>

#include "dbtool/code_page.h"

namespace admin {

namespace {

// Set by the SIGINT handler and cleared by cancelRequested. A volatile sig_atomic_t is the type a
// handler may safely write.
volatile std::sig_atomic_t g_cancelPressed = 0;

void onInterrupt(int) {
  g_cancelPressed = 1;
  // The next Ctrl-C ends the program at once.
  std::signal(SIGINT, SIG_DFL);
}

const char* kindLabel(prompts::BoxKind kind) {
  switch (kind) {
    case prompts::BoxKind::Exclamation: return "warning";
    case prompts::BoxKind::Information: return "info";
    case prompts::BoxKind::Error: return "error";
    case prompts::BoxKind::Question:
    case prompts::BoxKind::YesNo: return "question";
  }
  // Reached only for values outside the enumeration.
  return "message";
}

// Prints the lines of `text` (UTF-8) after a label, continuation lines indented.
void printBlock(const char* label, const std::string& text) {
  std::string out = std::string("qmt-admin: ") + label + ": ";
  // Continuation lines are indented by the width of the "qmt-admin: label: " prefix, so they align
  // under the text.
  const std::string indent(out.size(), ' ');
  for (char c : text) {
    out += c;
    if (c == '\n') out += indent;
  }
  while (!out.empty() && (out.back() == ' ' || out.back() == '\n')) out.pop_back();
  std::fprintf(stderr, "%s\n", out.c_str());
}

class ConsoleProgress : public launcher::ProgressSink {
 public:
  void status(const std::string& text) override {
    // Status texts arrive in the legacy code page and are converted to UTF-8 for the terminal.
    std::printf("[%3ld%%] %s\n", percent(), dbtool::toUtf8(text).c_str());
    std::fflush(stdout);
  }
  void setRange(long lower, long upper) override {
    m_lower = lower;
    m_upper = upper;
  }
  void setPosition(long position) override { m_position = position; }
  bool cancelRequested() override {
    if (g_cancelPressed == 0) return false;
    g_cancelPressed = 0;
    // Consuming a press re-arms the handler, so the next Ctrl-C again asks for cancel instead of
    // ending the program.
    std::signal(SIGINT, onInterrupt);
    return true;
  }

 private:
  long percent() const {
    if (m_upper <= m_lower) return 0;
    if (m_position >= m_upper) return 100;
    // Example: range 0–250 at position 100 gives 100*100/250 = 40. A position at or past the upper
    // bound prints 100; an empty or inverted range prints 0.
    return ((m_position - m_lower) * 100 / (m_upper - m_lower)) % 100;
  }
  long m_lower = 0, m_upper = 0, m_position = 0;
};

class ConsoleStatus : public launcher::StatusWindow {
 public:
  // Both texts go through one ConsoleProgress that never receives a range, so its lines show 0%.
  void setStatus(const std::string& text) override { m_lines.status(text); }
  void setName(const std::string& text) override { m_lines.status(text); }
  bool checkCancel() override { return m_lines.cancelRequested(); }

 private:
  ConsoleProgress m_lines;
};

}  // namespace

std::unique_ptr<launcher::StatusWindow> ConsoleTransferWindows::createStatus(const std::string& caption) {
  std::printf("== %s ==\n", dbtool::toUtf8(caption).c_str());
  std::fflush(stdout);
  return std::make_unique<ConsoleStatus>();
}

int ConsoleMessageBox::box(prompts::BoxKind kind, const std::string& text, const std::string& title) {
  (void)title;  // a terminal has no title bar
  const bool asks = kind == prompts::BoxKind::Question || kind == prompts::BoxKind::YesNo;
  std::string shown = text;
  // The decided answer is printed with the question, so a script's log shows what was chosen.
  if (asks) shown += m_answerYes ? " -> Yes (--yes)" : " -> No (no --yes)";
  printBlock(kindLabel(kind), shown);
  if (!asks) return prompts::kButtonOk;
  return m_answerYes ? prompts::kButtonYes : prompts::kButtonNo;
}

void ConsoleMessageBox::fatal(const std::string& text) { printBlock("fatal", text); }

// Installing the handler here means Ctrl-C only requests cancel once a progress factory exists.
ConsoleProgressFactory::ConsoleProgressFactory() { std::signal(SIGINT, onInterrupt); }

std::unique_ptr<launcher::ProgressSink> ConsoleProgressFactory::create(const std::string& caption) {
  std::printf("== %s ==\n", dbtool::toUtf8(caption).c_str());
  std::fflush(stdout);
  return std::make_unique<ConsoleProgress>();
}

}  // namespace admin
