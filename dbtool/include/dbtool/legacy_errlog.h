// legacy_errlog.h: the explanation box for engine error values (errInfo) and
// the error-log table class ERR_LOG1 (layout in error_log_table.h).
// errInfo texts are Big5 only: they have no simplified twin.
#pragma once

#include "dbtool/legacy_types.h"
#include "dbtool/objects/code4.h"
#include "dbtool/objects/data4.h"
#include "dbtool/objects/field4.h"

// Rings the bell and shows an exclamation box: `title`, then the lines that
// explain `code` (an engine error value) ending with the code.
void errInfo(const char* title, int code);

// The open error-log table and one field object per column, in column order.
// Writing a record is the caller's business: append, then assign through
// the fields.
class ERR_LOG1 {
 public:
  // Opens ERR_LOG1 in the current directory, creating it (never over an
  // existing file) when it cannot be opened, and binds the fields. Returns
  // 0, or the engine's error value (the table is then closed). The handle's
  // autoOpen, errOpen and safety settings are as before afterwards, except
  // errOpen, which is left on.
  int open(Code4& code);

  Data4 table;
  Field4 sysId, errDay, errTime, prcFile, curLine, dbfName, ntxName, errCode, errStr, desc1, desc2, desc3, debugDir,
      debugInfo;
};
