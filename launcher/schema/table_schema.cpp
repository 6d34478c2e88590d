// table_schema.cpp: the definitions behind table_schema.h.
#include "schema/table_schema.h"

#include <strings.h>

namespace schema {

namespace {

// Every field these helpers build has zero decimals; c makes a character field and n makes a
// numeric field of the given width.
engine::FieldSpec c(const char* name, int width) { return {name, 'C', width, 0, false}; }
engine::FieldSpec n(const char* name, int width) { return {name, 'N', width, 0, false}; }
// Every tag gets the not-deleted filter, and only the descending flag varies: AUT_MAST, for
// example, keeps AUT_NO+AUT_DAY in descending key order.
engine::TagSpec tag(const char* name, const char* key, bool descending = false) {
  return {name, key, std::string(kNotDeletedFilter), false, descending};
}

// Tables are pushed in alphabetical order of their names. A key such as "A_DATE+V_NO" joins
// character fields, so ADD_MAST orders by A_DATE and then by V_NO within one A_DATE.
std::vector<TableDefinition> build() {
  std::vector<TableDefinition> t;
  t.push_back({kAdditionsTable,
               {c("A_DATE", 8), c("V_NO", 5), c("A_SORT", 1), n("A_MONEY", 6)},
               {tag("ADD_MAST", "A_DATE+V_NO")}});
  t.push_back({kCountersTable,
               {c("AUT_NO", 3), c("AUT_DAY", 8), n("SEQ_NO", 5)},
               {tag("AUT_MAST", "AUT_NO+AUT_DAY", true)}});
  t.push_back({kDriversTable, {c("D_NO", 3), c("D_NAME", 8)}, {tag("DRV_MAST", "D_NO")}});
  t.push_back({kDeliverySummaryTable,
               {c("SAL_NO", 11), c("S_DATE", 8), c("V_NO", 5), n("H", 4), n("T", 4), n("M", 3), n("K", 3), n("AD", 6),
                n("B", 6), n("G", 6), n("TOT", 6), n("S1", 2), n("S2", 2), n("S3", 2), n("S4", 2), c("ACC_OK", 1)},
               {tag("GLO_MAST", "SAL_NO")}});
  t.push_back({kProductsTable,
               {c("P_NO", 4), c("P_NAME", 10), n("P_PRICE", 6), n("P_AMOUNT", 6), c("P_SORT", 1)},
               {tag("PRD_MAST", "P_NO")}});
  t.push_back({kOrderHeadersTable,
               {c("SAL_NO", 11), c("S_DATE", 8), c("V_NO", 5), c("D_NO", 3), c("V_LINE", 2), c("V_SORT", 1),
                n("E_YET_SUM", 6), c("Y_SAL_NO", 11), n("E_TOT_SUM", 6), n("E_MST_SUM", 6), c("ACC_OK", 1),
                c("RD_C", 1)},
               {tag("SAH_MAST", "SAL_NO"), tag("SAH_VNOS", "V_NO+SAL_NO", true),
                tag("SAH_SDAT", "S_DATE+D_NO+SAL_NO")}});
  t.push_back({kOrderLinesTable,
               {c("SAL_NO", 11), c("S_DATE", 8), c("V_NO", 5), c("D_NO", 3), c("SEQ_NO", 2), c("P_NO", 4),
                n("S_PRICE", 6), n("S_AMOUNT", 6), n("S_SUM", 6), c("P_SORT", 1), n("S_S1", 6), n("S_S2", 6),
                n("S_S3", 6), n("S_S4", 6)},
               {tag("SAL_MAST", "SAL_NO+SEQ_NO")}});
  t.push_back({kSettingsTable,
               {c("SEQ_NO", 3), c("BAK_PATH", 30), c("ELS_VER", 5), c("TRACE_STR", 10), c("CUS_STR", 30),
                c("MASTER_ID", 16), c("PRI_VER", 5), c("PAGE_HDR", 30), c("PAGE_FTR", 30), c("ZEP_ADDR", 50)},
               {tag("SYS_MAST", "SEQ_NO")}});
  t.push_back({kCustomersTable,
               {c("V_NO", 5), c("V_NAME", 14), c("V_OTEL", 10), c("V_HTEL", 10), c("V_AD", 40), c("V_SORT", 1),
                c("V_LINE", 2), c("D_NO", 3)},
               {tag("VND_MAST", "V_NO"), tag("VND_OTEL", "V_OTEL")}});
  return t;
}

}  // namespace

// Built on the first call only: a function-local static is initialized once even when callers run
// at the same time, and the returned reference stays valid for the rest of the program.
const std::vector<TableDefinition>& allTables() {
  static const std::vector<TableDefinition> tables = build();
  return tables;
}

// Linear search over the nine tables. Sizes are compared first, then strncasecmp compares exactly
// that many bytes, which string_view needs because it is not NUL-terminated. So "aut_mast" finds
// AUT_MAST but "AUT" finds nothing, and the returned pointer refers into the static vector.
const TableDefinition* findTable(std::string_view name) {
  for (const auto& t : allTables())
    if (t.name.size() == name.size() && ::strncasecmp(t.name.data(), name.data(), name.size()) == 0) return &t;
  return nullptr;
}

}  // namespace schema
