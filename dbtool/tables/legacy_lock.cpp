// legacy_lock.cpp: appending and locking through the lock retry loop
// (legacy_tables.h, dbtool/lock_waiter.h). While a request waits, the
// engine is told to try each lock once; the loop does the retrying.
#include <functional>

#include "dbtool/legacy_tables.h"
#include "dbtool/lock_waiter.h"
#include "objects/legacy_codes.h"
#include "tables/call_site.h"

namespace {

// 0 granted; -1 failed or given up.
int lockWithRetry(Code4* code, DATA4St* data, const std::function<engine::Status()>& request, long recordNumber) {
  engine::Settings& s = code->engine().settings();
  const int savedAttempts = s.lockAttempts;
  s.lockAttempts = 1;
  const auto outcome = dbtool::waitForLock(request, data->alias(), recordNumber);
  s.lockAttempts = savedAttempts;
  return outcome == dbtool::LockWaitOutcome::Granted ? 0 : -1;
}

}  // namespace

int add_rec1(Code4* code, DATA4St* data, const char* sourceFile, unsigned line) {
  dbtool::recordCallSite(sourceFile, line);
  if (code == nullptr || data == nullptr) return -1;
  if (lockWithRetry(code, data, [data] { return data->lockAppend(); }, 0) != 0) return -1;
  engine::Status st = data->appendBlank();
  if (!st.ok()) {
    (void)dbtool::legacy::fromStatus(code->engine(), st);
    return -1;
  }
  return 0;
}

int fil_lock1(Code4* code, DATA4St* data, const char* sourceFile, unsigned line) {
  dbtool::recordCallSite(sourceFile, line);
  if (code == nullptr || data == nullptr) return -1;
  return lockWithRetry(code, data, [data] { return data->lockFile(); }, 0);
}

int rec_lock1(Code4* code, DATA4St* data, long recordNumber, const char* sourceFile, unsigned line) {
  dbtool::recordCallSite(sourceFile, line);
  if (code == nullptr || data == nullptr || recordNumber <= 0) return -1;
  const auto n = static_cast<std::uint32_t>(recordNumber);
  return lockWithRetry(code, data, [data, n] { return data->lockRecord(n); }, recordNumber);
}

void unlock_all2(Code4* code) {
  if (code != nullptr) code->engine().unlockAll();
}
