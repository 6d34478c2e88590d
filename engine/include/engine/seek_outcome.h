// seek_outcome.h: where a seek left its cursor, the one spelling shared by
// the index layer (cdx::TagCursor::seek, seekEntry) and the table
// (Table::seek, seekDouble, seekNext).
// Invariants: Found and After leave the cursor (and the table) on an entry;
// EndOfFile leaves the index cursor unpositioned and the table at end of file.
// The legacy interface turns these into 0, 2 and 3 (kResultSuccess,
// kResultAfter, kResultEof in status.h) in one place, dbtool's legacy codes.
#pragma once

namespace engine {

enum class SeekOutcome {
  Found,      // on the entry sought (by key: the first in tag order whose key starts with it)
  After,      // no such entry: on the first entry that follows it in tag order
  EndOfFile,  // no entry follows it
};

}  // namespace engine
