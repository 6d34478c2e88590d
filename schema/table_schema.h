// table_schema.h: the eleven tables of the suite's data directory (the nine
// of the original layout and the standing orders' pair): file names,
// field names, fields in file order (type, width, decimals) and index tags
// (key, filter, flags), in the one place that both programs (the launcher
// and the back office), the tools, the benchmarks and the tests take them
// from. No other source spells a table, field or tag name.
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
// The standing orders: one header per customer and weekday, its lines.
inline constexpr std::string_view kStandingOrdersTable = "STH_MAST";
inline constexpr std::string_view kStandingLinesTable = "STL_MAST";

inline constexpr std::string_view kNotDeletedFilter = ".NOT. DELETED()";

// Field names, each spelled once. A name that several tables carry means the
// same there (V_NO is the customer's number in VND_MAST, SAH_MAST, SAL_MAST,
// GLO_MAST and ADD_MAST). The index tags are named after their table or key.
namespace fields {
// Shared by several tables.
inline constexpr std::string_view kCustomerNumber = "V_NO";
inline constexpr std::string_view kDriverNumber = "D_NO";
inline constexpr std::string_view kOrderNumber = "SAL_NO";
inline constexpr std::string_view kSaleDate = "S_DATE";
inline constexpr std::string_view kSequence = "SEQ_NO";  // counter value, line number, settings record key
inline constexpr std::string_view kProductCode = "P_NO";
inline constexpr std::string_view kProductKind = "P_SORT";
inline constexpr std::string_view kBreakfastShop = "V_SORT";
inline constexpr std::string_view kRoute = "V_LINE";
inline constexpr std::string_view kPaidOnDelivery = "ACC_OK";
// ADD_MAST
inline constexpr std::string_view kAdditionDate = "A_DATE";
inline constexpr std::string_view kAdditionKind = "A_SORT";
inline constexpr std::string_view kAdditionAmount = "A_MONEY";
// AUT_MAST
inline constexpr std::string_view kCounterKey = "AUT_NO";
inline constexpr std::string_view kCounterDay = "AUT_DAY";
// DRV_MAST
inline constexpr std::string_view kDriverName = "D_NAME";
// GLO_MAST
inline constexpr std::string_view kHamburgerQuantity = "H";
inline constexpr std::string_view kToastQuantity = "T";
inline constexpr std::string_view kMilkQuantity = "M";
inline constexpr std::string_view kSoyMilkQuantity = "K";
inline constexpr std::string_view kSummaryCarried = "AD";
inline constexpr std::string_view kSummaryBreakfast = "B";
inline constexpr std::string_view kSummaryOther = "G";
inline constexpr std::string_view kSummaryTotal = "TOT";
inline constexpr std::string_view kSummaryCut1 = "S1";
inline constexpr std::string_view kSummaryCut2 = "S2";
inline constexpr std::string_view kSummaryCut3 = "S3";
inline constexpr std::string_view kSummaryCut4 = "S4";
// PRD_MAST
inline constexpr std::string_view kProductName = "P_NAME";
inline constexpr std::string_view kUnitPrice = "P_PRICE";
inline constexpr std::string_view kStock = "P_AMOUNT";
// SAH_MAST
inline constexpr std::string_view kCarriedBalance = "E_YET_SUM";
inline constexpr std::string_view kCarriedFromOrder = "Y_SAL_NO";
inline constexpr std::string_view kOrderAmount = "E_TOT_SUM";
inline constexpr std::string_view kReceivable = "E_MST_SUM";
inline constexpr std::string_view kRun = "RD_C";
// SAL_MAST
inline constexpr std::string_view kLinePrice = "S_PRICE";
inline constexpr std::string_view kLineQuantity = "S_AMOUNT";
inline constexpr std::string_view kLineAmount = "S_SUM";
inline constexpr std::string_view kToastThick = "S_S1";
inline constexpr std::string_view kToastCrustless = "S_S2";
inline constexpr std::string_view kToastPlain = "S_S3";
inline constexpr std::string_view kToastWholeWheat = "S_S4";
// SYS_MAST
inline constexpr std::string_view kBackupPath = "BAK_PATH";
inline constexpr std::string_view kDataVersion = "ELS_VER";
inline constexpr std::string_view kTraceText = "TRACE_STR";
inline constexpr std::string_view kCompanyName = "CUS_STR";
inline constexpr std::string_view kInstallationId = "MASTER_ID";
inline constexpr std::string_view kDataBuild = "PRI_VER";
inline constexpr std::string_view kPageHeader = "PAGE_HDR";
inline constexpr std::string_view kPageFooter = "PAGE_FTR";
inline constexpr std::string_view kSupportAddress = "ZEP_ADDR";
// VND_MAST
inline constexpr std::string_view kCustomerName = "V_NAME";
inline constexpr std::string_view kCompanyPhone = "V_OTEL";
inline constexpr std::string_view kHomePhone = "V_HTEL";
inline constexpr std::string_view kAddress = "V_AD";
// STH_MAST, STL_MAST
inline constexpr std::string_view kWeekday = "W_DAY";       // "1" Monday ... "7" Sunday
inline constexpr std::string_view kPauseFrom = "PAUSE_FR";  // CCYYMMDD; blank: no pause
inline constexpr std::string_view kPauseTo = "PAUSE_TO";    // CCYYMMDD, the last day paused
}  // namespace fields

// Index tags other than the one named after its table.
inline constexpr std::string_view kOrdersByCustomerTag = "SAH_VNOS";
inline constexpr std::string_view kOrdersByDateTag = "SAH_SDAT";
inline constexpr std::string_view kCustomersByPhoneTag = "VND_OTEL";
inline constexpr std::string_view kStandingByWeekdayTag = "STH_WDAY";

struct TableDefinition {
  std::string_view name;  // also the base of the file names NAME.DBF and NAME.CDX
  std::vector<engine::FieldSpec> fields;
  std::vector<engine::TagSpec> tags;
};

// All eleven tables in alphabetical order.
const std::vector<TableDefinition>& allTables();
// Null when `name` (any letter case) is not one of the eleven.
const TableDefinition* findTable(std::string_view name);

}  // namespace schema
