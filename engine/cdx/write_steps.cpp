// write_steps.cpp: see write_steps.h.
#include "cdx/write_steps.h"

#include <atomic>

namespace engine::cdx {

namespace {

std::atomic<WriteStepHook> g_hook{nullptr};

}  // namespace

void setWriteStepHook(WriteStepHook hook) { g_hook.store(hook, std::memory_order_relaxed); }

void reportWriteStep(WriteStep step) {
  // Loads the hook once into a local, so a concurrent setWriteStepHook cannot swap it between the
  // test and the call.
  if (WriteStepHook hook = g_hook.load(std::memory_order_relaxed)) hook(step);
}

}  // namespace engine::cdx
