// table_schema.h: the nine tables of the suite's data directory: file names,
// fields in file order (type, width, decimals) and index tags (key, filter,
// flags), in the one place the launcher's check procedures, the tools and the
// tests take them from.
// Invariants: every tag has the filter ".NOT. DELETED()" and allows duplicate
// keys; tags are listed in index order; no table has memo fields.
#pragma once

#include <string_view>
#include <vector>

#include "engine/engine.h"

namespace schema {

inline constexpr std::string_view kAdditionsTable = "ADD_MAST";
inline constexpr std::string_view kCountersTable = "AUT_MAST";
inline constexpr std::string_view kDriversTable = "DRV_MAST";
inline constexpr std::string_view kDeliverySummaryTable = "GLO_MAST";
inline constexpr std::string_view kProductsTable = "PRD_MAST";
inline constexpr std::string_view kOrderHeadersTable = "SAH_MAST";
inline constexpr std::string_view kOrderLinesTable = "SAL_MAST";
inline constexpr std::string_view kSettingsTable = "SYS_MAST";
inline constexpr std::string_view kCustomersTable = "VND_MAST";

inline constexpr std::string_view kNotDeletedFilter = ".NOT. DELETED()";

struct TableDefinition {
  std::string_view name;  // also the base of the file names NAME.DBF and NAME.CDX
  std::vector<engine::FieldSpec> fields;
  std::vector<engine::TagSpec> tags;
};

// All nine tables in alphabetical order (the order of the launcher's checks).
const std::vector<TableDefinition>& allTables();
// Null when `name` (any letter case) is not one of the nine.
const TableDefinition* findTable(std::string_view name);

}  // namespace schema
