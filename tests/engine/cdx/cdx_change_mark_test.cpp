// cdx_change_mark_test.cpp: a writer stopped in the middle of an index change
// (a child process killed right after a chosen write step of one change that
// writes many pages and moves a root) leaves the change mark set; a station
// that had the index open before and one that opens it after both notice it:
// they read on, their writes are refused with a message that asks for file
// maintenance, in shared and in exclusive use, and check() reports it; a
// rebuild clears it. A writer killed after its change finished leaves a clean
// index holding the change. Only the mark's signature counts as a mark.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "cdx/cdx_layout.h"
#include "cdx/compound_index.h"
#include "cdx/write_steps.h"
#include "engine/status.h"
#include "io/file.h"
#include "io/lock_offsets.h"
#include "support/temp_dir.h"

namespace engine::cdx {
namespace {

#define ASSERT_OK(expr)                                    \
  do {                                                     \
    ::engine::Status _s = (expr);                          \
    ASSERT_TRUE(_s.ok()) << #expr << ": " << _s.message(); \
  } while (0)

using Entry = std::pair<std::string, std::uint32_t>;

const std::uint8_t* bytes(const std::string& s) { return reinterpret_cast<const std::uint8_t*>(s.data()); }

// Tag BIG holds many keys, so a change of scattered keys writes many runs of
// pages; tag SMALL starts as one leaf that the change splits (its root moves).
const std::vector<TagDefinition> kTags = {{"BIG", "K", "", 13, false, false, true},
                                          {"SMALL", "S", "", 20, false, false, true}};

std::string bigKey(std::uint32_t v) {
  std::string key = std::to_string(v * 2654435761u % 1000003u);
  key.resize(13, ' ');
  return key;
}

std::string smallKey(std::uint32_t v) {
  std::string key = "S" + std::to_string(100000 + v);
  key.resize(20, ' ');
  return key;
}

// The one change the killed writer makes: scattered keys into BIG, enough
// keys into SMALL to split its root leaf.
std::vector<std::pair<int, Entry>> theChange() {
  std::vector<std::pair<int, Entry>> change;
  std::mt19937 rng(11);
  for (std::uint32_t i = 0; i < 150; ++i) change.push_back({0, {bigKey(rng() % 500000 + 5000), 50000 + i}});
  for (std::uint32_t i = 0; i < 150; ++i) change.push_back({1, {smallKey(i), 60000 + i}});
  return change;
}

WriteStep g_stopStep;
int g_stopAt = 0;
int g_seen = 0;

void stopHere(WriteStep step) {
  if (step == g_stopStep && ++g_seen == g_stopAt) ::kill(::getpid(), SIGKILL);
}

std::vector<Entry> walk(CompoundIndex& index, int tag, Status* error) {
  std::vector<Entry> seen;
  auto cursor = index.cursor(tag);
  bool on = false;
  *error = cursor->first(&on);
  while (error->ok() && on && seen.size() < 100000) {
    seen.push_back({std::string(reinterpret_cast<const char*>(cursor->key()), index.tags()[tag].definition.keyLength),
                    cursor->recordNumber()});
    *error = cursor->next(&on);
  }
  return seen;
}

std::unique_ptr<CompoundIndex> openIndex(const std::string& path, bool exclusive) {
  OpenOptions options;
  options.exclusive = exclusive;
  auto opened = CompoundIndex::open(path, options);
  EXPECT_TRUE(opened.ok()) << opened.status().message();
  return opened.ok() ? opened.take() : nullptr;
}

void expectMaintenanceRefusal(const Status& st, const std::string& path) {
  EXPECT_EQ(st.code(), StatusCode::Corruption) << st.message();
  EXPECT_EQ(st.engineError(), kErrIndex);
  EXPECT_NE(st.message().find(path), std::string::npos) << st.message();
  EXPECT_NE(st.message().find("file maintenance"), std::string::npos) << st.message();
}

TEST(CdxChangeMark, AWriterKilledInTheMiddleOfAChangeIsNoticedUntilARebuild) {
  const struct {
    const char* name;
    WriteStep step;
    int occurrence;
    bool finished;  // the change was complete when the writer died
  } kCases[] = {
      {"killed after setting the mark", WriteStep::ChangeMarked, 1, false},
      {"killed after the first run of pages", WriteStep::PagesWritten, 1, false},
      {"killed after the third run of pages", WriteStep::PagesWritten, 3, false},
      {"killed after writing a moved root", WriteStep::RootWritten, 1, false},
      {"killed after the change finished", WriteStep::ChangeFinished, 1, true},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    testsupport::TempDir dir;
    const std::string path = dir.file("MARK.CDX");
    std::set<Entry> base;
    {
      OpenOptions exclusive;
      exclusive.exclusive = true;
      auto created = CompoundIndex::create(path, kTags, exclusive, false);
      ASSERT_TRUE(created.ok()) << created.status().message();
      for (std::uint32_t r = 1; r <= 3000; ++r) {
        ASSERT_OK((*created)->insert(0, bytes(bigKey(r)), r));
        base.insert({bigKey(r), r});
      }
      ASSERT_OK((*created)->insert(1, bytes(smallKey(999)), 1));
    }
    std::unique_ptr<CompoundIndex> early = openIndex(path, false);  // open before, with pages cached
    ASSERT_TRUE(early);
    ASSERT_OK(early->beginRead());
    Status walked;
    ASSERT_EQ(walk(*early, 0, &walked).size(), base.size());
    early->endRead();

    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      g_stopStep = c.step;
      g_stopAt = c.occurrence;
      setWriteStepHook(&stopHere);
      std::unique_ptr<CompoundIndex> writer = openIndex(path, false);
      if (!writer || !writer->beginWrite().ok()) ::_exit(2);
      for (const auto& [tag, e] : theChange()) {
        if (!writer->insert(tag, bytes(e.first), e.second).ok()) ::_exit(3);
      }
      (void)writer->endWrite();
      ::_exit(4);  // the chosen step never came
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "child exit " << WEXITSTATUS(status);

    std::unique_ptr<CompoundIndex> late = openIndex(path, false);
    ASSERT_TRUE(late);
    EXPECT_EQ(late->hasUnfinishedChange(), !c.finished);
    // Readers go on: every walk ends, with the entries or a clear error.
    ASSERT_OK(early->beginRead());
    EXPECT_EQ(early->hasUnfinishedChange(), !c.finished);
    walk(*early, 0, &walked);
    walk(*early, 1, &walked);
    // The half-made tree may send check() outside the file; the mark leads its report either way.
    TagCheckReport report;
    const Status checked = early->check(0, nullptr, &report);
    early->endRead();
    if (c.finished) ASSERT_OK(checked);
    if (c.finished) {
      ASSERT_OK(late->beginWrite());
      ASSERT_OK(late->insert(0, bytes(bigKey(1)), 70000));
      ASSERT_OK(late->endWrite());
      for (int tag : {0, 1}) {
        ASSERT_OK(late->check(tag, nullptr, &report));
        EXPECT_TRUE(report.problems.empty()) << report.problems.front();
      }
      ASSERT_OK(late->beginRead());
      EXPECT_EQ(walk(*late, 0, &walked).size(), base.size() + 150 + 1);
      late->endRead();
      continue;
    }
    ASSERT_FALSE(report.problems.empty());
    EXPECT_NE(report.problems.front().find("change mark"), std::string::npos) << report.problems.front();
    expectMaintenanceRefusal(early->beginWrite(), path);
    expectMaintenanceRefusal(late->beginWrite(), path);
    // The refusal gave the lock back: another station can still take it.
    ASSERT_OK(late->beginRead());
    late->endRead();
    {
      Result<io::File> probe = io::File::open(path, io::OpenMode::ReadWrite);
      ASSERT_TRUE(probe.ok());
      ASSERT_OK(probe->lock(io::kIndexLockOffset, 1, io::LockKind::Exclusive, false));
    }
    early.reset();
    late.reset();

    // Exclusive use refuses changes too, and a rebuild clears the mark.
    std::unique_ptr<CompoundIndex> maintenance = openIndex(path, true);
    ASSERT_TRUE(maintenance);
    expectMaintenanceRefusal(maintenance->insert(0, bytes(bigKey(1)), 70000), path);
    EXPECT_EQ(maintenance->checkWritable().code(), StatusCode::Corruption);
    ASSERT_OK(maintenance->rebuild([&](KeySink& sink) {
      for (const Entry& e : base) ENGINE_RETURN_IF_ERROR(sink.add(0, bytes(e.first), e.second));
      return sink.add(1, bytes(smallKey(999)), 1);
    }));
    EXPECT_FALSE(maintenance->hasUnfinishedChange());
    ASSERT_OK(maintenance->insert(0, bytes(bigKey(1)), 70000));
    maintenance.reset();
    std::unique_ptr<CompoundIndex> after = openIndex(path, false);
    ASSERT_TRUE(after);
    EXPECT_FALSE(after->hasUnfinishedChange());
    ASSERT_OK(after->beginRead());
    for (int tag : {0, 1}) {
      ASSERT_OK(after->check(tag, nullptr, &report));
      EXPECT_TRUE(report.problems.empty()) << report.problems.front();
    }
    EXPECT_EQ(walk(*after, 0, &walked).size(), base.size() + 1);
    after->endRead();
    std::uint8_t mark[kChangeMarkBytes];
    Result<io::File> file = io::File::open(path, io::OpenMode::ReadOnly);
    ASSERT_OK(file->readExact(kHeaderChangeMark, mark, sizeof mark));
    EXPECT_EQ(std::vector<std::uint8_t>(mark, mark + sizeof mark), std::vector<std::uint8_t>(sizeof mark, 0));
  }
}

// Only the signature is a mark: other bytes there (another program's, or
// the zeros every writer leaves) let changes through.
TEST(CdxChangeMark, OnlyTheSignatureIsAMark) {
  const struct {
    const char* bytes;
    bool refused;
  } kCases[] = {{"CHG!", true}, {"CHG?", false}, {"\0\0\0\0", false}, {"!GHC", false}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::string(c.bytes, 4));
    testsupport::TempDir dir;
    const std::string path = dir.file("SIG.CDX");
    ASSERT_TRUE(CompoundIndex::create(path, kTags, OpenOptions{}, false).ok());
    {
      Result<io::File> file = io::File::open(path, io::OpenMode::ReadWrite);
      ASSERT_OK(file->writeAt(kHeaderChangeMark, c.bytes, 4));
    }
    std::unique_ptr<CompoundIndex> index = openIndex(path, false);
    ASSERT_TRUE(index);
    EXPECT_EQ(index->hasUnfinishedChange(), c.refused);
    Status st = index->beginWrite();
    EXPECT_EQ(st.ok(), !c.refused) << st.message();
    if (st.ok()) {
      ASSERT_OK(index->insert(0, bytes(bigKey(1)), 1));
      ASSERT_OK(index->endWrite());
    }
  }
}

}  // namespace
}  // namespace engine::cdx
