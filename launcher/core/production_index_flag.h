// production_index_flag.h: the data file's "has a production index" flag
// (table header byte 28, bit 0x01; docs/formats/dbf.md, "Header").
// File maintenance keeps this invariant: the flag is set only while a
// complete production index lies beside the data file. It clears the flag
// (and syncs it) before it drops an index or builds a new one over existing
// records; the engine sets it again once a new index is complete. An index
// file found beside a data file whose flag is clear is therefore left over
// from an interrupted run, and is rebuilt.
#pragma once

#include <string>

#include "engine/status.h"

namespace launcher {

engine::Result<bool> hasProductionIndexFlag(const std::string& dataFilePath);
// Clears the flag when it is set, and makes the change durable. Writes
// nothing when it is clear already.
engine::Status clearProductionIndexFlag(const std::string& dataFilePath);

}  // namespace launcher
