// tdmain_test.cpp: the data module: data directory and hand-over check from
// the command line, the settings record, and the daily counters, including
// two processes drawing from the same counters at once.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <vector>

#include <QDir>
#include <sys/wait.h>
#include <unistd.h>

#include "backoffice/data/data_error.h"
#include "backoffice/shell/tdmain.h"
#include "engine/engine.h"
#include "shell_fixture.h"

namespace {

using backoffice::shell::TDMAIN;

// The hand-over token. Passing it both as the second argument and as the expected token makes
// TDMAIN accept the start.
const QString kToken = QStringLiteral("9263");

// Turns a data directory's std::string path into the QString that TDMAIN's argument list takes.
QString q(const std::string& s) { return QString::fromStdString(s); }

// Only the record keyed 001 is read, even though the 002 record was stored first.
TEST(TDMAINTest, ReadsTheSettingsRecord) {
  datatest::DataDir dir({"SYS_MAST", "AUT_MAST"});
  shelltest::addSettingsRecord(dir, "002", "別家公司", "9.999", "99999");
  shelltest::addSettingsRecord(dir, "001", "晴禾食品行", "1.000", "00005");
  TDMAIN dm({q(dir.path()), kToken}, kToken);
  EXPECT_FALSE(dm.launchRefused());
  EXPECT_EQ(dm.companyName(), QStringLiteral("晴禾食品行"));
  EXPECT_EQ(dm.dataVersion(), QStringLiteral("1.000"));
  EXPECT_EQ(dm.dataBuild(), QStringLiteral("00005"));
  // The version text is the data version and the build number joined by a hyphen.
  EXPECT_EQ(dm.versionText(), QStringLiteral("1.000-00005"));
}

// With no 001 record every value is empty, and the version text is just the joining hyphen.
TEST(TDMAINTest, NoSettingsRecordLeavesTheValuesEmpty) {
  datatest::DataDir dir({"SYS_MAST"});
  shelltest::addSettingsRecord(dir, "002", "別家公司", "9.999", "99999");
  TDMAIN dm({q(dir.path()), kToken}, kToken);
  EXPECT_TRUE(dm.companyName().isEmpty());
  EXPECT_EQ(dm.versionText(), QStringLiteral("-"));
}

// An accepted start that cannot find the settings table throws DataError. A refused start does not
// throw, so the refusal can still be shown to the user.
TEST(TDMAINTest, MissingSettingsTableFailsAnAcceptedStart) {
  datatest::DataDir dir({"AUT_MAST"});
  EXPECT_THROW(TDMAIN({q(dir.path()), kToken}, kToken), backoffice::data::DataError);
  // Refused anyway: the refusal is what the user gets to see.
  TDMAIN refused({q(dir.path()), QStringLiteral("0000")}, kToken);
  EXPECT_TRUE(refused.launchRefused());
}

// The first argument is the data directory, with one trailing slash or backslash dropped; with no
// arguments the current directory is used. The second argument must equal the expected token
// exactly, case included; it may be missing only when no token is expected.
TEST(TDMAINTest, HandOverFromTheCommandLine) {
  datatest::DataDir dir({"SYS_MAST"});
  const QString path = q(dir.path());
  struct Case {
    const char* what;
    QStringList arguments;
    QString expectedToken;
    bool refused;
    QString dataDir;
  } cases[] = {
      {"launcher's two arguments", {path, kToken}, kToken, false, path},
      {"trailing separator dropped", {path + QLatin1Char('/'), kToken}, kToken, false, path},
      {"trailing backslash dropped", {path + QLatin1Char('\\'), kToken}, kToken, false, path},
      {"wrong token", {path, QStringLiteral("9264")}, kToken, true, path},
      {"token differs in case of letters", {path, QStringLiteral("abc")}, QStringLiteral("ABC"), true, path},
      {"token missing", {path}, kToken, true, path},
      {"token missing, none expected", {path}, QString(), false, path},
      {"no arguments: current directory", {}, kToken, true, QDir::currentPath()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TDMAIN dm(c.arguments, c.expectedToken);
    EXPECT_EQ(dm.launchRefused(), c.refused);
    EXPECT_EQ(dm.dataDir(), c.dataDir);
  }
}

// Each test gets a data directory that has only the settings and counter tables.
class CounterTest : public ::testing::Test {
 protected:
  CounterTest() : dir({"SYS_MAST", "AUT_MAST"}) {}
  // Maps each counter record's "AUT_NO/AUT_DAY" to its stored SEQ_NO. Records with the same key
  // and day would collapse into one entry, so the map's size counts distinct counters.
  std::map<QString, QString> counters() const {
    std::map<QString, QString> out;
    for (auto& row : dir.rows("AUT_MAST")) out[row.at("AUT_NO") + QLatin1Char('/') + row.at("AUT_DAY")] = row.at("SEQ_NO");
    return out;
  }
  datatest::DataDir dir;
};

// A counter is identified by both its key and its day. A new pair starts at 1, and the numbers
// continue per pair however the draws are interleaved.
TEST_F(CounterTest, EachCounterCountsFromOne) {
  TDMAIN dm({q(dir.path()), kToken}, kToken);
  EXPECT_EQ(dm.nextAutoNumber(QStringLiteral("SE1"), QStringLiteral("20261213")), 1);
  EXPECT_EQ(dm.nextAutoNumber(QStringLiteral("SE1"), QStringLiteral("20261213")), 2);
  EXPECT_EQ(dm.nextAutoNumber(QStringLiteral("SE1"), QStringLiteral("20261214")), 1);
  EXPECT_EQ(dm.nextAutoNumber(QStringLiteral("SE2"), QStringLiteral("20261213")), 1);
  EXPECT_EQ(dm.nextAutoNumber(QStringLiteral("SE1"), QStringLiteral("20261213")), 3);
  // A key that only begins like another is another counter.
  EXPECT_EQ(dm.nextAutoNumber(QStringLiteral("SE"), QStringLiteral("20261213")), 1);
  const std::map<QString, QString> expected{{QStringLiteral("SE1/20261213"), QStringLiteral("3")},
                                            {QStringLiteral("SE1/20261214"), QStringLiteral("1")},
                                            {QStringLiteral("SE2/20261213"), QStringLiteral("1")},
                                            {QStringLiteral("SE/20261213"), QStringLiteral("1")}};
  EXPECT_EQ(counters(), expected);
}

// A record whose SEQ_NO is empty restarts at 1. That same record is then reused, not duplicated,
// so only one counter record exists afterwards.
TEST_F(CounterTest, ACounterWithoutANumberStartsAgain) {
  dir.add("AUT_MAST", {{"AUT_NO", QStringLiteral("SE1")}, {"AUT_DAY", QStringLiteral("20261213")}});
  TDMAIN dm({q(dir.path()), kToken}, kToken);
  EXPECT_EQ(dm.nextAutoNumber(QStringLiteral("SE1"), QStringLiteral("20261213")), 1);
  EXPECT_EQ(dm.nextAutoNumber(QStringLiteral("SE1"), QStringLiteral("20261213")), 2);
  EXPECT_EQ(counters().size(), 1u);
}

// 99998 gives 99999. The next draw would need a sixth digit and throws DataError.
TEST_F(CounterTest, TheLastStorableNumberIsTheLimit) {
  dir.add("AUT_MAST", {{"AUT_NO", QStringLiteral("SE1")}, {"AUT_DAY", QStringLiteral("20261213")},
                       {"SEQ_NO", QStringLiteral("99998")}});
  TDMAIN dm({q(dir.path()), kToken}, kToken);
  EXPECT_EQ(dm.nextAutoNumber(QStringLiteral("SE1"), QStringLiteral("20261213")), 99999);
  EXPECT_THROW(dm.nextAutoNumber(QStringLiteral("SE1"), QStringLiteral("20261213")), backoffice::data::DataError);
  // The failed draw released its lock and left the counter as it was.
  EXPECT_EQ(counters().at(QStringLiteral("SE1/20261213")), QStringLiteral("99999"));
  // Drawing from another counter still succeeds, which shows that the failed draw left no lock
  // behind.
  EXPECT_EQ(dm.nextAutoNumber(QStringLiteral("SE2"), QStringLiteral("20261213")), 1);
}

// Two stations draw 500 numbers each at the same moment, two per station
// on each of 250 days, so that they also race to make every day's counter
// record. Each station opens the counter table with a first draw of its
// own before the race (the tables are opened one station after the other;
// the race is about drawing), then a pipe lets both go at once.
TEST_F(CounterTest, TwoStationsNeverDrawTheSameNumber) {
  // Each station makes 500 draws over 250 days, which is 2 draws per day. With 2 stations that is
  // 4 numbers per day in total.
  constexpr int kStations = 2;
  constexpr int kDraws = 500;
  constexpr int kDays = 250;
  // `ready` carries one byte from each child to the parent. `startGate` carries the parent's go
  // signal to the children.
  int ready[2];
  int startGate[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(startGate), 0);
  std::vector<pid_t> children;
  // Stations are forked one at a time. The parent blocks on `ready` before forking the next
  // station, so the opening draws never overlap.
  for (int station = 0; station < kStations; ++station) {
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      int status = 0;
      bool signalled = false;
      // The child never writes to the gate, so it closes its copy of the write end.
      close(startGate[1]);
      try {
        TDMAIN dm({q(dir.path()), kToken}, kToken);
        // Wait for the lock instead of giving up after a while: the test
        // checks numbering, not patience.
        dm.database().engine().settings().lockAttempts = -1;
        // The opening draw uses key OPN with the station number as its day. This gives each
        // station its own counter record, and these records are the extra kStations counted in the
        // final check.
        dm.nextAutoNumber(QStringLiteral("OPN"), QString::number(station));
        char go = 1;
        signalled = true;
        // The child reports that it is open, then blocks until the gate releases it. A pipe
        // failure ends the child with status 2.
        if (write(ready[1], &go, 1) != 1 || read(startGate[0], &go, 1) != 1) _exit(2);
        std::ofstream out(dir.path() + "/station" + std::to_string(station) + ".txt");
        for (int i = 0; i < kDraws; ++i) {
          // i / 2 gives day 0 for draws 0 and 1, day 1 for draws 2 and 3, and so on up to day 249
          // for draws 498 and 499.
          const int day = i / (kDraws / kDays);
          const QString autDay = QDate(2026, 1, 1).addDays(day).toString(QStringLiteral("yyyyMMdd"));
          out << day << ' ' << dm.nextAutoNumber(QStringLiteral("SE1"), autDay) << '\n';
        }
      } catch (const std::exception& error) {
        std::fprintf(stderr, "station %d: %s\n", station, error.what());
        const char failed = 0;
        // A station that fails before signalling writes a 0, so the parent's read returns and the
        // check on the byte reports the failure.
        if (!signalled && write(ready[1], &failed, 1) != 1) status = 2;
        status = 1;
      }
      // _exit ends the child without running the atexit handlers and static destructors copied
      // from the parent at fork.
      _exit(status);
    }
    children.push_back(pid);
    char opened = 0;
    ASSERT_EQ(read(ready[0], &opened, 1), 1);
    ASSERT_EQ(opened, 1) << "station " << station << " did not start";
  }
  close(startGate[0]);
  // One byte goes through the gate per station. Each child's one-byte read takes one of them, so
  // both stations start together.
  ASSERT_EQ(write(startGate[1], "gg", kStations), kStations);
  close(startGate[1]);
  for (pid_t pid : children) {
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a station failed";
  }
  std::map<int, std::multiset<int>> drawn;
  for (int station = 0; station < kStations; ++station) {
    std::ifstream in(dir.path() + "/station" + std::to_string(station) + ".txt");
    int day = 0, number = 0;
    while (in >> day >> number) drawn[day].insert(number);
  }
  ASSERT_EQ(drawn.size(), static_cast<std::size_t>(kDays));
  const int perDay = kStations * kDraws / kDays;
  for (const auto& [day, numbers] : drawn) {
    SCOPED_TRACE(day);
    EXPECT_EQ(numbers.size(), static_cast<std::size_t>(perDay));
    EXPECT_EQ(std::set<int>(numbers.begin(), numbers.end()).size(), numbers.size()) << "a number drawn twice";
    // Four distinct numbers per day whose largest is 4 means every day's draws from both stations
    // are exactly 1 to 4.
    EXPECT_EQ(*numbers.rbegin(), perDay);
  }
  const std::map<QString, QString> stored = counters();
  // 250 SE1 day records plus the two OPN records, so each day's counter record was made only once
  // despite the race.
  EXPECT_EQ(stored.size(), static_cast<std::size_t>(kDays + kStations)) << "one counter record per day";
  for (const auto& [key, value] : stored) {
    if (key.startsWith(QLatin1String("SE1/"))) {
      EXPECT_EQ(value, QString::number(perDay)) << key.toStdString();
    }
  }
}

}  // namespace
