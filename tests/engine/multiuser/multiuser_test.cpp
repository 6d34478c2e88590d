// multiuser_test.cpp: several processes on one table at once (appends under
// the append lock, changes under record locks), locks between handles,
// processes killed in the middle of their appends, and stations killed in
// the middle of an index change (at a chosen write step, or at random), after
// which the next station's writes are refused until file maintenance and
// nothing acknowledged is lost. These are the slow tier (CTest label "fault").
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <set>
#include <string>
#include <thread>

#include "cdx/compound_index.h"
#include "cdx/write_steps.h"
#include "engine/engine.h"
#include "engine/table.h"
#include "support/temp_dir.h"

namespace {

const std::vector<engine::FieldSpec> kFields = {
    {"ID", 'C', 10, 0}, {"OWNER", 'C', 2, 0}, {"HITS", 'N', 8, 0}, {"MARK", 'C', 8, 0}};
const std::vector<engine::TagSpec> kTags = {
    {"ID", "ID", ".NOT. DELETED()", false, false},
    {"MARK", "MARK+ID", ".NOT. DELETED()", false, false},
    {"OWNER", "OWNER+ID", "", false, true}};

int runDbfcheck(const std::string& table) {
  std::string cmd = testsupport::binDir() + "/dbfcheck " + table + " > " + table + ".check.txt 2>&1";
  int rc = std::system(cmd.c_str());
  return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

std::string checkOutput(const std::string& table) {
  std::string cmd = "cat " + table + ".check.txt";
  std::string out;
  if (FILE* p = ::popen(cmd.c_str(), "r")) {
    char buf[4096];
    while (std::size_t n = std::fread(buf, 1, sizeof buf, p)) out.append(buf, n);
    ::pclose(p);
  }
  return out;
}

void createTable(const std::string& path, int records) {
  engine::Engine e;
  engine::Table* t = e.create(path, kFields, kTags);
  ASSERT_NE(t, nullptr) << e.lastErrorMessage();
  for (int i = 0; i < records; ++i) {
    ASSERT_TRUE(t->appendStart().ok());
    t->blank();
    ASSERT_TRUE(t->field("ID")->assign("S" + std::to_string(i)).ok());
    ASSERT_TRUE(t->field("OWNER")->assign("S").ok());
    ASSERT_TRUE(t->field("HITS")->assignLong(0).ok());
    ASSERT_TRUE(t->append().ok());
  }
  ASSERT_EQ(e.closeAll(), 0);
}

// One station's work: `operations` steps, each an append or a change of a
// random record (lock, reread, count a hit, new key, write, unlock).
int station(const std::string& path, int id, int operations, int* appendsOut) {
  engine::Engine e;
  engine::Table* t = e.open(path);
  if (t == nullptr) return 10;
  std::mt19937 rng(static_cast<unsigned>(id) * 7919u);
  int appends = 0;
  for (int op = 0; op < operations; ++op) {
    if (rng() % 3 == 0) {
      if (!t->lockAppend().ok()) return 11;
      if (!t->appendStart().ok()) return 12;
      t->blank();
      (void)t->field("ID")->assign("P" + std::to_string(id) + "-" + std::to_string(appends));
      (void)t->field("OWNER")->assign("P" + std::to_string(id));
      (void)t->field("HITS")->assignLong(0);
      if (!t->append().ok()) return 13;
      t->unlock();
      ++appends;
    } else {
      std::uint32_t count = t->recordCount();
      std::uint32_t r = 1 + static_cast<std::uint32_t>(rng() % count);
      if (!t->lockRecord(r).ok()) return 14;
      if (!t->go(r).ok()) return 15;  // go() reads the record under our lock
      (void)t->field("HITS")->assignLong(t->field("HITS")->asLong() + 1);
      (void)t->field("MARK")->assign(std::to_string(rng() % 100000));
      if (!t->write().ok()) return 16;
      t->unlock();
    }
  }
  *appendsOut = appends;
  return e.closeAll() == 0 ? 0 : 17;
}

TEST(MultiUser, FourProcessesAppendAndChangeOneTableWithoutLosingAWrite) {
  testsupport::TempDir dir;
  const std::string path = dir.file("SHARED.dbf");
  const int initial = 200, processes = 4, operations = 2000;
  createTable(path, initial);

  std::vector<pid_t> children;
  int pipes[processes][2];
  for (int p = 0; p < processes; ++p) {
    ASSERT_EQ(::pipe(pipes[p]), 0);
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      int appends = 0;
      int rc = station(path, p + 1, operations, &appends);
      (void)!::write(pipes[p][1], &appends, sizeof appends);
      ::_exit(rc);
    }
    children.push_back(pid);
  }
  int totalAppends = 0;
  for (int p = 0; p < processes; ++p) {
    int status = 0;
    ASSERT_EQ(::waitpid(children[static_cast<std::size_t>(p)], &status, 0), children[static_cast<std::size_t>(p)]);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "station " << p + 1;
    int appends = 0;
    ASSERT_EQ(::read(pipes[p][0], &appends, sizeof appends), static_cast<ssize_t>(sizeof appends));
    totalAppends += appends;
  }

  engine::Engine e;
  engine::Table* t = e.open(path);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->recordCount(), static_cast<std::uint32_t>(initial + totalAppends));
  long hits = 0;
  std::set<std::string> ids;
  for (std::uint32_t r = 1; r <= t->recordCount(); ++r) {
    ASSERT_TRUE(t->go(r).ok());
    hits += t->field("HITS")->asLong();
    ids.insert(t->field("ID")->str());
  }
  EXPECT_EQ(hits, static_cast<long>(processes) * operations - totalAppends);  // no change lost
  EXPECT_EQ(ids.size(), t->recordCount());                                     // no append lost or doubled
  ASSERT_EQ(e.closeAll(), 0);
  EXPECT_EQ(runDbfcheck(path), 0) << checkOutput(path);
}

TEST(MultiUser, LocksExcludeOtherHandlesAndLockAttemptsAreHonoured) {
  testsupport::TempDir dir;
  const std::string path = dir.file("LOCKS.dbf");
  createTable(path, 5);
  engine::Engine a, b;
  b.settings().lockAttempts = 1;
  engine::Table* ta = a.open(path);
  engine::Table* tb = b.open(path);
  ASSERT_NE(ta, nullptr);
  ASSERT_NE(tb, nullptr);

  ASSERT_TRUE(ta->lockRecord(3).ok());
  EXPECT_EQ(tb->lockRecord(3).engineError(), engine::kResultLocked);
  EXPECT_TRUE(tb->lockRecord(4).ok());
  EXPECT_EQ(tb->lockFile().engineError(), engine::kResultLocked);  // a record of it is taken
  ASSERT_TRUE(tb->go(3).ok());
  ASSERT_TRUE(tb->field("HITS")->assignLong(9).ok());
  EXPECT_EQ(tb->write().engineError(), engine::kResultLocked);  // writing needs the record
  tb->unlock();
  ta->unlock();

  ASSERT_TRUE(ta->lockFile().ok());
  EXPECT_EQ(tb->lockRecord(1).engineError(), engine::kResultLocked);
  EXPECT_EQ(tb->lockAppend().engineError(), engine::kResultLocked);
  // Two tries 30 ms apart still fail while the lock is held...
  b.settings().lockAttempts = 2;
  b.settings().lockDelayMs = 30;
  EXPECT_EQ(tb->lockAppend().engineError(), engine::kResultLocked);
  // ...and a waiting request is granted as soon as the holder lets go.
  b.settings().lockAttempts = -1;
  std::thread release([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ta->unlock();
  });
  EXPECT_TRUE(tb->lockAppend().ok());
  release.join();
  tb->unlock();

  // A table open here cannot be opened exclusively elsewhere, and the reverse.
  engine::Engine c;
  c.settings().accessMode = 1;
  c.settings().errOpen = false;
  EXPECT_EQ(c.open(path), nullptr);
  EXPECT_EQ(c.errorCode(), engine::kErrOpen);
  ASSERT_EQ(a.closeAll(), 0);
  ASSERT_EQ(b.closeAll(), 0);
  engine::Table* excl = c.open(path);
  ASSERT_NE(excl, nullptr);
  EXPECT_EQ(a.open(path), nullptr);
}

TEST(MultiUser, AppendsAndIndexChangesOfAnotherStationAreSeenAtTheNextPositioning) {
  testsupport::TempDir dir;
  const std::string path = dir.file("SEEN.dbf");
  createTable(path, 3);
  engine::Engine a, b;
  engine::Table* ta = a.open(path);
  engine::Table* tb = b.open(path);
  ASSERT_NE(ta, nullptr);
  ASSERT_NE(tb, nullptr);
  tb->select(tb->tag("ID"));
  EXPECT_EQ(tb->seek("X").value(), engine::SeekOutcome::EndOfFile);

  ASSERT_TRUE(ta->appendStart().ok());
  ta->blank();
  ASSERT_TRUE(ta->field("ID")->assign("X1").ok());
  ASSERT_TRUE(ta->append().ok());
  EXPECT_EQ(tb->recordCount(), 4u);
  EXPECT_EQ(tb->seek("X").value(), engine::SeekOutcome::Found);
  EXPECT_EQ(tb->recordNumber(), 4u);

  // A key changed there moves the record here.
  ASSERT_TRUE(ta->go(1).ok());
  ASSERT_TRUE(ta->field("ID")->assign("Z9").ok());
  ASSERT_TRUE(ta->write().ok());
  ASSERT_TRUE(tb->bottom().ok());
  EXPECT_EQ(tb->recordNumber(), 1u);
  EXPECT_EQ(tb->field("ID")->str(), "Z9        ");
  // A record deleted there leaves the filtered tag here.
  ASSERT_TRUE(ta->go(4).ok());
  ta->markDeleted();
  ASSERT_TRUE(ta->write().ok());
  EXPECT_EQ(tb->seek("X").value(), engine::SeekOutcome::After);
}

// Kills a process that appends without end, then checks what it left.
void killMidAppends(int accessMode, const std::string& path) {
  createTable(path, 10);
  pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    engine::Engine e;
    e.settings().accessMode = accessMode;
    e.settings().indexCacheBytes = 64 * 1024;  // small cache: pages go to disk all the time
    engine::Table* t = e.open(path);
    if (t == nullptr) ::_exit(1);
    for (long i = 0;; ++i) {
      if (!t->appendStart().ok()) ::_exit(2);
      t->blank();
      (void)t->field("ID")->assign("K" + std::to_string(i * 7919 % 100003));
      (void)t->field("MARK")->assign(std::to_string(i));
      if (!t->append().ok()) ::_exit(3);
    }
  }
  // Let it write a good part of a few thousand records, then kill it.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  ASSERT_EQ(::kill(pid, SIGKILL), 0);
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFSIGNALED(status));

  engine::Engine e;
  e.settings().accessMode = 1;
  engine::Table* t = e.open(path);
  ASSERT_NE(t, nullptr) << e.lastErrorMessage();
  EXPECT_GT(t->recordCount(), 10u);
  ASSERT_TRUE(t->reindex().ok());
  ASSERT_EQ(e.closeAll(), 0);
}

TEST(MultiUser, AProcessKilledInTheMiddleOfAppendsLeavesATableThatAReindexMakesConsistent) {
  testsupport::TempDir dir;
  for (int accessMode : {0, 1}) {
    SCOPED_TRACE(accessMode == 0 ? "shared" : "exclusive");
    const std::string path = dir.file(accessMode == 0 ? "KILLS.dbf" : "KILLX.dbf");
    killMidAppends(accessMode, path);
    // A kill between writing a record and counting it (always possible;
    // likelier in exclusive use, which counts a window at a time) leaves the
    // header counting fewer records than the file holds: the launcher's header
    // repair counts them again. The index must agree with the counted records.
    const int rc = runDbfcheck(path);
    const std::string out = checkOutput(path);
    std::size_t indexProblems = 0;
    for (std::size_t at = out.find("PROBLEM:"); at != std::string::npos; at = out.find("PROBLEM:", at + 1))
      if (out.compare(at, 23, "PROBLEM: the file size ") != 0) ++indexProblems;
    EXPECT_EQ(indexProblems, 0u) << out;
    EXPECT_NE(out.find("Tag ID"), std::string::npos) << out;
    EXPECT_LE(rc, 1);
  }
}

// ---------------------------------------------------------------- dead writers

engine::cdx::WriteStep g_stopStep;
int g_stopAt = 0;  // 0: no stop by step (the parent kills at a moment)
int g_stepsSeen = 0;

void stopAtChosenStep(engine::cdx::WriteStep step) {
  if (g_stopAt > 0 && step == g_stopStep && ++g_stepsSeen == g_stopAt) ::kill(::getpid(), SIGKILL);
}

// A station at work until it is killed: appends of scattered IDs (each one
// acknowledged on `ackFd` once append() returned), key changes of other
// records and deletions of initial ones, with a small index cache so that
// pages also go out in the middle of changes. Exits 5 if never killed.
[[noreturn]] void writeUntilKilled(const std::string& path, int round, int initial, int ackFd) {
  engine::cdx::setWriteStepHook(&stopAtChosenStep);
  engine::Engine e;
  e.settings().indexCacheBytes = 64 * 1024;
  engine::Table* t = e.open(path);
  if (t == nullptr) ::_exit(1);
  std::mt19937 rng(static_cast<unsigned>(round) * 31u + 7u);
  for (int i = 0; i < 20000; ++i) {
    if (i % 3 == 2) {
      const std::uint32_t r = 1 + static_cast<std::uint32_t>(rng() % t->recordCount());
      if (!t->lockRecord(r).ok() || !t->go(r).ok()) ::_exit(2);
      (void)t->field("MARK")->assign(std::to_string(rng() % 100000));
      (void)t->field("HITS")->assignLong(t->field("HITS")->asLong() + 1);
      if (!t->write().ok()) ::_exit(3);
      t->unlock();
    } else if (i % 7 == 6) {
      const std::uint32_t r = 1 + static_cast<std::uint32_t>(rng() % static_cast<std::uint32_t>(initial));
      if (!t->lockRecord(r).ok() || !t->go(r).ok()) ::_exit(2);
      t->markDeleted();
      if (!t->write().ok()) ::_exit(3);
      t->unlock();
    } else {
      const std::string id = "A" + std::to_string((round * 100000L + i) * 7919L % 1000003L);
      if (!t->appendStart().ok()) ::_exit(4);
      t->blank();
      (void)t->field("ID")->assign(id);
      (void)t->field("OWNER")->assign("D");
      (void)t->field("MARK")->assign(std::to_string(i));
      if (!t->append().ok()) ::_exit(4);
      const std::string line = id + "\n";
      if (::write(ackFd, line.data(), line.size()) != static_cast<ssize_t>(line.size())) ::_exit(6);
    }
  }
  ::_exit(5);
}

std::vector<std::string> readLines(int fd) {
  std::string all;
  char buffer[4096];
  for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) all.append(buffer, static_cast<std::size_t>(n));
  std::vector<std::string> lines;
  for (std::size_t at = 0, end; (end = all.find('\n', at)) != std::string::npos; at = end + 1)
    lines.push_back(all.substr(at, end - at));
  return lines;
}

// Stations killed (SIGKILL) in the middle of index changes: right after a
// chosen write step of a change (the mark set, a run of pages written), and
// at random moments (DEAD_WRITER_KILLS of them, 3 unless set: a longer soak
// by hand). After each kill the next station opens the table in shared use:
// it reads, and its append is refused with the file-maintenance message
// (before the record is written) when the index holds an unfinished change,
// and taken when it does not; then maintenance reindexes, the table checks
// clean and every acknowledged record is found under its key.
TEST(MultiUser, AStationKilledInTheMiddleOfAnIndexChangeIsNoticedAndNothingAcknowledgedIsLost) {
  using engine::cdx::WriteStep;
  struct Kill {
    const char* when;
    WriteStep step;
    int occurrence;  // 0: killed at a random moment
  };
  std::vector<Kill> kills = {{"after setting the change mark", WriteStep::ChangeMarked, 40},
                             {"after a run of pages", WriteStep::PagesWritten, 90},
                             {"after a run of pages", WriteStep::PagesWritten, 211}};
  const char* soak = std::getenv("DEAD_WRITER_KILLS");
  for (int k = 0, n = soak != nullptr ? std::atoi(soak) : 3; k < n; ++k) kills.push_back({"at a random moment", {}, 0});

  testsupport::TempDir dir;
  const std::string path = dir.file("DEAD.dbf");
  const int initial = 200;
  createTable(path, initial);
  std::set<std::string> acknowledged;
  std::mt19937 rng(std::random_device{}());
  int refused = 0;
  for (std::size_t round = 0; round < kills.size(); ++round) {
    const Kill& kill = kills[round];
    SCOPED_TRACE("kill " + std::to_string(round + 1) + " " + kill.when);
    int ack[2];
    ASSERT_EQ(::pipe(ack), 0);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      ::close(ack[0]);
      g_stopStep = kill.step;
      g_stopAt = kill.occurrence;
      writeUntilKilled(path, static_cast<int>(round), initial, ack[1]);
    }
    ::close(ack[1]);
    if (kill.occurrence == 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20 + rng() % 150));
      ::kill(pid, SIGKILL);
    }
    const std::vector<std::string> ids = readLines(ack[0]);  // ends when the station is dead
    ::close(ack[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the station ended by itself: exit " << WEXITSTATUS(status);
    acknowledged.insert(ids.begin(), ids.end());

    // Without a mark the dead station's index must be whole (a record of it
    // may lack its keys: that is for the comparison with the records).
    bool marked = false;
    {
      auto index = engine::cdx::CompoundIndex::open(dir.file("DEAD.cdx"), engine::cdx::OpenOptions{false, true});
      ASSERT_TRUE(index.ok()) << index.status().message();
      marked = (*index)->hasUnfinishedChange();
      ASSERT_TRUE((*index)->beginRead().ok());
      for (int tag = 0; !marked && tag < static_cast<int>((*index)->tags().size()); ++tag) {
        engine::cdx::TagCheckReport report;
        ASSERT_TRUE((*index)->check(tag, nullptr, &report).ok());
        EXPECT_TRUE(report.problems.empty()) << "unmarked damage: " << report.problems.front();
      }
      (*index)->endRead();
    }

    // The next station: it reads on; its write is refused exactly when the mark is set.
    bool unfinished = false;
    {
      engine::Engine e;
      engine::Table* t = e.open(path);
      ASSERT_NE(t, nullptr) << e.lastErrorMessage();
      ASSERT_TRUE(t->go(1).ok());
      t->select(t->tag("ID"));
      (void)t->seek("A");  // a half-made tree may give an error here, never a crash
      const std::uint32_t before = t->recordCount();
      ASSERT_TRUE(t->appendStart().ok());
      t->blank();
      const std::string id = "N" + std::to_string(round);
      (void)t->field("ID")->assign(id);
      engine::Status st = t->append();
      if (st.ok()) {
        acknowledged.insert(id);
      } else {
        unfinished = true;
        ++refused;
        EXPECT_EQ(st.engineError(), engine::kErrIndex) << st.message();
        EXPECT_NE(st.message().find("file maintenance"), std::string::npos) << st.message();
        EXPECT_EQ(t->recordCount(), before) << "a refused append wrote its record";
      }
      std::printf("kill %zu (%s, %zu appends acknowledged): the next station's append %s\n", round + 1, kill.when,
                  ids.size(), st.ok() ? "was taken" : ("was refused: " + st.message()).c_str());
      ASSERT_EQ(e.closeAll(), 0);
    }
    EXPECT_EQ(unfinished, marked);
    if (kill.occurrence > 0) {
      EXPECT_TRUE(unfinished) << "the half-made change went unnoticed";
    }

    // File maintenance: reindex; then the table checks clean.
    {
      engine::Engine e;
      e.settings().accessMode = 1;
      engine::Table* t = e.open(path);
      ASSERT_NE(t, nullptr) << e.lastErrorMessage();
      ASSERT_TRUE(t->reindex().ok());
      ASSERT_EQ(e.closeAll(), 0);
    }
    const int rc = runDbfcheck(path);
    const std::string out = checkOutput(path);
    std::size_t indexProblems = 0;
    for (std::size_t at = out.find("PROBLEM:"); at != std::string::npos; at = out.find("PROBLEM:", at + 1))
      if (out.compare(at, 23, "PROBLEM: the file size ") != 0) ++indexProblems;  // see the test above
    EXPECT_EQ(indexProblems, 0u) << out;
    EXPECT_LE(rc, 1) << out;
    engine::Engine e;
    engine::Table* t = e.open(path);
    ASSERT_NE(t, nullptr);
    t->select(t->tag("ID"));
    for (const std::string& id : acknowledged) {
      auto found = t->seek(id);
      ASSERT_TRUE(found.ok()) << found.status().message();
      EXPECT_EQ(*found, engine::SeekOutcome::Found) << "acknowledged record " << id << " lost";
    }
    ASSERT_EQ(e.closeAll(), 0);
  }
  EXPECT_GE(refused, 3);
}

}  // namespace
