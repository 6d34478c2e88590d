// daily_counter.cpp: see daily_counter.h.
#include "backoffice/data/daily_counter.h"

#include <optional>
#include <string>
#include <vector>

#include "backoffice/data/data_error.h"
#include "backoffice/data/table_cursor.h"
#include "engine/table.h"
#include "schema/table_schema.h"

namespace backoffice::data {

namespace {

// Releases every lock the counter table holds when a draw ends, also when it
// ends with an error; an unfinished edit or append is dropped first.
class CounterDrawGuard {
 public:
  explicit CounterDrawGuard(TableCursor& cursor) : m_cursor(cursor) {}
  ~CounterDrawGuard() {
    if (!m_cursor.isOpen()) return;
    try {
      if (m_cursor.state() != CursorState::Browse) m_cursor.cancel();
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

DailyCounter::DailyCounter(Database& database) : m_database(database) {}

DailyCounter::~DailyCounter() = default;

int DailyCounter::next(const QString& autNo, const QString& autDay) {
  if (!m_counters) {
    const std::string table(schema::kCountersTable);
    m_counters = std::make_unique<TableCursor>(m_database, table, table);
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
    counters.edit(EditLock::FromEditToPost);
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

}  // namespace backoffice::data
