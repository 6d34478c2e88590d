// multiuser_test.cpp: several processes on one table at once (appends under
// the append lock, changes under record locks), locks between handles, and
// processes killed in the middle of their appends. These are the slow tier
// (CTest label "fault").
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <random>
#include <set>
#include <string>
#include <thread>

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

}  // namespace
