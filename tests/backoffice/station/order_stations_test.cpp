// order_stations_test.cpp: order-entry stations as separate programs on one
// data directory (order_station_process): two saving orders of the same
// products for the same days at the same moment, and one killed again and
// again while it saves (between two record writes, in the middle of an
// index change, at random moments). Afterwards the tables agree: every
// order has its one delivery summary matching its lines, the lines carry
// their header's copies, nothing is left without its header, and the stock
// of every kept product is its starting stock less everything the stored
// lines sold.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <cstdlib>
#include <map>
#include <random>
#include <set>

#include "backoffice/data/data_fixture.h"
#include "backoffice/data/database.h"
#include "backoffice/sales/order/order_refused.h"
#include "backoffice/sales/order/order_station.h"
#include "backoffice/station/order_book.h"
#include "backoffice/station/station_orders.h"

namespace {

using namespace stationtest;

datatest::DataDir stationDir() {
  return datatest::DataDir({schema::kOrderHeadersTable, schema::kOrderLinesTable, schema::kCustomersTable,
                            schema::kDriversTable, schema::kProductsTable, schema::kDeliverySummaryTable,
                            schema::kCountersTable});
}

void addPatternMasters(const datatest::DataDir& dir) {
  dir.add(schema::kDriversTable, {{"D_NO", "D1"}, {"D_NAME", "阿明"}});
  dir.add(schema::kCustomersTable, {{"V_NO", "C001"}, {"V_NAME", "美而美"}, {"V_SORT", "1"}, {"V_LINE", "A1"}, {"D_NO", "D1"}});
  dir.add(schema::kCustomersTable, {{"V_NO", "C002"}, {"V_NAME", "小吃店"}});
  dir.add(schema::kCustomersTable, {{"V_NO", "C003"}, {"V_NAME", "早安店"}, {"V_SORT", "1"}, {"V_LINE", "B2"}, {"D_NO", "D1"}});
  for (const PatternProduct& p : patternProducts())
    dir.add(schema::kProductsTable, {{"P_NO", QString::fromUtf8(p.code)},
                                     {"P_NAME", QString::fromUtf8(p.name)},
                                     {"P_PRICE", QString::fromUtf8(p.price)},
                                     {"P_AMOUNT", QString::number(p.stock)},
                                     {"P_SORT", QString::fromUtf8(p.kind)}});
}

QString stationProgram() { return QString::fromStdString(testsupport::binDir() + "/order_station_process"); }

// "<i>\t<number>" lines of a station's output: order i -> its number.
std::map<int, QString> storedBy(QProcess& station) {
  std::map<int, QString> stored;
  for (const QString& line : QString::fromLatin1(station.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts)) {
    const QStringList parts = line.split('\t');
    if (parts.size() == 2) stored[parts[0].toInt()] = parts[1];
  }
  return stored;
}

// Kept products: start less the quantities of every stored line; G1 (-100) never moves.
std::vector<std::string> stockProblems(const OrderBook& book) {
  std::vector<std::string> problems;
  const std::map<std::string, long long> sold = quantitiesSold(book);
  for (const PatternProduct& p : patternProducts()) {
    const long long taken = sold.count(p.code) ? sold.at(p.code) : 0;
    const long long expected = p.stock <= -100 ? p.stock : p.stock - taken;
    if (book.stock.at(p.code) != expected)
      problems.push_back(std::string(p.code) + " stock " + std::to_string(book.stock.at(p.code)) + ", expected " +
                         std::to_string(expected) + " (sold " + std::to_string(taken) + ")");
  }
  return problems;
}

int journalsIn(const std::string& dir) {
  return static_cast<int>(QDir(QString::fromStdString(dir)).entryList({QStringLiteral("#APPLY_*")}, QDir::Files).size());
}

TEST(OrderStations, TwoStationsSavingTheSameProductsAtOnceKeepStockSummariesAndLinesInAgreement) {
  datatest::DataDir dir = stationDir();
  addPatternMasters(dir);
  testsupport::TempDir barrier;
  // 1,000 orders would pass one day's last number (999), so every station
  // alternates between two days (order i is dated by i % 2): each day gets
  // 500 orders, 250 from each station, and the two stations draw from both
  // days' counters and take from the same products all the time.
  const QStringList days{QStringLiteral("20100301"), QStringLiteral("20100302")};
  constexpr int kOrders = 500;
  QProcess stations[2];
  for (int s = 0; s < 2; ++s) {
    stations[s].start(stationProgram(), {QString::fromStdString(dir.path()), QString::number(s * kOrders),
                                         QString::number(kOrders), days.join(','), QString::fromStdString(barrier.path())});
    ASSERT_TRUE(stations[s].waitForStarted(10000)) << stationProgram().toStdString();
  }
  // Both stations open, then both begin at once.
  for (int waited = 0; QDir(QString::fromStdString(barrier.path())).entryList(QDir::Files).size() < 2; ++waited) {
    ASSERT_LT(waited, 6000) << "the stations did not open";
    QThread::msleep(10);
  }
  QFile go(QString::fromStdString(barrier.file("go")));
  ASSERT_TRUE(go.open(QIODevice::WriteOnly));
  go.close();

  std::map<int, QString> stored;
  for (QProcess& station : stations) {
    ASSERT_TRUE(station.waitForFinished(300000));
    ASSERT_EQ(station.exitStatus(), QProcess::NormalExit);
    ASSERT_EQ(station.exitCode(), 0) << station.readAllStandardError().toStdString();
    stored.merge(storedBy(station));
  }
  ASSERT_EQ(stored.size(), 2u * kOrders);
  std::set<QString> numbers;
  for (const auto& [i, number] : stored) {
    EXPECT_TRUE(numbers.insert(number).second) << number.toStdString() << " handed out twice";
    EXPECT_TRUE(number.startsWith(days[i % 2])) << i << " " << number.toStdString();
  }

  const OrderBook book = readOrderBook(dir.path());
  const std::vector<std::string> problems = orderProblems(book);
  EXPECT_TRUE(problems.empty()) << firstOf(problems);
  ASSERT_EQ(book.headers.size(), 2u * kOrders);
  // Each stored order holds exactly the lines its station typed.
  std::map<std::string, std::multiset<std::pair<std::string, long long>>> linesOf;
  for (const StoredLine& l : book.lines) linesOf[l.number].insert({l.product, l.quantity});
  std::map<std::string, long long> taken;
  for (const auto& [i, number] : stored) {
    std::multiset<std::pair<std::string, long long>> typed;
    for (const PatternLine& l : patternLines(i)) {
      typed.insert({l.product, l.quantity});
      taken[l.product] += l.quantity;
    }
    EXPECT_EQ(linesOf[number.toStdString()], typed) << number.toStdString();
  }
  // The stock went down by exactly what both stations sold.
  for (const PatternProduct& p : patternProducts())
    EXPECT_EQ(book.stock.at(p.code), p.stock <= -100 ? p.stock : p.stock - taken[p.code]) << p.code;
  EXPECT_EQ(journalsIn(dir.path()), 0);
}

// Rebuilds every index of the order tables, as file maintenance's index
// rebuild does (each table in exclusive use).
void rebuildIndexes(const datatest::DataDir& dir) {
  engine::Engine e;
  e.settings().accessMode = 1;
  for (std::string_view table : {schema::kOrderHeadersTable, schema::kOrderLinesTable, schema::kCustomersTable,
                                 schema::kDriversTable, schema::kProductsTable, schema::kDeliverySummaryTable,
                                 schema::kCountersTable}) {
    engine::Table* t = e.open(dir.table(table));
    ASSERT_NE(t, nullptr) << e.lastErrorMessage();
    ASSERT_TRUE(t->reindex().ok()) << table;
  }
  ASSERT_EQ(e.closeAll(), 0);
}

struct NextSave {
  bool saved = false;
  QStringList refusals;  // what the station said before it saved
  backoffice::data::ApplyJournal::Recovery recovery;  // what the save that stored undid first
};

// A new station opens after a station died and saves one order; every
// apply first undoes what a dead station left half done. A station that
// died in the middle of an index change leaves that index half changed,
// and no station changes it until file maintenance rebuilds it: the save is
// refused, storing nothing, and the office rebuilds the indexes and saves
// again (the dead station's journal is then undone).
NextSave saveOnNextStation(const datatest::DataDir& dir, const backoffice::sales::StationOrder& order) {
  NextSave result;
  for (int attempt = 0; attempt < 2 && !result.saved; ++attempt) {
    if (attempt > 0) rebuildIndexes(dir);
    backoffice::data::Database database(dir.path());
    backoffice::sales::OrderStation next(database);
    try {
      next.add(order);
      result.saved = true;
      result.recovery = next.provider().lastRecovery();
    } catch (const backoffice::sales::OrderRefused& refused) {
      result.refusals << refused.text();
    }
  }
  return result;
}

// After a station was killed and the next one saved: the tables agree, no
// journal is left, and every order the killed station said it stored is kept.
void expectTablesAgree(const datatest::DataDir& dir, const std::map<int, QString>& told) {
  EXPECT_EQ(journalsIn(dir.path()), 0);
  const OrderBook book = readOrderBook(dir.path());
  std::vector<std::string> problems = orderProblems(book);
  for (std::string& p : stockProblems(book)) problems.push_back(std::move(p));
  EXPECT_TRUE(problems.empty()) << firstOf(problems);
  std::set<std::string> numbers;
  for (const StoredHeader& h : book.headers) numbers.insert(h.number);
  for (const auto& [i, number] : told) EXPECT_TRUE(numbers.count(number.toStdString())) << number.toStdString() << " lost";
}

// Starts a station saving pattern orders on `day` until it dies: killed by
// itself at the point named in `environment`, or else from outside at a
// random moment after its first stored order. Returns what it said it stored.
std::map<int, QString> runUntilKilled(const datatest::DataDir& dir, const QString& day, int first,
                                      const QStringList& environment, std::mt19937& rng) {
  QProcess station;
  QProcessEnvironment variables = QProcessEnvironment::systemEnvironment();
  for (const QString& setting : environment) variables.insert(setting.section('=', 0, 0), setting.section('=', 1));
  station.setProcessEnvironment(variables);
  station.start(stationProgram(), {QString::fromStdString(dir.path()), QString::number(first), QStringLiteral("0"), day});
  EXPECT_TRUE(station.waitForStarted(10000));
  if (environment.isEmpty()) {
    EXPECT_TRUE(station.waitForReadyRead(60000)) << station.readAllStandardError().toStdString();
    QThread::usleep(static_cast<unsigned long>(std::uniform_int_distribution<int>(0, 30000)(rng)));
    station.kill();
  }
  if (!station.waitForFinished(60000)) {
    station.kill();
    station.waitForFinished();
    ADD_FAILURE() << "the station was not killed";
  }
  EXPECT_EQ(station.exitStatus(), QProcess::CrashExit) << station.readAllStandardError().toStdString();
  return storedBy(station);
}

unsigned testSeed() {
  const char* given = std::getenv("ORDER_STATIONS_SEED");
  return given != nullptr ? static_cast<unsigned>(std::strtoul(given, nullptr, 10)) : std::random_device{}();
}

TEST(OrderStations, AStationKilledWhileSavingIsUndoneByTheNextStationsSave) {
  datatest::DataDir dir = stationDir();
  addPatternMasters(dir);
  // Random moments, reproducible: ORDER_STATIONS_SEED names the run's seed.
  const unsigned seed = testSeed();
  SCOPED_TRACE("ORDER_STATIONS_SEED=" + std::to_string(seed));
  std::mt19937 rng(seed);
  const auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };

  for (int run = 0; run < 8; ++run) {
    // Every other station dies just before a chosen record write of a chosen
    // save (a pattern order writes 14 records or more: header, lines,
    // products, summary); the others are killed from outside at a random
    // moment of their work, which may also be inside an index change.
    const bool atWrite = run % 2 == 0;
    const QString day = QStringLiteral("201004%1").arg(run + 1, 2, 10, QLatin1Char('0'));
    const QString point = QStringLiteral("%1:%2").arg(pick(1, 30)).arg(pick(0, 13));
    SCOPED_TRACE("run " + std::to_string(run) +
                 (atWrite ? " killed before save:write " + point.toStdString() : " killed from outside"));
    const std::map<int, QString> told =
        runUntilKilled(dir, day, run * 1000, atWrite ? QStringList{"ORDER_STATION_KILL_AT=" + point} : QStringList{}, rng);

    const NextSave next = saveOnNextStation(dir, patternOrder(run * 1000 + 999, day));
    ASSERT_TRUE(next.saved) << next.refusals.join(" | ").toStdString();
    EXPECT_TRUE(next.recovery.problems.empty()) << next.recovery.problems.front();
    if (atWrite) {
      // Between two record writes: undone at once, every record as it was.
      EXPECT_TRUE(next.refusals.isEmpty()) << next.refusals.join(" | ").toStdString();
      EXPECT_EQ(next.recovery.journals, 1) << "the killed save left no journal";
      EXPECT_TRUE(next.recovery.leftAlone.empty()) << next.recovery.leftAlone.front();
    }
    expectTablesAgree(dir, told);
  }
}

TEST(OrderStations, AStationKilledInTheMiddleOfAnIndexChangeIsUndoneOnceTheIndexesAreRebuilt) {
  datatest::DataDir dir = stationDir();
  addPatternMasters(dir);
  const unsigned seed = testSeed();
  SCOPED_TRACE("ORDER_STATIONS_SEED=" + std::to_string(seed));
  std::mt19937 rng(seed);
  // The index changes of a pattern order's save, in order: the header's
  // (1), one per line (2..7), the summary's (8 or 9). The station dies right
  // after marking the change begun in the index file, in a save after its
  // first (which also makes the day's counter).
  const int changes[] = {1, 3, 8};
  for (std::size_t run = 0; run < std::size(changes); ++run) {
    const QString day = QStringLiteral("201005%1").arg(run + 1, 2, 10, QLatin1Char('0'));
    const QString point = QStringLiteral("%1:%2").arg(std::uniform_int_distribution<int>(2, 10)(rng)).arg(changes[run]);
    SCOPED_TRACE("killed in save:index change " + point.toStdString());
    const std::map<int, QString> told = runUntilKilled(
        dir, day, static_cast<int>(run) * 1000, {"ORDER_STATION_KILL_IN_INDEX=" + point}, rng);
    const NextSave next = saveOnNextStation(dir, patternOrder(static_cast<int>(run) * 1000 + 999, day));
    ASSERT_TRUE(next.saved) << next.refusals.join(" | ").toStdString();
    EXPECT_TRUE(next.recovery.problems.empty()) << next.recovery.problems.front();
    expectTablesAgree(dir, told);
  }
}

}  // namespace
