// lock_waiter.h: the lock retry loop of the table helpers. A lock request is
// tried once; while another user holds the lock it is tried again every
// 200 ms, without an upper bound, until it is granted, fails otherwise, or
// the user gives up:
// - at a console (standard input is a terminal) by pressing Esc (any other
//   key is read and dropped);
// - in a program with windows through the LockWaitPrompt it installs: after
//   about one second of waiting the loop shows it with the table's name and
//   the record number, polls it at every retry, and closes it when the wait
//   ends. Its cancel ("取消") button ends the wait as Esc does.
// Without a console and without a prompt the wait ends only when the lock
// is granted or another failure occurs.
#pragma once

#include <chrono>
#include <functional>
#include <string>

#include "engine/status.h"

namespace dbtool {

class LockWaitPrompt {
 public:
  virtual ~LockWaitPrompt() = default;
  // Shows the waiting window naming the table and the record (0 for the
  // whole table or the append position).
  virtual void show(const std::string& tableName, long recordNumber) = 0;
  // Polled at every retry once shown: true after the user pressed cancel.
  virtual bool cancelled() = 0;
  // The wait has ended (granted, failed or cancelled).
  virtual void close() = 0;
};

// The program's prompt (null: none). The library does not own it.
void setLockWaitPrompt(LockWaitPrompt* prompt);
LockWaitPrompt* lockWaitPrompt();

inline constexpr std::chrono::milliseconds kLockRetryDelay{200};
// Retries before the prompt is shown: 5 x 200 ms = 1 s.
inline constexpr int kRetriesBeforePrompt = 5;

enum class LockWaitOutcome { Granted, Failed, Cancelled };

// Runs the loop. `request` makes one lock try: ok when granted, Locked while
// another user holds the lock, anything else is a failure.
LockWaitOutcome waitForLock(const std::function<engine::Status()>& request, const std::string& tableName,
                            long recordNumber);

}  // namespace dbtool
