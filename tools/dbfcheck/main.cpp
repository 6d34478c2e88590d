// dbfcheck: table inspector and index checker for administrators and tests.
//   dbfcheck [--wait MS] TABLE.dbf  header, fields, tags; checks the index
//   dbfcheck --keys TAG TABLE.dbf   the tag's keys in index order
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "dbfcheck/table_check.h"

int main(int argc, char** argv) {
  dbfcheck::CheckOptions options;
  int first = 1;
  if (argc == 4 && std::strcmp(argv[1], "--wait") == 0) {
    char* end = nullptr;
    long ms = std::strtol(argv[2], &end, 10);
    if (end != argv[2] && *end == '\0' && ms >= 0 && ms <= 3600000) {
      options.lockWaitMs = static_cast<int>(ms);
      first = 3;
    }
  }
  if (argc == first + 1 && std::strcmp(argv[first], "--help") != 0 && argv[first][0] != '-')
    return dbfcheck::inspectTable(argv[first], stdout, options);
  if (argc == 4 && std::strcmp(argv[1], "--keys") == 0) return dbfcheck::printKeys(argv[3], argv[2], stdout);
  std::fprintf(stderr,
               "usage: dbfcheck [--wait MS] TABLE.dbf\n"
               "       dbfcheck --keys TAG TABLE.dbf\n"
               "Prints the table's header, fields and tags and checks its index against its records and\n"
               "its header against the file, holding the table lock shared while it compares (other\n"
               "stations' changes wait; --wait: how long to try for the lock, default 5000 ms).\n"
               "Exit 0 consistent, 1 a problem found, 2 unreadable or refused by the engine,\n"
               "3 in use by other stations (no consistent view: findings may be stale).\n"
               "--keys prints key<TAB>recno lines.\n");
  return 2;
}
