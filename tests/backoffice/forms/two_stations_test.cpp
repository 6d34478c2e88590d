// two_stations_test.cpp: two office computers adding the same new numbers at
// the same moment, in each master window, through the keyboard of the real
// main window (two office_station processes on one data directory). Every
// number is stored once; for each, one station says it saved and the other
// is told the number exists.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <map>

#include "backoffice/data/data_fixture.h"
#include "backoffice/shell/shell_fixture.h"
#include "support/temp_dir.h"

namespace {

struct Master {
  const char* kind;
  const char* keyField;
};

constexpr int kNumbers = 300;

TEST(TwoStations, AddingTheSameNumbersAtOnceStoresEachOnceAndTellsTheSecond) {
  for (const Master master : {Master{"VND_MAST", "V_NO"}, Master{"DRV_MAST", "D_NO"}, Master{"PRD_MAST", "P_NO"}}) {
    SCOPED_TRACE(master.kind);
    datatest::DataDir dir({"SYS_MAST", "AUT_MAST", "VND_MAST", "DRV_MAST", "PRD_MAST"});
    shelltest::addSettingsRecord(dir, "001", "晴禾食品行", "1.000", "00005");
    testsupport::TempDir barrier;
    const QString program = QString::fromStdString(testsupport::binDir() + "/office_station");
    QProcess stations[2];
    for (QProcess& station : stations) {
      station.start(program, {QString::fromStdString(dir.path()), QString::fromLatin1(master.kind),
                              QStringLiteral("1"), QString::number(kNumbers), QString::fromStdString(barrier.path())});
      ASSERT_TRUE(station.waitForStarted(10000)) << program.toStdString();
    }
    // Both windows open, then both begin at once.
    for (int waited = 0; QDir(QString::fromStdString(barrier.path())).entryList(QDir::Files).size() < 2; ++waited) {
      ASSERT_LT(waited, 3000) << "the stations did not open their windows";
      QThread::msleep(10);
    }
    QFile go(QString::fromStdString(barrier.file("go")));
    ASSERT_TRUE(go.open(QIODevice::WriteOnly));
    go.close();

    std::map<QString, QStringList> told;  // number -> what each station said
    std::string retries;                  // the saves a station had to repeat
    for (QProcess& station : stations) {
      ASSERT_TRUE(station.waitForFinished(240000));
      const std::string errors = station.readAllStandardError().toStdString();
      ASSERT_EQ(station.exitCode(), 0) << errors;
      retries += errors;
      for (const QString& line : QString::fromUtf8(station.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts)) {
        const QStringList parts = line.split('\t');
        ASSERT_EQ(parts.size(), 2) << line.toStdString();
        told[parts[0]] << parts[1];
      }
    }
    std::map<QString, int> stored;
    for (const auto& row : dir.rows(master.kind)) ++stored[row.at(master.keyField)];
    ASSERT_EQ(stored.size(), static_cast<std::size_t>(kNumbers));
    int secondTold = 0;
    for (const auto& [number, statuses] : told) {
      EXPECT_EQ(stored[number], 1) << number.toStdString();
      ASSERT_EQ(statuses.size(), 2) << number.toStdString();
      EXPECT_EQ(statuses.count(QStringLiteral("存檔完成ＯＫ！")), 1)
          << number.toStdString() << ": " << statuses.join(" | ").toStdString() << "\n" << retries;
      if (statuses.contains(QStringLiteral("過帳失敗,資料已存在!"))) ++secondTold;
    }
    EXPECT_EQ(secondTold, kNumbers);
  }
}

}  // namespace
