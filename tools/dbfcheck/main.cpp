// dbfcheck: table inspector and index checker for administrators and tests.
//   dbfcheck TABLE.dbf             header, fields, tags; checks the index
//   dbfcheck --keys TAG TABLE.dbf  the tag's keys in index order
#include <cstdio>
#include <cstring>
#include <string>

#include "dbfcheck/table_check.h"

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--help") != 0) return dbfcheck::inspectTable(argv[1], stdout);
  if (argc == 4 && std::strcmp(argv[1], "--keys") == 0) return dbfcheck::printKeys(argv[3], argv[2], stdout);
  std::fprintf(stderr,
               "usage: dbfcheck TABLE.dbf\n"
               "       dbfcheck --keys TAG TABLE.dbf\n"
               "Prints the table's header, fields and tags and checks its index against its records\n"
               "(exit 0 consistent, 1 inconsistent, 2 unreadable); --keys prints key<TAB>recno lines.\n");
  return 2;
}
