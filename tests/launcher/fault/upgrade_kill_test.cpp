// upgrade_kill_test.cpp: maintenance killed (SIGKILL) at random moments.
// The structure upgrade, while it rebuilds a table of 100,000 order lines:
// after every kill the table must open (production index and all), hold
// every record exactly once in its old place (old layout or new), deleted
// marks kept, and the data version check must fail (the upgrade did not
// complete); a new run from that state must complete and leave the table at
// the schema with a sound index, and the version check pass.
// The header repair, while it sets aside megabytes after the last record
// and recounts records the header does not count: after every kill the
// records are in place byte for byte; a new run must leave the count, the
// end of the file and the set-aside bytes exactly right, and dbfcheck
// content.
// The kill moments are drawn from the span a complete run takes (for the
// upgrade, from the table's "資料欄位不符" status to the next table, so that
// they fall across the record copy, the replacement and the index build);
// the seed is printed for a re-run.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <random>
#include <thread>

#include "launcher/core/data_files.h"
#include "launcher/launcher_fixture.h"

namespace launchertest {
namespace {

constexpr int kRecords = 100000;
constexpr int kKills = 4;
// Status lines that open and close the span the kills are drawn from.
constexpr const char* kRebuildStarts = "資料欄位不符......SAL_MAST";
constexpr const char* kNextTable = "add_mast";

struct Line {
  std::string key;  // SAL_NO + SEQ_NO, unique
  bool deleted;
};

// SAL_MAST as an older program made it: SEQ_NO first, no S_S4, an extra field.
std::vector<engine::FieldSpec> oldLayout() {
  std::vector<engine::FieldSpec> fields = {{"SEQ_NO", 'C', 2, 0}};
  for (const auto& f : schema::findTable("SAL_MAST")->fields)
    if (f.name != "SEQ_NO" && f.name != "S_S4") fields.push_back(f);
  fields.push_back({"S_NOTE", 'C', 4, 0});
  return fields;
}

std::vector<Line> makeOldTable(const std::string& path) {
  std::vector<Line> lines;
  engine::Engine e;
  e.settings().accessMode = 1;
  e.settings().safety = false;
  engine::Table* t = e.create(path, oldLayout(), schema::findTable("SAL_MAST")->tags);
  EXPECT_NE(t, nullptr) << e.lastErrorMessage();
  if (t == nullptr) return lines;
  char salNo[12];
  for (int i = 0; i < kRecords; ++i) {
    std::snprintf(salNo, sizeof salNo, "2024%07d", i / 5);
    const std::string seq = std::to_string(10 + i % 5);
    const bool deleted = i % 11 == 0;
    EXPECT_TRUE(t->appendStart().ok());
    t->blank();
    (void)t->field("SAL_NO")->assign(salNo);
    (void)t->field("SEQ_NO")->assign(seq);
    (void)t->field("S_AMOUNT")->assignLong(i % 30);
    (void)t->field("S_NOTE")->assign("n");
    if (deleted) t->markDeleted();
    EXPECT_TRUE(t->append().ok());
    lines.push_back({std::string(salNo) + seq, deleted});
  }
  EXPECT_EQ(e.closeAll(), 0);
  return lines;
}

// Starts "qmt-admin DATADIR COMMAND [ARGUMENT]"; with `statusLines` its
// standard output comes back through that pipe, otherwise it goes nowhere.
pid_t startAdmin(const std::string& dataDir, const char* command, const char* argument,
                 FILE** statusLines = nullptr) {
  const std::string program = testsupport::binDir() + "/qmt-admin";
  int out[2] = {-1, -1};
  if (statusLines != nullptr && ::pipe(out) != 0) return -1;
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int devnull = ::open("/dev/null", O_RDWR);
    ::dup2(statusLines != nullptr ? out[1] : devnull, 1);
    ::dup2(devnull, 2);
    ::execl(program.c_str(), "qmt-admin", dataDir.c_str(), command, argument, static_cast<char*>(nullptr));
    ::_exit(127);
  }
  if (statusLines != nullptr) {
    ::close(out[1]);
    *statusLines = ::fdopen(out[0], "r");
  }
  return pid;
}

// "qmt-admin DATADIR maintain 1".
pid_t startUpgrade(const std::string& dataDir, FILE** statusLines = nullptr) {
  return startAdmin(dataDir, "maintain", "1", statusLines);
}

// Reads status lines until one contains `text`; false at the end of output.
bool waitForStatus(FILE* lines, const char* text) {
  char line[4096];
  while (std::fgets(line, sizeof line, lines) != nullptr)
    if (std::strstr(line, text) != nullptr) return true;
  return false;
}

int waitFor(pid_t pid) {
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The table opens with its production index and holds every line once, in
// its place; returns the number of fields (old or new layout).
int expectEveryLineOnce(const std::string& path, const std::vector<Line>& lines) {
  engine::Engine e;  // the engine's defaults: the production index opens too
  engine::Table* t = e.open(path);
  EXPECT_NE(t, nullptr) << e.lastErrorMessage();
  if (t == nullptr) return 0;
  EXPECT_EQ(t->recordCount(), lines.size());
  int mismatches = 0;
  for (std::uint32_t r = 1; r <= t->recordCount() && r <= lines.size(); ++r) {
    EXPECT_TRUE(t->go(r).ok());
    const std::string key = t->field("SAL_NO")->str() + t->field("SEQ_NO")->str();
    if (key != lines[r - 1].key || t->deleted() != lines[r - 1].deleted) ++mismatches;
  }
  EXPECT_EQ(mismatches, 0);
  const int fields = t->fieldCount();
  (void)e.closeAll();
  return fields;
}

TEST(UpgradeKill, ATableRebuiltUnderSigkillKeepsEveryRecordAndTheNextRunCompletes) {
  testsupport::TempDir dir;
  const std::string data = dir.path();
  const std::string sal = dir.file("SAL_MAST.dbf");
  {
    const pid_t first = startUpgrade(data);
    ASSERT_EQ(waitFor(first), 0);
  }
  const std::vector<Line> lines = makeOldTable(sal);
  ASSERT_EQ(lines.size(), static_cast<std::size_t>(kRecords));
  const std::string oldData = fileBytes(sal);
  const std::string oldIndex = fileBytes(dir.file("SAL_MAST.cdx"));
  const int oldFields = static_cast<int>(oldLayout().size());
  const int newFields = static_cast<int>(schema::findTable("SAL_MAST")->fields.size());

  // One complete run gives the span of the rebuild.
  FILE* calibrationOut = nullptr;
  const pid_t calibration = startUpgrade(data, &calibrationOut);
  ASSERT_TRUE(waitForStatus(calibrationOut, kRebuildStarts));
  const auto started = std::chrono::steady_clock::now();
  ASSERT_TRUE(waitForStatus(calibrationOut, kNextTable));
  const auto span = std::chrono::steady_clock::now() - started;
  std::fclose(calibrationOut);
  ASSERT_EQ(waitFor(calibration), 0);
  ASSERT_EQ(expectEveryLineOnce(sal, lines), newFields);

  const unsigned seed = std::random_device{}();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 rng(seed);
  std::uniform_int_distribution<long long> moment(0, std::chrono::duration_cast<std::chrono::microseconds>(span).count());
  for (int kill = 1; kill <= kKills; ++kill) {
    SCOPED_TRACE("kill " + std::to_string(kill));
    writeBytes(sal, oldData);
    writeBytes(dir.file("SAL_MAST.cdx"), oldIndex);
    FILE* status = nullptr;
    const pid_t pid = startUpgrade(data, &status);
    ASSERT_TRUE(waitForStatus(status, kRebuildStarts));
    std::this_thread::sleep_for(std::chrono::microseconds(moment(rng)));
    ::kill(pid, SIGKILL);
    const int killedRun = waitFor(pid);
    std::fclose(status);

    const int fields = expectEveryLineOnce(sal, lines);
    EXPECT_TRUE(fields == oldFields || fields == newFields) << fields;
    // Killed before it ended (not after a complete run): the back office
    // stays closed until an upgrade completes.
    if (killedRun != 0) {
      EXPECT_EQ(runProgram("qmt-admin", data + " version-check").exitCode, 1);
    }

    ASSERT_EQ(waitFor(startUpgrade(data)), 0);
    EXPECT_EQ(runProgram("qmt-admin", data + " version-check").exitCode, 0);
    EXPECT_EQ(expectEveryLineOnce(sal, lines), newFields);
    EXPECT_EQ(keysPerTag(sal), std::vector<long>{liveRecords([&] {
                std::vector<Row> rows;
                for (const Line& l : lines) rows.push_back({l.deleted, {}});
                return rows;
              }())});
    EXPECT_TRUE(launcher::files::listMatching(data, "#*.*").empty());
  }
}

// The header repair killed while it works on SAL_MAST: 100,000 lines, the
// last 3,000 of them not counted by the header, and 4 MB of bytes after the
// end mark (a partial record and junk) to be set aside.
TEST(HeaderRepairKill, NoRecordIsLostAndTheNextRunFinishesTheRepair) {
  testsupport::TempDir dir;
  const std::string data = dir.file("data");
  ASSERT_EQ(::mkdir(data.c_str(), 0777), 0);
  const std::string sal = data + "/SAL_MAST.dbf";
  const std::vector<Line> lines = makeOldTable(sal);
  ASSERT_EQ(lines.size(), static_cast<std::size_t>(kRecords));
  const std::string sound = fileBytes(sal);
  const std::size_t recordsEnd = sound.size() - 1;  // before the end mark
  ASSERT_EQ(sound.back(), '\x1A');

  constexpr std::uint32_t kUncounted = 3000;
  std::string damaged = sound;
  const std::uint32_t lowCount = kRecords - kUncounted;
  for (int i = 0; i < 4; ++i) damaged[4 + i] = static_cast<char>(lowCount >> (8 * i));
  std::string tail = "\x1A" + std::string(30, 'p');  // a partial record after the end mark
  std::mt19937 junk(7);
  while (tail.size() < (4u << 20)) tail.push_back(static_cast<char>(junk()));
  damaged = damaged.substr(0, recordsEnd) + tail;
  const std::string setAside = tail.substr(1);  // the end mark stays in the table

  // The records region, the count aside, must be the sound table's.
  const auto expectRecordsInPlace = [&](const std::string& bytes) {
    ASSERT_GE(bytes.size(), recordsEnd);
    EXPECT_EQ(bytes.compare(0, 4, sound, 0, 4), 0);
    EXPECT_EQ(bytes.compare(8, recordsEnd - 8, sound, 8, recordsEnd - 8), 0);
    const std::uint32_t count = static_cast<std::uint8_t>(bytes[4]) | (static_cast<std::uint8_t>(bytes[5]) << 8) |
                                (static_cast<std::uint8_t>(bytes[6]) << 16) |
                                (static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[7])) << 24);
    EXPECT_TRUE(count == lowCount || count == static_cast<std::uint32_t>(kRecords)) << count;
  };

  // One complete run gives the span.
  writeBytes(sal, damaged);
  const auto started = std::chrono::steady_clock::now();
  ASSERT_EQ(waitFor(startAdmin(data, "exclusive-test", nullptr)), 0);
  const auto span = std::chrono::steady_clock::now() - started;
  EXPECT_TRUE(fileBytes(sal) == sound) << "the table is not the sound one";

  const unsigned seed = std::random_device{}();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 rng(seed);
  std::uniform_int_distribution<long long> moment(0, std::chrono::duration_cast<std::chrono::microseconds>(span).count());
  for (int kill = 1; kill <= kKills + 2; ++kill) {
    SCOPED_TRACE("kill " + std::to_string(kill));
    for (const std::string& name : launcher::files::listMatching(data, "*.cut-*")) ::unlink((data + "/" + name).c_str());
    writeBytes(sal, damaged);
    const pid_t pid = startAdmin(data, "exclusive-test", nullptr);
    std::this_thread::sleep_for(std::chrono::microseconds(moment(rng)));
    ::kill(pid, SIGKILL);
    (void)waitFor(pid);
    expectRecordsInPlace(fileBytes(sal));

    ASSERT_EQ(waitFor(startAdmin(data, "exclusive-test", nullptr)), 0);
    EXPECT_TRUE(fileBytes(sal) == sound) << "the table is not the sound one";
    const std::vector<std::string> cut = launcher::files::listMatching(data, "SAL_MAST.dbf.cut-*");
    ASSERT_EQ(cut.size(), 1u);
    EXPECT_EQ(cut[0], "SAL_MAST.dbf.cut-" + std::to_string(recordsEnd + 1));
    EXPECT_TRUE(fileBytes(data + "/" + cut[0]) == setAside) << "the set-aside bytes differ";
    EXPECT_TRUE(launcher::files::listMatching(data, "*.part").empty());
    EXPECT_EQ(dbfcheckStatus(sal), 0);
  }
  EXPECT_EQ(expectEveryLineOnce(sal, lines), static_cast<int>(oldLayout().size()));
}

}  // namespace
}  // namespace launchertest
