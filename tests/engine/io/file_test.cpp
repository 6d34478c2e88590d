// file_test.cpp: positioned reads and writes, and byte-range locks that two
// File objects of one process see as two users (as two stations would).
#include <gtest/gtest.h>

#include "io/file.h"
#include "io/lock_offsets.h"
#include "support/temp_dir.h"

namespace {

using engine::io::File;
using engine::io::LockKind;
using engine::io::OpenMode;
using engine::io::kAppendLockOffset;
using engine::io::kOpenModeLockOffset;
using engine::io::recordLockOffset;

// A write at offset 10 in a new, empty file grows it to 15 bytes (10 + 5), with the gap before it
// counted in the size.
TEST(File, ReadsWritesAndReportsShortReads) {
  testsupport::TempDir dir;
  auto f = File::open(dir.file("a.bin"), OpenMode::CreateNew);
  ASSERT_TRUE(f.ok());
  ASSERT_TRUE(f->writeAt(10, "hello", 5).ok());
  EXPECT_EQ(f->size().value(), 15u);
  char buf[5];
  ASSERT_TRUE(f->readExact(10, buf, 5).ok());
  EXPECT_EQ(std::string(buf, 5), "hello");
  // Five bytes from offset 12 would need bytes 12 to 16, but the file ends at 15, so readExact
  // fails with kErrRead and names the offset instead of returning the 3 bytes it has.
  auto st = f->readExact(12, buf, 5);
  EXPECT_FALSE(st.ok());
  EXPECT_EQ(st.engineError(), engine::kErrRead);
  EXPECT_NE(st.message().find("offset 12"), std::string::npos);
  // CreateNew refuses a path that already exists.
  EXPECT_FALSE(File::open(dir.file("a.bin"), OpenMode::CreateNew).ok());
  // ReadWrite never creates a file, so a missing path fails as NotFound with kErrOpen.
  auto missing = File::open(dir.file("none"), OpenMode::ReadWrite);
  EXPECT_EQ(missing.status().code(), engine::StatusCode::NotFound);
  EXPECT_EQ(missing.status().engineError(), engine::kErrOpen);
}

TEST(File, LocksOfOneHandleExcludeAnotherHandle) {
  testsupport::TempDir dir;
  auto a = File::open(dir.file("t"), OpenMode::CreateNew);
  auto b = File::open(dir.file("t"), OpenMode::ReadWrite);
  ASSERT_TRUE(a.ok() && b.ok());
  ASSERT_TRUE(a->lock(recordLockOffset(1), 1, LockKind::Exclusive, false).ok());
  // isLocked marks a conflict with another handle, as opposed to an I/O error.
  EXPECT_TRUE(b->lock(recordLockOffset(1), 1, LockKind::Exclusive, false).isLocked());
  EXPECT_TRUE(b->lock(recordLockOffset(2), 1, LockKind::Exclusive, false).ok());  // another record is free
  ASSERT_TRUE(a->lock(kOpenModeLockOffset, 1, LockKind::Shared, false).ok());
  EXPECT_TRUE(b->lock(kOpenModeLockOffset, 1, LockKind::Shared, false).ok());  // readers share
  // An exclusive lock is refused while another handle still holds a shared lock on the same byte.
  EXPECT_TRUE(b->lock(kOpenModeLockOffset, 1, LockKind::Exclusive, false).isLocked());
  a->unlock(recordLockOffset(1), 1);
  EXPECT_TRUE(b->lock(recordLockOffset(1), 1, LockKind::Exclusive, false).ok());
  // Closing a handle releases its locks, and only its own.
  a->close();
  // Once a is closed its shared lock is gone, and b's own shared lock does not block b's exclusive
  // request.
  EXPECT_TRUE(b->lock(kOpenModeLockOffset, 1, LockKind::Exclusive, false).ok());
  auto c = File::open(dir.file("t"), OpenMode::ReadWrite);
  // The refusal shows that b's record lock from the earlier step survived a's close.
  EXPECT_TRUE(c->lock(recordLockOffset(1), 1, LockKind::Exclusive, false).isLocked());
}

}  // namespace

namespace {

// The cases show that matching ignores case, that ? stands for exactly one character, and that
// ".*" also matches a name with no dot.
TEST(File, NamesMatchPatternsAsTheOfficesFileSearchesDid) {
  struct Case {
    const char* name;
    const char* pattern;
    bool matches;
  } cases[] = {
      {"SAL_MAST.DBF", "*.dbf", true},  {"sal_mast.dbf", "SAL_MAST.*", true}, {"#A1B2.tmp", "#*.*", true},
      {"README", "*.*", true},          {"VND_MAST.CDX", "*.dbf", false},     {"AB.DBF", "?.DBF", false},
      {"ABC.DBF", "A?C.dbf", true},     {"X", "X.*", true},                   {"XY", "X.*", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " ~ " + c.pattern);
    EXPECT_EQ(engine::io::matchesFilePattern(c.name, c.pattern), c.matches);
  }
}

}  // namespace

namespace {

TEST(File, AFaultPlanFailsTheNthWriteSyncOrLockOfTheFilesItNames) {
  testsupport::TempDir dir;
  auto f = File::open(dir.file("data.bin"), OpenMode::CreateNew);
  auto other = File::open(dir.file("other.bin"), OpenMode::CreateNew);
  ASSERT_TRUE(f.ok() && other.ok());
  {
    engine::io::FaultPlan plan;
    // Only operations on paths containing pathPart are counted, and failAt 2 fails the second of
    // them.
    plan.pathPart = "data.bin";
    plan.op = engine::io::FaultOp::Write;
    plan.failAt = 2;
    engine::io::ScopedFaultPlan scoped(plan);
    EXPECT_TRUE(f->writeAt(0, "aaaa", 4).ok());
    EXPECT_TRUE(other->writeAt(0, "xxxx", 4).ok());  // not counted: another file
    auto st = f->writeAt(4, "bbbb", 4);
    EXPECT_EQ(st.code(), engine::StatusCode::IoError);
    EXPECT_EQ(st.engineError(), engine::kErrWrite);
    EXPECT_TRUE(f->writeAt(4, "cccc", 4).ok());  // only the second one fails
    EXPECT_TRUE(f->sync().ok());
    // All three writes to data.bin are counted, including the failing one; the write to other.bin
    // is not.
    EXPECT_EQ(plan.count(engine::io::FaultOp::Write), 3u);
    EXPECT_EQ(plan.count(engine::io::FaultOp::Sync), 1u);
    EXPECT_EQ(plan.failures.load(), 1u);
  }
  {
    // Sticky and torn: the failing write leaves half of its bytes, and every
    // later write fails too.
    engine::io::FaultPlan plan;
    // With no pathPart set, operations on every file are counted.
    plan.failAt = 1;
    plan.sticky = true;
    plan.tornWrite = true;
    engine::io::ScopedFaultPlan scoped(plan);
    EXPECT_FALSE(f->writeAt(8, "dddd", 4).ok());
    EXPECT_FALSE(f->writeAt(12, "eeee", 4).ok());
    EXPECT_FALSE(f->truncate(0).ok());
  }
  // Trace: aaaa at 0, cccc at 4, and the torn dddd at 8 left only "dd", giving 10 bytes. The later
  // write and the truncate failed, so the size stays 10.
  char buf[11] = {};
  ASSERT_TRUE(f->readExact(0, buf, 10).ok());
  EXPECT_EQ(std::string(buf, 10), "aaaaccccdd");
  EXPECT_EQ(f->size().value(), 10u);
  {
    engine::io::FaultPlan plan;
    plan.op = engine::io::FaultOp::Lock;
    plan.failAt = 1;
    engine::io::ScopedFaultPlan scoped(plan);
    auto st = f->lock(kAppendLockOffset, 1, LockKind::Exclusive, false);
    EXPECT_EQ(st.engineError(), engine::kErrLock);
    // An injected lock failure must not look like another user's lock, or callers would wait or
    // retry instead of reporting an error.
    EXPECT_FALSE(st.isLocked());  // an error, not another user's lock
    EXPECT_TRUE(f->lock(kAppendLockOffset, 1, LockKind::Exclusive, false).ok());
    // The plan is changed while the scope is still active, and the test expects the next sync to
    // fail under it.
    plan.op = engine::io::FaultOp::Sync;
    plan.failAt = 1;
    EXPECT_FALSE(f->sync().ok());
  }
  // No plan: nothing fails.
  EXPECT_TRUE(f->writeAt(10, "ff", 2).ok());
  EXPECT_TRUE(f->sync().ok());
}

}  // namespace
