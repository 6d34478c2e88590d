// tdmain.h: TDMAIN, the back office's data module: the one database
// connection of the run, bound to the data directory the launcher hands
// over; the hand-over check (LaunchRefused); the settings record's company
// name, data version and build; and the daily auto-number counters.
// No widgets: the main window reads this module and reacts.
//
// Invariants:
//  - dataDir() never ends in a path separator (except a bare root).
//  - launchRefused() is true unless argument 2 equals the expected hand-over
//    token; the token itself is never shown, logged or put in an error.
//  - nextAutoNumber(): two stations never draw the same number. The counter
//    record's lock (the table's append lock while the record is still to be
//    made) is held from the read of the counter to its post.
#pragma once

#include <memory>
#include <string>

#include <QString>
#include <QStringList>

#include "backoffice/data/apply_journal.h"
#include "backoffice/data/daily_counter.h"
#include "backoffice/data/database.h"
#include "backoffice/data/table_cursor.h"

namespace backoffice::shell {

class TDMAIN {
 public:
  // The back office's own settings (QSettings organisation and application).
  static constexpr const char* kOrganisationName = "DingYue";
  static constexpr const char* kApplicationName = "QMT_EXT";

  // The expected token: the setting the launcher hands over from
  // (qtcommon/hand_over_setting.h), so the two never disagree.
  static QString configuredHandOverToken();

  // The start-up sequence. `arguments` are the command-line arguments after
  // the program name: 1 the data directory (the current directory when
  // missing, which refuses the run), 2 the hand-over token (missing = empty).
  // Reads the settings record; a missing record leaves the three values
  // empty. A settings table that cannot be opened throws DataError, unless
  // the run is refused anyway (then the values stay empty: the refusal is
  // what the user needs to see).
  TDMAIN(const QStringList& arguments, const QString& expectedToken);
  ~TDMAIN();
  TDMAIN(const TDMAIN&) = delete;
  TDMAIN& operator=(const TDMAIN&) = delete;

  data::Database& database() { return *m_database; }
  const QString& dataDir() const { return m_dataDir; }
  bool launchRefused() const { return m_launchRefused; }
  // What the start found of saves other stations left half-done, and undid.
  const data::ApplyJournal::Recovery& startRecovery() const { return m_recovery; }
  const QString& companyName() const { return m_companyName; }
  const QString& dataVersion() const { return m_dataVersion; }
  const QString& dataBuild() const { return m_dataBuild; }
  // What the main window shows as its version: data version "-" data build.
  QString versionText() const { return m_dataVersion + QLatin1Char('-') + m_dataBuild; }

  // The next number of counter (autNo, autDay), starting at 1, stored before
  // it is returned (data::DailyCounter::next).
  int nextAutoNumber(const QString& autNo, const QString& autDay);

 private:
  void readSettingsRecord();

  QString m_dataDir;
  bool m_launchRefused = false;
  data::ApplyJournal::Recovery m_recovery;
  QString m_companyName;
  QString m_dataVersion;
  QString m_dataBuild;
  std::unique_ptr<data::Database> m_database;
  std::unique_ptr<data::DailyCounter> m_counters;  // opened on first use, then kept open
};

}  // namespace backoffice::shell
