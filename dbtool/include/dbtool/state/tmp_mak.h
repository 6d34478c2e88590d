// tmp_mak.h: TmpMak makes the temporary files and tables of one job and
// removes them all when it ends. Names come from reserveTemporaryName
// (temporary_names.h) with the "##" prefix: stdio files in tmpfile_dir (the
// current directory while it is unset), tables in the current directory.
// The temporary table's index is its production index (the table's name
// with the index extension). Paths are kept whole, so the removal does not
// depend on the current directory. A TmpMak must end before its Code4.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "dbtool/legacy_types.h"
#include "dbtool/objects/code4.h"

class TmpMak {
 public:
  TmpMak() = default;
  ~TmpMak();
  TmpMak(const TmpMak&) = delete;
  TmpMak& operator=(const TmpMak&) = delete;

  void assignCB(Code4* code) { m_code = code; }
  // A new temporary file open for binary reading and writing, or null.
  std::FILE* tmpfile();
  // A new temporary table with the fields (no index), made the current
  // temporary table; null on failure (or without an engine handle).
  DATA4St* tmpfile(const FIELD4INFO* fields);
  // An index for the current temporary table. Before any temporary file was
  // made it reports the internal fault "has_tmp !=1" and gives null.
  INDEX4St* addTag(const TAG4INFO* tags);

 private:
  struct MadeFile {
    std::FILE* file;     // stdio files
    DATA4St* table;      // tables
    std::string path;    // the reserved name's file
  };
  bool m_madeFiles = false;
  std::FILE* m_lastFile = nullptr;
  int m_lastDescriptor = -1;
  DATA4St* m_table = nullptr;
  INDEX4St* m_lastIndex = nullptr;
  std::vector<MadeFile> m_files;
  std::vector<std::string> m_indexPaths;
  Code4* m_code = nullptr;
};
