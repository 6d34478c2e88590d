// legacy_codes.h: the one place where engine outcomes become the integers of
// the exported interface: 0 success, 2 positioned after the key, 3 end of
// file, 4 beginning of file, 50 locked by another user, a negative engine
// error value otherwise. Private to the library.
#pragma once

#include "engine/engine.h"
#include "engine/status.h"
#include "engine/table.h"

namespace dbtool::legacy {

// 0 for success, 50 for a lock held elsewhere; any other failure is reported
// to the engine handle (error code and error log) and its value returned.
int fromStatus(engine::Engine& handle, const engine::Status& status);
// Seek outcome as 0 found, 2 after, 3 end of file; failures as fromStatus.
int fromSeek(engine::Engine& handle, const engine::Result<engine::SeekOutcome>& outcome);
// Skip outcome as 0 moved, 3 end of file, 4 beginning of file.
int fromSkip(engine::Engine& handle, const engine::Result<engine::SkipOutcome>& outcome);

// Result of a legacy call that is not supported by this engine (transactions,
// log files, client/server connections, compression, encryption).
inline constexpr int kNotSupported = -1;

}  // namespace dbtool::legacy
