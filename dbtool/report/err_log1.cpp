// err_log1.cpp: the ERR_LOG1 table (see legacy_errlog.h, error_log_table.h).
#include <string>

#include "dbtool/error_log_table.h"
#include "dbtool/legacy_errlog.h"

namespace dbtool {

const std::vector<engine::FieldSpec>& errorLogColumns() {
  static const std::vector<engine::FieldSpec> columns = {
      {"SYS_ID", 'C', 10, 0},    {"ERR_DAY", 'D', 8, 0},   {"ERR_TIME", 'C', 5, 0},  {"PRC_FILE", 'C', 12, 0},
      {"CUR_LINE", 'C', 4, 0},   {"DBF_NAME", 'C', 8, 0},  {"NTX_NAME", 'C', 8, 0},  {"ERR_CODE", 'C', 5, 0},
      {"ERR_STR", 'C', 50, 0},   {"DESC1", 'C', 50, 0},    {"DESC2", 'C', 50, 0},    {"DESC3", 'C', 50, 0},
      {"DEBUG_DIR", 'C', 50, 0}, {"DEBUG_INFO", 'C', 50, 0}};
  return columns;
}

}  // namespace dbtool

int ERR_LOG1::open(Code4& code) {
  engine::Engine& handle = code.engine();
  engine::Settings& s = handle.settings();
  const bool savedAutoOpen = s.autoOpen;
  const bool savedSafety = s.safety;
  s.autoOpen = false;
  s.errOpen = false;
  const std::string name(dbtool::kErrorLogTable);
  DATA4St* t = handle.open(name);
  if (t == nullptr) {
    handle.setErrorCode(0);
    s.safety = true;  // an existing file is never overwritten
    t = handle.create(name, dbtool::errorLogColumns());
  }
  s.errOpen = true;
  s.autoOpen = savedAutoOpen;
  s.safety = savedSafety;
  table = Data4(t);
  // An error code left over from an earlier call does not count: only a
  // table that neither opened nor could be created is a failure.
  if (t == nullptr) return handle.errorCode() != 0 ? handle.errorCode() : engine::kErrOpen;
  Field4* fields[] = {&sysId, &errDay,  &errTime, &prcFile, &curLine, &dbfName,  &ntxName,
                      &errCode, &errStr, &desc1,  &desc2,   &desc3,   &debugDir, &debugInfo};
  const auto& columns = dbtool::errorLogColumns();
  for (std::size_t i = 0; i < columns.size(); ++i) (void)fields[i]->init(table, columns[i].name.c_str());
  return 0;
}
