// table_check.h: the check-and-create procedure shared by the check
// procedures (check_procedures.h): make sure a table's data file and
// production index exist in the current directory, create what is missing
// from the schema (schema/table_schema.h), and in keep mode hand the table
// over open.
// Invariants:
//  - a table created here is empty; an index created here holds every record
//    that passes each tag's filter;
//  - an index is only ever created while the data file's "has a production
//    index" header flag is clear; the engine sets the flag once the index is
//    complete. A crash during the build therefore leaves a data file whose
//    flag says nothing of the half-made index beside it, and the structure
//    upgrade's index check (index_check.h) rebuilds such an index.
//  - the engine's accessMode is shared (0) again whenever run() returns.
#pragma once

#include <string>

#include "launcher/core/check_host.h"
#include "schema/table_schema.h"

namespace launcher {

// Modes of a check procedure; callers pass these numbers.
inline constexpr int kCheckOnly = 0;  // check and create only
inline constexpr int kKeepOpen = 1;   // as 0, exclusively, then leave the table open in the host's slots

// Where a procedure's two opens are reported from (cur_file / cur_line of the
// fault report), e.g. ".\chk_add", 48 and 53.
struct CheckSite {
  const char* sourceUnit;
  unsigned firstOpenLine;
  unsigned indexReopenLine;
};

class TableCheck {
 public:
  TableCheck(const schema::TableDefinition& table, CheckSite site) : m_table(table), m_site(site) {}

  // 0: data file and index present (created when missing), and in keep mode
  // the table is open in the host's slots. -1: a create, open or index build
  // failed (the engine's and net_use1's own reporting apply; nothing is
  // shown here). A table handle opened before a failing index build stays
  // open until the host's engine handle closes it.
  int run(int mode, CheckHost& host) const;

 private:
  int runSteps(int mode, CheckHost& host) const;
  int createIndexOver(DATA4St* table, CheckHost& host) const;

  const schema::TableDefinition& m_table;
  CheckSite m_site;
};

}  // namespace launcher
