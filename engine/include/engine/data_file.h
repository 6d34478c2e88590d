// data_file.h: where the records of a DBF data file end, measured from the
// file's bytes: for the launcher's maintenance (repair of the record count
// and of bytes after the last record) and dbfcheck, so both judge a file the
// same way. Byte layout: docs/formats/dbf.md ("Records", "End of the file").
// Rule (records()): the counted records that the file holds whole; when the
// file holds whole records beyond the count, those that follow the counted
// ones directly and begin with a deletion flag (0x20 or 0x2A) count as
// records too (a crash between a record write and the count write leaves
// them; the end mark 0x1A right after the counted records ends the records).
// An end mark may follow; every byte after that is trailing (a partial record
// or junk).
// Sound file: records == headerCount and trailingBytes == 0 (the end mark may
// be missing). Repair (exclusive use): set the header count to records, set
// aside the trailing bytes [trailingOffset, fileSize), truncate the file to
// recordsEnd() and write the end mark there: recordsEnd() + 1 bytes.
#pragma once

#include <cstdint>
#include <string>

#include "engine/file.h"
#include "engine/status.h"

namespace engine {

struct DataFileExtent {
  std::uint32_t headerCount = 0;   // the record count the header states
  std::uint16_t headerLength = 0;  // offset of record 1
  std::uint16_t recordLength = 0;
  std::uint64_t fileSize = 0;
  std::uint64_t records = 0;        // records the file holds (rule above)
  bool endMark = false;             // 0x1A at recordsEnd()
  std::uint64_t trailingOffset = 0; // recordsEnd(), + 1 after an end mark
  std::uint64_t trailingBytes = 0;  // fileSize - trailingOffset

  std::uint64_t recordsEnd() const { return headerLength + records * recordLength; }
  // The header counts exactly the records the file holds.
  bool countAgrees() const { return records == headerCount; }
  bool sound() const { return countAgrees() && trailingBytes == 0; }
};

// Measures the data file `path` (letter case of the name need not match).
// The header is decoded as strictly as the engine's open does: a damaged
// header or descriptor gives the same Corruption / kErrData status; a count
// that disagrees with the file does not (that is what the extent tells).
// Takes no lock: call it while no other station can write the table (the
// table opened exclusively elsewhere in this process, or the append lock held).
Result<DataFileExtent> measureDataFile(const std::string& path);
// The same for an open file.
Result<DataFileExtent> measureDataFile(const io::File& file);

}  // namespace engine
