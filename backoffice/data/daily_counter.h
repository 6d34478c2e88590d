// daily_counter.h: the daily auto-number counters of AUT_MAST: one record
// per pair of counter key (AUT_NO) and day (AUT_DAY, YYYYMMDD) whose SEQ_NO
// is the last number handed out for that pair. The data module offers it to
// the windows; tools and tests that save orders without windows use it too.
// Invariant: two stations never draw the same number. The counter record's
// lock (the table's append lock while the record is still to be made) is
// held from the read of the counter to its post.
#pragma once

#include <memory>

#include <QString>

namespace backoffice::data {

class Database;
class TableCursor;

class DailyCounter {
 public:
  explicit DailyCounter(Database& database);
  ~DailyCounter();
  DailyCounter(const DailyCounter&) = delete;
  DailyCounter& operator=(const DailyCounter&) = delete;

  // The next number of counter (autNo, autDay), starting at 1, stored before
  // it is returned. A counter that holds no number starts again at 1.
  // Throws DataError: the counter table cannot be opened, another station
  // holds the counter's lock too long (Locked), or the number outgrows the
  // counter field (NumberTooWide; 99999 is the last storable number).
  int next(const QString& autNo, const QString& autDay);

 private:
  Database& m_database;
  std::unique_ptr<TableCursor> m_counters;  // cb4AUT_MAST: opened on first use, then kept open
};

}  // namespace backoffice::data
