// lock_test.cpp: the lock retry loop against a lock held by another process
// (a forked child with its own engine handle), the waiting window's cancel,
// and rec_lock1 with no record. The child holds its lock for a few hundred
// milliseconds; the checks are on outcomes, never on times.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <thread>

#include "dbtool/library_fixture.h"
#include "dbtool/lock_waiter.h"

namespace {

using dbtooltest::LibraryTest;

// Runs `holdLock` in a child process that keeps the lock for `holdMs` (or
// until killed when holdMs < 0) and returns once the child holds it.
pid_t startHolder(const std::string& table, const std::function<engine::Status(engine::Table*)>& holdLock, int holdMs) {
  // The pipe makes the parent wait until the child reports 'y' (lock held) or 'n', so the parent's
  // call is sure to meet a lock that is already held.
  int ready[2];
  EXPECT_EQ(::pipe(ready), 0);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(ready[0]);
    // A separate Engine in the child makes its lock belong to another process from the parent's
    // point of view.
    engine::Engine e;
    engine::Table* t = e.open(table);
    const bool held = t != nullptr && holdLock(t).ok();
    const char c = held ? 'y' : 'n';
    (void)::write(ready[1], &c, 1);
    // With a negative holdMs the child waits in pause until reap kills it. Otherwise it sleeps,
    // unlocks and leaves through _exit, which skips the parent's copied cleanup code.
    if (holdMs < 0) ::pause();
    std::this_thread::sleep_for(std::chrono::milliseconds(holdMs));
    t->unlock();
    ::_exit(0);
  }
  ::close(ready[1]);
  char c = 0;
  EXPECT_EQ(::read(ready[0], &c, 1), 1);
  ::close(ready[0]);
  EXPECT_EQ(c, 'y') << "the child holds its lock";
  return pid;
}

// Kill is needed only for a child left in pause. waitpid collects the child's exit, so no process
// is left behind between cases.
void reap(pid_t pid, bool kill) {
  if (kill) ::kill(pid, SIGKILL);
  int status = 0;
  ::waitpid(pid, &status, 0);
}

// childLock is the lock the child holds, and call is the library call that must wait until the
// child lets go of it.
struct LockCase {
  const char* name;
  std::function<engine::Status(engine::Table*)> childLock;
  std::function<int(Code4*, DATA4St*)> call;
};

// In each case the child holds its lock for 300 ms and the call must still return 0. For the
// "whole table" case the child holds only record 2, yet fil_lock1 waits for it.
TEST_F(LibraryTest, LockLoopWaitsForTheOtherProcessToLetGo) {
  dbtooltest::makeKeyTable("LCK", {"A", "B"});
  const LockCase cases[] = {
      {"record lock", [](engine::Table* t) { return t->lockRecord(1); },
       [](Code4* c, DATA4St* d) { return rec_lock1(c, d, 1, ".\\x", 1); }},
      {"append lock", [](engine::Table* t) { return t->lockAppend(); },
       [](Code4* c, DATA4St* d) { return add_rec1(c, d, ".\\x", 2); }},
      {"whole table", [](engine::Table* t) { return t->lockRecord(2); },
       [](Code4* c, DATA4St* d) { return fil_lock1(c, d, ".\\x", 3); }},
  };
  DATA4St* t = nullptr;
  TAG4St* tag = nullptr;
  ASSERT_EQ(net_use1(&code, &t, &tag, "LCK", ".\\x", 1), 0);
  for (const LockCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::uint32_t countBefore = t->recordCount();
    const pid_t holder = startHolder(dir.file("LCK.dbf"), c.childLock, 300);
    // The library's retry loop runs with lock attempts set to -1, and the value must still be -1
    // afterwards.
    code.setLockAttempts(-1);
    EXPECT_EQ(c.call(&code, t), 0);
    EXPECT_EQ(code.lockAttempts(), -1) << "restored after the loop";
    reap(holder, false);
    if (std::string(c.name) == "append lock") {
      EXPECT_EQ(t->recordCount(), countBefore + 1);
    }
    // Releases every lock so the next case starts with none held.
    unlock_all2(&code);
  }
}

// Records what the waiting window was shown for, and reports a cancel on the second poll.
class CancellingPrompt : public dbtool::LockWaitPrompt {
 public:
  void show(const std::string& table, long record) override {
    shownFor = table;
    shownRecord = record;
    ++shows;
  }
  bool cancelled() override { return ++polls >= 2; }
  void close() override { ++closes; }
  std::string shownFor;
  long shownRecord = -1;
  int shows = 0, polls = 0, closes = 0;
};

// The child holds record 2 until killed. rec_lock1 shows the window once for LCK record 2, is
// cancelled on the second poll, closes the window and returns -1 without the lock.
TEST_F(LibraryTest, WaitingWindowCancelFailsTheCall) {
  dbtooltest::makeKeyTable("LCK", {"A", "B"});
  DATA4St* t = nullptr;
  TAG4St* tag = nullptr;
  ASSERT_EQ(net_use1(&code, &t, &tag, "LCK", ".\\x", 1), 0);
  CancellingPrompt prompt;
  dbtool::setLockWaitPrompt(&prompt);
  const pid_t holder = startHolder(dir.file("LCK.dbf"), [](engine::Table* x) { return x->lockRecord(2); }, -1);
  EXPECT_EQ(rec_lock1(&code, t, 2, ".\\x", 5), -1);
  dbtool::setLockWaitPrompt(nullptr);
  reap(holder, true);
  EXPECT_EQ(prompt.shows, 1);
  EXPECT_EQ(prompt.shownFor, "LCK");
  EXPECT_EQ(prompt.shownRecord, 2);
  EXPECT_EQ(prompt.polls, 2);
  EXPECT_EQ(prompt.closes, 1);
  EXPECT_FALSE(t->holdsRecordLock(2));
}

TEST_F(LibraryTest, RecordLockOfNoRecordFailsWithoutARequest) {
  dbtooltest::makeKeyTable("LCK", {"A"});
  DATA4St* t = nullptr;
  TAG4St* tag = nullptr;
  ASSERT_EQ(net_use1(&code, &t, &tag, "LCK", ".\\x", 1), 0);
  CancellingPrompt prompt;
  dbtool::setLockWaitPrompt(&prompt);
  EXPECT_EQ(rec_lock1(&code, t, 0, ".\\x", 7), -1);
  EXPECT_EQ(rec_lock1(&code, t, -3, ".\\x", 8), -1);
  dbtool::setLockWaitPrompt(nullptr);
  EXPECT_EQ(cur_line, 8u);
  EXPECT_EQ(prompt.shows, 0);
  EXPECT_EQ(rec_lock1(&code, t, 1, ".\\x", 9), 0);
  EXPECT_TRUE(t->holdsRecordLock(1));
}

}  // namespace
