// table_file_probe.h: a look at a data file before maintenance works on it,
// so that a file which is not a sound table is reported, never "repaired"
// or rebuilt into something smaller.
// Sound: the engine opens it read-only (header, field list and record count
// agree with the file) and its field descriptors are ones an xBase program
// writes (descriptor_check.h). Truncated: the header counts more records
// than the file holds (the header repair, header_repair.h, has not been
// able to run). NotATable: anything else the engine refuses, or damaged
// descriptors. NotAFile: a directory or other non-regular file where the
// table should be. InUse: another program holds it exclusively. The probe
// writes nothing.
#pragma once

#include <string>

namespace launcher {

enum class TableFileState { Sound, Missing, InUse, Truncated, NotATable, NotAFile };

struct TableFileProbe {
  TableFileState state = TableFileState::Missing;
  std::string detail;  // the engine's explanation (file, sizes), for the message
};

TableFileProbe probeTableFile(const std::string& path);

// The user's text for an unsound state (active code page), e.g.
// "資料檔長度不足,可能已損壞!"; empty for Sound.
std::string describeTableFileState(TableFileState state);

// True when `path` does not exist or is a regular file (after symbolic
// links); a directory or device where a table or index file should be is
// neither read nor removed by maintenance.
bool isRegularFileOrMissing(const std::string& path);
// "<path> 不是一般檔案,無法處理!" (active code page).
std::string describeNotAFile(const std::string& path);

}  // namespace launcher
