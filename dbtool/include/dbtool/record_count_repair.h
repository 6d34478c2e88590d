// record_count_repair.h: the check of a table file's header record count
// against its size, made before a table is opened, and its repair. A station
// that died in the middle of an append, or a table in exclusive use that
// died before its count went to the file, leaves a count lower than the
// records the file holds; a file cut short leaves one higher; a copy or a
// crash can leave bytes after the last record.
// What the file holds is measured by the engine's measureDataFile
// (engine/data_file.h), the rule dbfcheck judges by: the counted records it
// holds whole, plus whole records right after them that begin with a
// deletion flag; an end-of-file byte may follow; anything after that is
// trailing. Layout: docs/formats/dbf.md ("Header", "Records").
// Invariants of the repair:
//  - nothing is written unless the header decodes as strictly as the
//    engine's open decodes it: lengths or descriptors that cannot be right
//    are damage, and recounting by them would cut good records;
//  - a count that is too low is raised over the records after it; this much
//    is done (under a lock on bytes 4-7) even while other programs have the
//    table open, as it always was;
//  - everything else (a count lowered to the whole records present, trailing
//    bytes) is changed only while no other program has the table open: the
//    repair holds the table's open-mode lock exclusively
//    (docs/formats/locking.md), since another station's append in progress
//    may be what it would cut; it takes that lock only once a repair is
//    found needed (held, it turns other stations' opens away) and measures
//    again under it;
//  - trailing bytes are first set aside, whole and synced, in a file beside
//    the table named "<file name>.cut-<offset>" (offset: where they began
//    in the table); then the count is written, then the file is cut after
//    its last record and the end-of-file byte put there. Killed at any
//    point, a second repair finds the same bytes at the same place, reuses
//    the file that holds them, and finishes; nothing is lost.
#pragma once

#include <cstdint>
#include <string>

#include "engine/status.h"

namespace dbtool {

enum class RecordCountCheck {
  Consistent,        // the header count matches the file, nothing after the records but the end mark
  Repaired,          // the count and/or the end of the file were repaired
  MismatchReadOnly,  // a repair is needed, and read-only mode forbade it (nothing written)
  MismatchInUse,     // a repair is needed that only an exclusive user may make (nothing more written)
};

struct RecordCountReport {
  RecordCountCheck outcome = RecordCountCheck::Consistent;
  std::uint32_t countBefore = 0;   // the header's count as found
  std::uint32_t countAfter = 0;    // the count the header holds afterwards
  std::uint32_t wholeRecords = 0;  // records the file holds (the rule above)
  // Bytes cut from the end of the table and where they were put (empty when
  // nothing was cut).
  std::uint64_t setAsideBytes = 0;
  std::string setAsidePath;
};

// Errors (nothing written): kErrOpen when the file cannot be opened;
// Corruption (kErrData) for a header the engine's open would refuse (too
// short, lengths or descriptors that cannot be right); kErrOpen, kErrWrite
// or kErrLock from the repair itself (the table is then as it was, or as
// far as the order above got).
engine::Result<RecordCountReport> checkRecordCount(const std::string& path, bool readOnly);

}  // namespace dbtool
