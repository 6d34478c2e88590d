// lock_waiter.cpp: see dbtool/lock_waiter.h. The console key test puts the
// terminal into non-canonical mode (keys arrive without Enter, no echo) for
// the length of the wait only, and reads standard input without blocking.
#include "dbtool/lock_waiter.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <thread>

namespace dbtool {

namespace {

LockWaitPrompt* g_prompt = nullptr;
constexpr int kEscape = 27;

// Keys typed at the console while a wait lasts.
class ConsoleKeys {
 public:
  ConsoleKeys() {
    // A program in the background must leave the terminal alone (changing
    // its mode would stop the program).
    if (::isatty(STDIN_FILENO) != 1 || ::tcgetpgrp(STDIN_FILENO) != ::getpgrp() ||
        ::tcgetattr(STDIN_FILENO, &m_saved) != 0)
      return;
    termios raw = m_saved;
    raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
    raw.c_cc[VMIN] = 0;
    raw.c_cc[VTIME] = 0;
    m_active = ::tcsetattr(STDIN_FILENO, TCSANOW, &raw) == 0;
  }
  ~ConsoleKeys() {
    if (m_active) (void)::tcsetattr(STDIN_FILENO, TCSANOW, &m_saved);
  }
  ConsoleKeys(const ConsoleKeys&) = delete;
  ConsoleKeys& operator=(const ConsoleKeys&) = delete;

  // True when Esc is among the keys waiting; the others are dropped.
  bool escapePressed() {
    if (!m_active) return false;
    bool escape = false;
    pollfd p{STDIN_FILENO, POLLIN, 0};
    while (::poll(&p, 1, 0) == 1 && (p.revents & POLLIN) != 0) {
      unsigned char c = 0;
      if (::read(STDIN_FILENO, &c, 1) != 1) break;
      if (c == kEscape) escape = true;
    }
    return escape;
  }

 private:
  termios m_saved{};
  bool m_active = false;
};

}  // namespace

void setLockWaitPrompt(LockWaitPrompt* prompt) { g_prompt = prompt; }
LockWaitPrompt* lockWaitPrompt() { return g_prompt; }

LockWaitOutcome waitForLock(const std::function<engine::Status()>& request, const std::string& tableName,
                            long recordNumber) {
  engine::Status st = request();
  if (st.ok()) return LockWaitOutcome::Granted;
  if (!st.isLocked()) return LockWaitOutcome::Failed;

  ConsoleKeys keys;
  LockWaitPrompt* prompt = g_prompt;
  bool shown = false;
  LockWaitOutcome outcome = LockWaitOutcome::Failed;
  for (int retries = 0;; ++retries) {
    if (keys.escapePressed() || (shown && prompt->cancelled())) {
      outcome = LockWaitOutcome::Cancelled;
      break;
    }
    std::this_thread::sleep_for(kLockRetryDelay);
    st = request();
    if (st.ok()) {
      outcome = LockWaitOutcome::Granted;
      break;
    }
    if (!st.isLocked()) break;
    if (prompt != nullptr && !shown && retries + 1 >= kRetriesBeforePrompt) {
      prompt->show(tableName, recordNumber);
      shown = true;
    }
  }
  if (shown) prompt->close();
  return outcome;
}

}  // namespace dbtool
