// message_box.cpp: see dbtool/message_box.h.
#include "dbtool/message_box.h"

#include <cstdlib>

namespace dbtool {

namespace {
FatalExitHook g_exitHook = nullptr;
}  // namespace

void setFatalExitHook(FatalExitHook hook) { g_exitHook = hook; }

// The hook runs first, and std::exit follows whenever the hook returns.
void fatalExit(int exitCode) {
  if (g_exitHook != nullptr) g_exitHook(exitCode);
  std::exit(exitCode);
}

}  // namespace dbtool
