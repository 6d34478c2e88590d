// check_procedures.cpp: the check procedures (check_procedures.h), each
// TableCheck over its schema table with its own source unit and lines.
#include "launcher/core/check_procedures.h"

#include "launcher/core/table_check.h"
#include "schema/table_schema.h"

namespace launcher {

namespace {

// An unknown table name gives -1 without running anything; otherwise the check is built for the
// table and its reporting site, and its result is passed through.
int check(std::string_view table, CheckSite site, int mode, CheckHost& host) {
  const schema::TableDefinition* definition = schema::findTable(table);
  if (definition == nullptr) return -1;
  return TableCheck(*definition, site).run(mode, host);
}

}  // namespace

int chk_add(int mode, CheckHost& host) { return check(schema::kAdditionsTable, {".\\chk_add", 48, 53}, mode, host); }
int chk_aut(int mode, CheckHost& host) { return check(schema::kCountersTable, {".\\chk_aut", 47, 52}, mode, host); }
int chk_drv(int mode, CheckHost& host) { return check(schema::kDriversTable, {".\\chk_drv", 47, 52}, mode, host); }
int chk_glo(int mode, CheckHost& host) {
  return check(schema::kDeliverySummaryTable, {".\\chk_glo", 61, 66}, mode, host);
}
int chk_prd(int mode, CheckHost& host) { return check(schema::kProductsTable, {".\\chk_prd", 50, 55}, mode, host); }
int chk_sah(int mode, CheckHost& host) {
  return check(schema::kOrderHeadersTable, {".\\chk_sah", 58, 63}, mode, host);
}
int chk_sal(int mode, CheckHost& host) { return check(schema::kOrderLinesTable, {".\\chk_sal", 58, 63}, mode, host); }
int chk_sth(int mode, CheckHost& host) {
  return check(schema::kStandingOrdersTable, {".\\chk_sth", 52, 57}, mode, host);
}
int chk_stl(int mode, CheckHost& host) {
  return check(schema::kStandingLinesTable, {".\\chk_stl", 56, 61}, mode, host);
}
int chk_sys(int mode, CheckHost& host) { return check(schema::kSettingsTable, {".\\chk_sys", 54, 59}, mode, host); }
int chk_vnd(int mode, CheckHost& host) { return check(schema::kCustomersTable, {".\\chk_vnd", 55, 60}, mode, host); }

}  // namespace launcher
