// table_file_probe.h: a look at a data file before maintenance works on it,
// so that a file which is not a sound table is reported, never "repaired"
// or rebuilt into something smaller.
// Sound: the engine opens it read-only (header, field list and record count
// agree with the file). Truncated: the header counts more records than the
// file holds (data is missing; the record-count repair would drop the
// count). NotATable: anything else the engine refuses. InUse: another
// program holds it exclusively. The probe writes nothing.
#pragma once

#include <string>

namespace launcher {

enum class TableFileState { Sound, Missing, InUse, Truncated, NotATable };

struct TableFileProbe {
  TableFileState state = TableFileState::Missing;
  std::string detail;  // the engine's explanation (file, sizes), for the message
};

TableFileProbe probeTableFile(const std::string& path);

// The user's text for an unsound state (active code page), e.g.
// "資料檔長度不足,可能已損壞!"; empty for Sound.
std::string describeTableFileState(TableFileState state);

}  // namespace launcher
