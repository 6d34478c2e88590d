// record_count_repair.h: the check of a table file's header record count
// against its size, made before a table is opened. A station that died in
// the middle of an append can leave a count that disagrees with the records
// the file holds; the count is then set to what the file holds.
// The count is (file length - header length) / record length in whole
// records (a trailing end-of-file byte or a partial last record does not
// count), using the header's 16-bit header length (bytes 8-9) and record
// length (bytes 10-11) and its 32-bit count (bytes 4-7), all little-endian.
// The repair locks bytes 4-7 of the file for the length of the write.
// Layout: docs/formats/dbf.md ("Header").
#pragma once

#include <cstdint>
#include <string>

#include "engine/status.h"

namespace dbtool {

enum class RecordCountCheck {
  Consistent,        // the header count matches the file
  Repaired,          // the count was written
  MismatchReadOnly,  // it does not match, and read-only mode forbade the write
};

// Errors: kErrOpen when the file cannot be opened; kErrRead for a file too
// short for a table header; kErrData for a header whose lengths cannot be
// right (record length 0, header longer than the file); kErrWrite/kErrLock
// from the repair.
engine::Result<RecordCountCheck> checkRecordCount(const std::string& path, bool readOnly);

}  // namespace dbtool
