// version_block.cpp: see version_block.h.
#include "launcher/core/version_block.h"

#include <cstdio>

#include "dbtool/legacy_settings.h"

namespace launcher {

void loadVersionBlock() {
  // snprintf with "%s" cuts each value to fit its destination buffer and always ends it with a
  // NUL.
  std::snprintf(version_no, sizeof version_no, "%s", kProductVersion);
  std::snprintf(private_no, sizeof private_no, "%s", kPrivateBuild);
}

}  // namespace launcher
