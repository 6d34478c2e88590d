// table_register.cpp: see table_register.h.
#include "launcher/core/table_register.h"

#include <cctype>
#include <string_view>

#include "schema/table_schema.h"

namespace launcher {

namespace {

struct Registration {
  std::string_view name;
  CheckProcedure check;
};

// The order of the register; file maintenance and the exclusive-use test
// walk the tables in it.
constexpr Registration kRegistrations[] = {
    {schema::kCountersTable, chk_aut},        {schema::kDriversTable, chk_drv},      {schema::kProductsTable, chk_prd},
    {schema::kCustomersTable, chk_vnd},       {schema::kOrderHeadersTable, chk_sah}, {schema::kOrderLinesTable, chk_sal},
    {schema::kAdditionsTable, chk_add},       {schema::kDeliverySummaryTable, chk_glo}, {schema::kSettingsTable, chk_sys},
    // The standing orders' pair, added after the original nine: a data
    // directory without them gets them from file maintenance.
    {schema::kStandingOrdersTable, chk_sth},  {schema::kStandingLinesTable, chk_stl},
};

std::string lowerCase(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace

void TableRegister::registerTables(const std::string& dataDirectory) {
  m_entries.clear();
  std::string directory = dataDirectory;
  while (directory.size() > 1 && directory.back() == '/') directory.pop_back();
  for (const Registration& r : kRegistrations) {
    RegisterEntry entry;
    entry.check = r.check;
    entry.name = lowerCase(std::string(r.name)).substr(0, 8);
    entry.shortName = entry.name.substr(0, 3);
    entry.directory = directory;
    m_entries.push_back(std::move(entry));
  }
}

}  // namespace launcher
