// legacy_codes.cpp: see legacy_codes.h.
#include "objects/legacy_codes.h"

namespace dbtool::legacy {

int fromStatus(engine::Engine& handle, const engine::Status& status) {
  if (status.ok()) return 0;
  // Lock contention is checked before report, so it is returned as kResultLocked without being
  // reported as an error.
  if (status.isLocked()) return engine::kResultLocked;
  return handle.report(status);
}

// Errors take the fromStatus path. For a successful result, any outcome not matched as Found or
// After, including EndOfFile, gives kResultEof.
int fromSeek(engine::Engine& handle, const engine::Result<engine::SeekOutcome>& outcome) {
  if (!outcome.ok()) return fromStatus(handle, outcome.status());
  switch (outcome.value()) {
    case engine::SeekOutcome::Found: return engine::kResultSuccess;
    case engine::SeekOutcome::After: return engine::kResultAfter;
    case engine::SeekOutcome::EndOfFile: break;
  }
  return engine::kResultEof;
}

int fromSkip(engine::Engine& handle, const engine::Result<engine::SkipOutcome>& outcome) {
  if (!outcome.ok()) return fromStatus(handle, outcome.status());
  // As in fromSeek, any outcome other than Moved or BeginningOfFile falls through to kResultEof.
  switch (outcome.value()) {
    case engine::SkipOutcome::Moved: return engine::kResultSuccess;
    case engine::SkipOutcome::BeginningOfFile: return engine::kResultBof;
    case engine::SkipOutcome::EndOfFile: break;
  }
  return engine::kResultEof;
}

}  // namespace dbtool::legacy
