// legacy_position.cpp: positioning helpers that step over deleted records
// (legacy_tables.h); the work is done by dbtool::TableCursor.
#include <string>

#include "dbtool/code_page.h"
#include "dbtool/legacy_report.h"
#include "dbtool/legacy_tables.h"
#include "dbtool/message_box.h"
#include "dbtool/table_cursor.h"
#include "objects/legacy_codes.h"
#include "tables/call_site.h"

namespace {

// Source names the fault report shows for this part of the library.
constexpr const char* kMoveSource = "..\\p0mov";
constexpr unsigned kEmptyKeyLine = 189;
constexpr unsigned kNoTagLine = 223;
constexpr unsigned kPrefixStepLine = 229;

// Exit status after the user chose to end the program on a skip error.
constexpr int kSkipAbortExitCode = 1;

// Only non-ok statuses reach fromStatus, and its result is dropped.
void reportFailure(DATA4St* data, const engine::Status& st) {
  if (!st.ok()) (void)dbtool::legacy::fromStatus(data->engine(), st);
}

}  // namespace

void top1(DATA4St* data, const char* sourceFile, unsigned line) {
  dbtool::recordCallSite(sourceFile, line);
  if (data != nullptr) reportFailure(data, dbtool::TableCursor(*data).topLive());
}

void bottom1(DATA4St* data, const char* sourceFile, unsigned line) {
  dbtool::recordCallSite(sourceFile, line);
  if (data != nullptr) reportFailure(data, dbtool::TableCursor(*data).bottomLive());
}

void go1(DATA4St* data, long recordNumber, const char* sourceFile, unsigned line) {
  dbtool::recordCallSite(sourceFile, line);
  if (data == nullptr) return;
  // Record numbers below 1 move to end of file instead of being passed on; for example, go1(d, 0,
  // ...) leaves the table at end of file.
  reportFailure(data, recordNumber < 1 ? data->goEof() : data->go(static_cast<std::uint32_t>(recordNumber)));
}

// On a failed skip, the user is asked whether to stop. An answer of 1 closes every table and exits
// with status 1; any other answer leaves the table wherever the skip stopped.
void skip1(Code4* code, DATA4St* data, long count, const char* sourceFile, unsigned line) {
  dbtool::recordCallSite(sourceFile, line);
  if (data == nullptr || count == 0) return;
  engine::Status st = dbtool::TableCursor(*data).skipLive(count);
  if (st.ok()) return;
  reportFailure(data, st);
  const std::string question =
      dbtool::twin("skip 錯誤,索引檔有問題,中止程式?(y/n)", "skip 错误,索引档有问题,中止程式?(y/n)");
  if (yn_msg(question.c_str()) == 1) {
    if (code != nullptr) (void)code->closeAll();
    dbtool::fatalExit(kSkipAbortExitCode);
  }
}

// A null or empty key moves to the first live record and returns 0 without seeking. The debug text
// set here is cleared on every path before returning.
int seek1(DATA4St* data, const char* key, const char* sourceFile, unsigned line) {
  const std::string k = key == nullptr ? std::string() : std::string(key);
  dbtool::setDebugInfo("seek(" + k + ")");
  dbtool::recordCallSite(sourceFile, line);
  int rc = 0;
  if (data == nullptr) {
    rc = engine::kErrParameter;
  } else if (k.empty()) {
    top1(data, kMoveSource, kEmptyKeyLine);
  } else if (data->selected() == nullptr) {
    // Reported with the caller's own location.
    u0error(-999, "cur_tag==NULL");
    rc = engine::kErrSeek;
  } else {
    auto found = dbtool::TableCursor(*data).seekPrefix(k);
    if (!found.ok()) {
      rc = dbtool::legacy::fromStatus(data->engine(), found.status());
    } else {
      // Maps the cursor's three outcomes onto the engine's result codes.
      switch (*found) {
        case dbtool::SeekOutcome::Found: rc = engine::kResultSuccess; break;
        case dbtool::SeekOutcome::PositionedAfter: rc = engine::kResultAfter; break;
        case dbtool::SeekOutcome::EndOfFile: rc = engine::kResultEof; break;
      }
    }
  }
  dbtool::clearDebugInfo();
  return rc;
}

// Any result other than 0, including the "after" result, moves the table to end of file, so the
// caller sees no record instead of a near match.
int rel_seek1(DATA4St* data, const char* key, const char* sourceFile, unsigned line) {
  const int rc = seek1(data, key, sourceFile, line);
  if (rc != 0 && data != nullptr) reportFailure(data, data->goEof());
  return rc;
}

// Returns 1 when the record one step on still starts with prefix. Otherwise it returns 2 with the
// table at end of file, including when the starting record did not match and no step was taken. An
// empty prefix matches any key.
int rel_skip2(Code4* code, DATA4St* data, const char* prefix) {
  constexpr int kMoved = 1;
  constexpr int kNoFurther = 2;
  if (data == nullptr) return kNoFurther;
  if (data->selected() == nullptr) {
    dbtool::internalFault("cur_tag==NULL", kMoveSource, kNoTagLine);
    reportFailure(data, data->goEof());
    return kNoFurther;
  }
  const std::string p = prefix == nullptr ? std::string() : std::string(prefix);
  dbtool::TableCursor cursor(*data);
  if (cursor.currentKeyStartsWith(p)) skip1(code, data, 1, kMoveSource, kPrefixStepLine);
  if (!cursor.currentKeyStartsWith(p)) {
    reportFailure(data, data->goEof());
    return kNoFurther;
  }
  return kMoved;
}

// Only records where the caller is.
void do1(const char* sourceFile, unsigned line) { dbtool::recordCallSite(sourceFile, line); }
