// apply_journal_test.cpp: a station killed in the middle of an apply (its
// process gone between two record writes) leaves its journal; the next
// station's recovery puts every record back as it was before the apply,
// except a record another station has changed since, which it leaves alone
// and names. A living station's journal is never touched.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <dirent.h>

#include <fstream>

#include "backoffice/data/apply_journal.h"
#include "backoffice/data/client_dataset.h"
#include "backoffice/data/database.h"
#include "backoffice/data/table_cursor.h"
#include "backoffice/data/tko_data_set_provider.h"
#include "data_fixture.h"
#include "engine/table.h"

namespace {

using namespace backoffice::data;

int journalsIn(const std::string& dir) {
  int count = 0;
  if (DIR* d = ::opendir(dir.c_str())) {
    while (dirent* e = ::readdir(d)) count += std::string(e->d_name).rfind("#APPLY_", 0) == 0;
    ::closedir(d);
  }
  return count;
}

class ApplyJournalTest : public ::testing::Test {
 protected:
  ApplyJournalTest() : dir({"VND_MAST"}) {
    for (const char* no : {"A100", "A200", "B100", "B200"})
      dir.add("VND_MAST", {{"V_NO", no}, {"V_NAME", QStringLiteral("舊名") + no}});
  }

  // One apply of five writes: two changes, a delete, two new customers. With
  // `killAt` >= 0 the process is killed just before that write.
  void applyBatch(int killAt) {
    Database db(dir.path());
    TableCursor customers(db, "VND_MAST", "VND_MAST");
    customers.open();
    TTkoDataSetProvider provider(customers);
    provider.options().packetRecords = -1;
    ClientDataSet cds;
    cds.setProvider(&provider);
    cds.open();
    for (int i = 0; i < 2; ++i) {
      cds.edit();
      cds.fieldByName("V_NAME").setString(QStringLiteral("新名%1").arg(i));
      cds.post();
      cds.next();
    }
    cds.deleteRecord();
    for (const char* no : {"C100", "C200"}) {
      cds.append();
      cds.fieldByName("V_NO").setString(QString::fromLatin1(no));
      cds.fieldByName("V_NAME").setString(QStringLiteral("新客戶"));
      cds.post();
    }
    provider.setWriteFault([killAt](int write) {
      if (write == killAt) ::raise(SIGKILL);
      return false;
    });
    cds.applyUpdates();
  }

  // Runs applyBatch in a child process that is killed at `killAt`.
  void killedApply(int killAt) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      applyBatch(killAt);
      ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the apply was not killed at write " << killAt;
  }

  datatest::DataDir dir;
};

TEST_F(ApplyJournalTest, AnApplyKilledBetweenTwoWritesIsUndoneByTheNextStation) {
  const auto original = dir.rows("VND_MAST");
  const auto originalOrder = dir.walk("VND_MAST", "VND_MAST", "V_NO");
  for (int killAt = 1; killAt < 5; ++killAt) {
    SCOPED_TRACE(killAt);
    killedApply(killAt);
    EXPECT_EQ(journalsIn(dir.path()), 1);
    EXPECT_NE(dir.rows("VND_MAST"), original) << "the killed apply changed nothing";

    Database next(dir.path());
    const ApplyJournal::Recovery recovery = ApplyJournal::recoverAbandoned(next.engine(), next.directory());
    EXPECT_EQ(recovery.journals, 1);
    EXPECT_EQ(recovery.recordsRestored, killAt);
    EXPECT_TRUE(recovery.leftAlone.empty());
    EXPECT_TRUE(recovery.problems.empty());
    EXPECT_EQ(journalsIn(dir.path()), 0);
    EXPECT_EQ(dir.rows("VND_MAST"), original);
    EXPECT_EQ(dir.walk("VND_MAST", "VND_MAST", "V_NO"), originalOrder);  // the index agrees
  }
  // The whole batch goes through once nobody kills it, and leaves no journal.
  applyBatch(-1);
  EXPECT_EQ(journalsIn(dir.path()), 0);
  EXPECT_EQ(dir.walk("VND_MAST", "VND_MAST", "V_NO"), (std::vector<QString>{"A100", "A200", "B200", "C100", "C200"}));
}

TEST_F(ApplyJournalTest, ARecordChangedSinceIsLeftAloneAndALivingApplyIsNotTouched) {
  killedApply(2);  // A100 and A200 renamed, the rest not yet
  {
    // Another station renames A200 again after the death.
    engine::Engine other;
    engine::Table* t = other.open(dir.table("VND_MAST"));
    ASSERT_NE(t, nullptr);
    ASSERT_TRUE(t->go(2).ok() && t->lockRecord(2).ok());
    ASSERT_TRUE(t->field("V_NAME")->assign(datatest::big5(QStringLiteral("別站改的"))).ok());
    ASSERT_TRUE(t->write().ok());
    t->unlock();
    (void)other.closeAll();
  }
  // A journal whose writer lives is not recovery's business.
  auto living = ApplyJournal::begin(dir.path());
  ASSERT_TRUE(living.ok());

  Database next(dir.path());
  const ApplyJournal::Recovery recovery = ApplyJournal::recoverAbandoned(next.engine(), next.directory());
  EXPECT_EQ(recovery.journals, 1);
  EXPECT_EQ(recovery.recordsRestored, 1);
  EXPECT_EQ(recovery.leftAlone, (std::vector<std::string>{"VND_MAST.dbf record 2"}));
  const auto rows = dir.rows("VND_MAST");
  EXPECT_EQ(rows[0].at("V_NAME"), QStringLiteral("舊名A100"));
  EXPECT_EQ(rows[1].at("V_NAME"), QStringLiteral("別站改的"));
  EXPECT_EQ(journalsIn(dir.path()), 1);  // the living one
  living->finish();
  EXPECT_EQ(journalsIn(dir.path()), 0);
}

// A station that died after journalling a write and before making it left
// nothing to undo: the record still holds its image before, the append was
// never counted.
TEST_F(ApplyJournalTest, AJournalledWriteNeverMadeNeedsNothing) {
  const std::string before = dir.bytes("VND_MAST");
  {
    engine::Engine e;
    engine::Table* t = e.open(dir.table("VND_MAST"));
    ASSERT_NE(t, nullptr);
    ASSERT_TRUE(t->go(1).ok());
    const std::vector<std::uint8_t> stored(t->recordBuffer(), t->recordBuffer() + t->recordLength());
    std::vector<std::uint8_t> changed = stored;
    changed[1] = 'Z';
    auto journal = ApplyJournal::begin(dir.path());
    ASSERT_TRUE(journal.ok());
    ASSERT_TRUE(journal->willWrite(t->path(), 1, stored, changed).ok());
    ASSERT_TRUE(journal->willAppend(t->path(), t->recordCount() + 1, changed).ok());
    journal->abandon();  // as a killed process leaves it
    (void)e.closeAll();
  }
  Database next(dir.path());
  const ApplyJournal::Recovery recovery = ApplyJournal::recoverAbandoned(next.engine(), next.directory());
  EXPECT_EQ(recovery.journals, 1);
  EXPECT_EQ(recovery.recordsRestored, 0);
  EXPECT_TRUE(recovery.leftAlone.empty() && recovery.problems.empty());
  EXPECT_EQ(dir.bytes("VND_MAST"), before);
  EXPECT_EQ(journalsIn(dir.path()), 0);
}

// Record 1 of VND_MAST renamed through a journal, as an apply does it: the
// journal names the write, then the record is written. Returns the journal.
ApplyJournal journalledRename(const datatest::DataDir& dir, const QString& name) {
  engine::Engine e;
  engine::Table* t = e.open(dir.table("VND_MAST"));
  EXPECT_NE(t, nullptr);
  EXPECT_TRUE(t->go(1).ok() && t->lockRecord(1).ok());
  const std::vector<std::uint8_t> before(t->recordBuffer(), t->recordBuffer() + t->recordLength());
  EXPECT_TRUE(t->field("V_NAME")->assign(datatest::big5(name)).ok());
  const std::vector<std::uint8_t> after(t->recordBuffer(), t->recordBuffer() + t->recordLength());
  auto journal = ApplyJournal::begin(dir.path());
  EXPECT_TRUE(journal.ok());
  EXPECT_TRUE(journal->willWrite(t->path(), 1, before, after).ok());
  EXPECT_TRUE(t->write().ok());
  t->unlock();
  (void)e.closeAll();
  return std::move(*journal);
}

std::string onlyJournal(const std::string& dir) {
  DIR* d = ::opendir(dir.c_str());
  std::string found;
  while (dirent* e = ::readdir(d))
    if (std::string(e->d_name).rfind("#APPLY_", 0) == 0) found = e->d_name;
  ::closedir(d);
  return found;
}

// Another station's recovery opens a journal just before its writer
// finishes and removes it, and gets the lock just after: the finished apply
// is not undone (an order both stations were told was saved vanished so).
TEST_F(ApplyJournalTest, AJournalFinishedWhileAnotherStationOpenedItIsNotUndone) {
  ApplyJournal journal = journalledRename(dir, QStringLiteral("寫完的"));
  const std::string name = onlyJournal(dir.path());
  auto opened = engine::io::File::open(dir.path() + "/" + name, engine::io::OpenMode::ReadWrite);
  ASSERT_TRUE(opened.ok());
  journal.finish();

  Database next(dir.path());
  ApplyJournal::Recovery recovery;
  ApplyJournal::recoverOpened(next.engine(), next.directory(), name, std::move(*opened), recovery);
  EXPECT_EQ(recovery.journals, 0);
  EXPECT_EQ(recovery.recordsRestored, 0);
  EXPECT_EQ(dir.rows("VND_MAST")[0].at("V_NAME"), QStringLiteral("寫完的"));
}

// A dead station's journal over a table whose index it left half changed is
// kept whole (no record of it undone) and named, until file maintenance has
// rebuilt the index; then the next recovery undoes all of it.
TEST_F(ApplyJournalTest, AJournalOverAnIndexLeftHalfChangedWaitsWholeForMaintenance) {
  ApplyJournal journal = journalledRename(dir, QStringLiteral("半途的"));
  journal.abandon();
  const std::string cdx = dir.table("VND_MAST") + ".cdx";
  {
    std::fstream f(cdx, std::ios::in | std::ios::out | std::ios::binary);
    ASSERT_TRUE(f.is_open()) << cdx;
    f.seekp(32);
    f.write("CHG!", 4);  // the change mark a writer stopped in a page write leaves
  }
  {
    Database next(dir.path());
    const ApplyJournal::Recovery recovery = ApplyJournal::recoverAbandoned(next.engine(), next.directory());
    EXPECT_EQ(recovery.journals, 0);
    EXPECT_EQ(recovery.recordsRestored, 0);
    ASSERT_EQ(recovery.problems.size(), 1u);
    EXPECT_NE(recovery.problems[0].find("file maintenance"), std::string::npos) << recovery.problems[0];
    EXPECT_EQ(journalsIn(dir.path()), 1);
    EXPECT_EQ(dir.rows("VND_MAST")[0].at("V_NAME"), QStringLiteral("半途的"));
  }
  {
    engine::Engine e;
    e.settings().accessMode = 1;
    engine::Table* t = e.open(dir.table("VND_MAST"));
    ASSERT_NE(t, nullptr);
    ASSERT_TRUE(t->reindex().ok());
    (void)e.closeAll();
  }
  Database next(dir.path());
  const ApplyJournal::Recovery recovery = ApplyJournal::recoverAbandoned(next.engine(), next.directory());
  EXPECT_EQ(recovery.journals, 1);
  EXPECT_EQ(recovery.recordsRestored, 1);
  EXPECT_EQ(dir.rows("VND_MAST")[0].at("V_NAME"), QStringLiteral("舊名A100"));
}

}  // namespace
