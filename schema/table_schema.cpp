// table_schema.cpp: the definitions behind table_schema.h.
#include "schema/table_schema.h"

#include <strings.h>

namespace schema {

namespace {

using namespace fields;

// Builds a character ('C') field of `width` with zero decimals; n() below does the same for
// numeric ('N') fields, so every numeric field in this schema has no decimals.
engine::FieldSpec c(std::string_view name, int width) { return {std::string(name), 'C', width, 0, false}; }
engine::FieldSpec n(std::string_view name, int width) { return {std::string(name), 'N', width, 0, false}; }
// Every tag built here carries kNotDeletedFilter and the same fixed false flag; only the name, the
// key and `descending` differ from tag to tag.
engine::TagSpec tag(std::string_view name, std::string key, bool descending = false) {
  return {std::string(name), std::move(key), std::string(kNotDeletedFilter), false, descending};
}
// A key expression of several character fields: "A+B".
std::string joined(std::initializer_list<std::string_view> names) {
  // A '+' goes only between names, so {"V_NO", "SAL_NO"} gives "V_NO+SAL_NO", a single name comes
  // back unchanged, and an empty list gives "".
  std::string key;
  for (std::string_view name : names) key += (key.empty() ? "" : "+") + std::string(name);
  return key;
}

std::vector<TableDefinition> build() {
  // Tables are pushed in alphabetical order of their names (ADD, AUT, DRV, GLO, PRD, SAH, SAL,
  // STH, STL, SYS, VND), which is the order allTables() promises; within each entry the fields
  // give the file's record layout and the tags its index order, so reordering either changes what
  // is read and written.
  std::vector<TableDefinition> t;
  t.push_back({kAdditionsTable,
               {c(kAdditionDate, 8), c(kCustomerNumber, 5), c(kAdditionKind, 1), n(kAdditionAmount, 6)},
               {tag(kAdditionsTable, joined({kAdditionDate, kCustomerNumber}))}});
  // The counter tag is descending, so among records with the same AUT_NO the greatest AUT_DAY
  // comes first.
  t.push_back({kCountersTable,
               {c(kCounterKey, 3), c(kCounterDay, 8), n(kSequence, 5)},
               {tag(kCountersTable, joined({kCounterKey, kCounterDay}), true)}});
  t.push_back({kDriversTable, {c(kDriverNumber, 3), c(kDriverName, 8)}, {tag(kDriversTable, joined({kDriverNumber}))}});
  t.push_back({kDeliverySummaryTable,
               {c(kOrderNumber, 11), c(kSaleDate, 8), c(kCustomerNumber, 5), n(kHamburgerQuantity, 4),
                n(kToastQuantity, 4), n(kMilkQuantity, 3), n(kSoyMilkQuantity, 3), n(kSummaryCarried, 6),
                n(kSummaryBreakfast, 6), n(kSummaryOther, 6), n(kSummaryTotal, 6), n(kSummaryCut1, 2),
                n(kSummaryCut2, 2), n(kSummaryCut3, 2), n(kSummaryCut4, 2), c(kPaidOnDelivery, 1)},
               {tag(kDeliverySummaryTable, joined({kOrderNumber}))}});
  t.push_back({kProductsTable,
               {c(kProductCode, 4), c(kProductName, 10), n(kUnitPrice, 6), n(kStock, 6), c(kProductKind, 1)},
               {tag(kProductsTable, joined({kProductCode}))}});
  // The first tag is named after the table; the by-customer tag is descending, so one customer's
  // highest order number comes first, and the by-date tag groups orders by day, then driver.
  t.push_back({kOrderHeadersTable,
               {c(kOrderNumber, 11), c(kSaleDate, 8), c(kCustomerNumber, 5), c(kDriverNumber, 3), c(kRoute, 2),
                c(kBreakfastShop, 1), n(kCarriedBalance, 6), c(kCarriedFromOrder, 11), n(kOrderAmount, 6),
                n(kReceivable, 6), c(kPaidOnDelivery, 1), c(kRun, 1)},
               {tag(kOrderHeadersTable, joined({kOrderNumber})),
                tag(kOrdersByCustomerTag, joined({kCustomerNumber, kOrderNumber}), true),
                tag(kOrdersByDateTag, joined({kSaleDate, kDriverNumber, kOrderNumber}))}});
  t.push_back({kOrderLinesTable,
               {c(kOrderNumber, 11), c(kSaleDate, 8), c(kCustomerNumber, 5), c(kDriverNumber, 3), c(kSequence, 2),
                c(kProductCode, 4), n(kLinePrice, 6), n(kLineQuantity, 6), n(kLineAmount, 6), c(kProductKind, 1),
                n(kToastThick, 6), n(kToastCrustless, 6), n(kToastPlain, 6), n(kToastWholeWheat, 6)},
               {tag(kOrderLinesTable, joined({kOrderNumber, kSequence}))}});
  t.push_back({kStandingOrdersTable,
               {c(kCustomerNumber, 5), c(kWeekday, 1), c(kRun, 1), c(kPauseFrom, 8), c(kPauseTo, 8)},
               {tag(kStandingOrdersTable, joined({kCustomerNumber, kWeekday})),
                tag(kStandingByWeekdayTag, joined({kWeekday, kCustomerNumber}))}});
  t.push_back({kStandingLinesTable,
               {c(kCustomerNumber, 5), c(kWeekday, 1), c(kSequence, 2), c(kProductCode, 4), n(kLineQuantity, 6),
                n(kToastThick, 6), n(kToastCrustless, 6), n(kToastWholeWheat, 6)},
               {tag(kStandingLinesTable, joined({kCustomerNumber, kWeekday, kSequence}))}});
  // SEQ_NO is 3 wide here but 5 wide in AUT_MAST and 2 wide in the order and standing lines; the
  // shared constant fixes only the name, and each table sets its own width.
  t.push_back({kSettingsTable,
               {c(kSequence, 3), c(kBackupPath, 30), c(kDataVersion, 5), c(kTraceText, 10), c(kCompanyName, 30),
                c(kInstallationId, 16), c(kDataBuild, 5), c(kPageHeader, 30), c(kPageFooter, 30),
                c(kSupportAddress, 50)},
               {tag(kSettingsTable, joined({kSequence}))}});
  t.push_back({kCustomersTable,
               {c(kCustomerNumber, 5), c(kCustomerName, 14), c(kCompanyPhone, 10), c(kHomePhone, 10), c(kAddress, 40),
                c(kBreakfastShop, 1), c(kRoute, 2), c(kDriverNumber, 3)},
               {tag(kCustomersTable, joined({kCustomerNumber})), tag(kCustomersByPhoneTag, joined({kCompanyPhone}))}});
  return t;
}

}  // namespace

// The function-local static is built on the first call, and only once even if several threads call
// it at the same moment; the reference returned here and the pointers findTable() returns stay
// valid until the program ends.
const std::vector<TableDefinition>& allTables() {
  static const std::vector<TableDefinition> tables = build();
  return tables;
}

// Scans the definitions in order; comparing sizes first stops strncasecmp from matching a prefix,
// so "vnd_mast" finds VND_MAST but "VND" finds nothing.
const TableDefinition* findTable(std::string_view name) {
  for (const auto& t : allTables())
    if (t.name.size() == name.size() && ::strncasecmp(t.name.data(), name.data(), name.size()) == 0) return &t;
  return nullptr;
}

}  // namespace schema
