// table_register.cpp: see table_register.h.
#include "launcher/core/table_register.h"

#include <cctype>

namespace launcher {

namespace {

struct Registration {
  const char* name;
  CheckProcedure check;
};

// The order of the register; file maintenance and the exclusive-use test
// walk the tables in it.
constexpr Registration kRegistrations[] = {
    {"AUT_MAST", chk_aut}, {"DRV_MAST", chk_drv}, {"PRD_MAST", chk_prd}, {"VND_MAST", chk_vnd}, {"SAH_MAST", chk_sah},
    {"SAL_MAST", chk_sal}, {"ADD_MAST", chk_add}, {"GLO_MAST", chk_glo}, {"SYS_MAST", chk_sys},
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
    entry.name = lowerCase(r.name).substr(0, 8);
    entry.shortName = entry.name.substr(0, 3);
    entry.directory = directory;
    m_entries.push_back(std::move(entry));
  }
}

}  // namespace launcher
