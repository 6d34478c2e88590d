// table_register.h: the launcher's table register: one entry per table of
// the data directory, in the order file maintenance and the exclusive-use
// test walk them: AUT_MAST, DRV_MAST, PRD_MAST, VND_MAST, SAH_MAST, SAL_MAST,
// ADD_MAST, GLO_MAST, SYS_MAST.
// An entry holds the table's check procedure, its short name (the first three
// characters of the name), the name as registered (lower case, at most eight
// characters), the data directory current at registration, and a skip flag
// (0 for every entry; file maintenance passes over an entry whose flag is 1).
// File names built from entries are matched without regard to letter case.
#pragma once

#include <string>
#include <vector>

#include "launcher/core/check_procedures.h"

namespace launcher {

struct RegisterEntry {
  CheckProcedure check = nullptr;
  std::string shortName;  // "aut"
  std::string name;       // "aut_mast"
  std::string directory;  // the data directory, no trailing separator
  int skip = 0;
};

class TableRegister {
 public:
  // Empties the register, then registers the eleven tables with `dataDirectory`
  // (the main window does this when it opens, with the current directory).
  void registerTables(const std::string& dataDirectory);
  void clear() { m_entries.clear(); }
  const std::vector<RegisterEntry>& entries() const { return m_entries; }
  std::vector<RegisterEntry>& entries() { return m_entries; }
  std::size_t size() const { return m_entries.size(); }

 private:
  std::vector<RegisterEntry> m_entries;
};

}  // namespace launcher
