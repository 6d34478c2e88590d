// write_steps.h: the steps by which one index change reaches the file, and a
// hook a test installs to stop a writer right after a chosen step: a process
// killed there leaves the change half made, as a station that dies does.
// Order of the steps of one change (docs/formats/locking.md, "Unfinished
// changes"): ChangeMarked, then PagesWritten once per run of adjacent pages
// (pages may also go out during the change when the cache evicts them),
// RootWritten per tag whose root moved, ChangeFinished (counter written and
// mark cleared).
#pragma once

namespace engine::cdx {

enum class WriteStep { ChangeMarked, PagesWritten, RootWritten, ChangeFinished };

using WriteStepHook = void (*)(WriteStep step);

// Installs `hook` for the whole process (nullptr removes it). For tests: the
// hook runs after the step's bytes were handed to the file.
void setWriteStepHook(WriteStepHook hook);

// Called by the index after each step. Without a hook (production) it costs
// one relaxed atomic load.
void reportWriteStep(WriteStep step);

}  // namespace engine::cdx
