// tdmain.cpp: see tdmain.h.
#include "backoffice/shell/tdmain.h"

#include <optional>

#include <QDir>

#include "backoffice/data/data_error.h"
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
  if (!m_counters) m_counters = std::make_unique<data::DailyCounter>(*m_database);
  return m_counters->next(autNo, autDay);
}

}  // namespace backoffice::shell
