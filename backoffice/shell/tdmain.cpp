// tdmain.cpp: see tdmain.h.
#include "backoffice/shell/tdmain.h"

#include <optional>

#include <QDir>

#include "backoffice/data/data_error.h"
#include "engine/table.h"
#include "qtcommon/hand_over_setting.h"
#include "schema/table_schema.h"

namespace backoffice::shell {

namespace {

using data::DataError;
using data::DataErrorKind;
using data::TableCursor;

// The compatibility level the launcher creates and opens tables with.
constexpr int kCompatibilityLevel = 30;
constexpr const char* kSettingsRecordKey = "001";

QString withoutTrailingSeparator(QString dir) {
  while (dir.size() > 1 && (dir.endsWith(QLatin1Char('/')) || dir.endsWith(QLatin1Char('\\')))) dir.chop(1);
  return dir;
}

// Releases every lock the counter table holds when a draw ends, also when it
// ends with an error; an unfinished edit or append is dropped first.
class CounterDrawGuard {
 public:
  explicit CounterDrawGuard(TableCursor& cursor) : m_cursor(cursor) {}
  ~CounterDrawGuard() {
    if (!m_cursor.isOpen()) return;
    try {
      if (m_cursor.state() != data::CursorState::Browse) m_cursor.cancel();
    } catch (const DataError&) {
      // Already failing: the error that brought us here is the one to report.
    }
    m_cursor.table().unlock();
  }
  CounterDrawGuard(const CounterDrawGuard&) = delete;
  CounterDrawGuard& operator=(const CounterDrawGuard&) = delete;

 private:
  TableCursor& m_cursor;
};

}  // namespace

QString TDMAIN::configuredHandOverToken() { return qtcommon::configuredHandOverToken(); }

TDMAIN::TDMAIN(const QStringList& arguments, const QString& expectedToken) {
  if (arguments.isEmpty()) {
    m_dataDir = withoutTrailingSeparator(QDir::currentPath());
    m_launchRefused = true;
  } else {
    m_dataDir = withoutTrailingSeparator(arguments.at(0));
  }
  const QString token = arguments.size() >= 2 ? arguments.at(1) : QString();
  if (token != expectedToken) m_launchRefused = true;

  m_database = std::make_unique<data::Database>(QDir::toNativeSeparators(m_dataDir).toStdString());
  m_database->engine().settings().compatibility = kCompatibilityLevel;
  try {
    readSettingsRecord();
  } catch (const DataError&) {
    if (!m_launchRefused) throw;
  }
  // A station that died while saving left its journal: undone before this
  // one shows any record (every save does the same before it writes).
  if (!m_launchRefused)
    m_recovery = data::ApplyJournal::recoverAbandoned(m_database->engine(), m_database->directory());
}

TDMAIN::~TDMAIN() {
  // The cursor names the database: it goes first.
  m_counters.reset();
}

void TDMAIN::readSettingsRecord() {
  const std::string table(schema::kSettingsTable);
  TableCursor settings(*m_database, table, table);
  settings.setName("cb4SYS_MAST");
  settings.open();
  if (settings.findKey({kSettingsRecordKey})) {
    m_companyName = settings.fieldString(schema::fields::kCompanyName);
    m_dataVersion = settings.fieldString(schema::fields::kDataVersion);
    m_dataBuild = settings.fieldString(schema::fields::kDataBuild);
  }
  settings.close();
}

int TDMAIN::nextAutoNumber(const QString& autNo, const QString& autDay) {
  if (!m_counters) {
    const std::string table(schema::kCountersTable);
    m_counters = std::make_unique<TableCursor>(*m_database, table, table);
    m_counters->setName("cb4AUT_MAST");
  }
  TableCursor& counters = *m_counters;
  if (!counters.isOpen()) counters.open();

  using schema::fields::kCounterDay;
  using schema::fields::kCounterKey;
  using schema::fields::kSequence;
  const auto bytesOf = [&](const QString& text, std::string_view field) {
    std::optional<std::string> bytes = counters.codec().encode(text);
    if (!bytes)
      throw DataError(DataErrorKind::NotInCodePage, counters.name() + ": counter value outside the code page",
                      std::string(field));
    return *bytes;
  };
  const std::string no = bytesOf(autNo, kCounterKey);
  const std::string day = bytesOf(autDay, kCounterDay);
  const std::vector<std::string> fields{std::string(kCounterKey), std::string(kCounterDay)};
  const std::vector<std::string> values{no, day};

  CounterDrawGuard guard(counters);
  // The append lock is taken before the look-up, whether the record exists
  // or not: two stations that both miss a new day's record must not both
  // append one, and while it is held no station is half-way through adding
  // a counter record (its key already in the index, its record not yet
  // counted) when this one looks. Only draws take it, and only briefly.
  const engine::Status locked = counters.table().lockAppend();
  if (!locked.ok())
    throw DataError(locked.isLocked() ? DataErrorKind::Locked : DataErrorKind::Engine,
                    counters.name() + ": lock for append: " + locked.message());
  const bool found = counters.locate(fields, values);
  int number = 1;
  if (found) {
    // Locks the record and reads it again: the number read is the latest.
    counters.edit(data::EditLock::FromEditToPost);
    bool ok = false;
    const int current = QString::fromLatin1(counters.fieldText(kSequence)).trimmed().toInt(&ok);
    number = ok ? current + 1 : 1;
  } else {
    counters.append();
    counters.setFieldText(kCounterKey, no);
    counters.setFieldText(kCounterDay, day);
  }
  counters.setFieldNumber(kSequence, number);
  counters.post();
  return number;
}

}  // namespace backoffice::shell
