// directory.h: changing the current directory for the legacy path helpers.
// Paths carry a drive letter ("D:\DATA") only where the platform has drives
// (Windows). On Linux there is no drive: a path with a drive prefix names
// nothing that can exist and is refused, and every other path is used as the
// platform's own path. The current directory is unchanged on failure.
#pragma once

#include <string_view>

#include "engine/status.h"

namespace dbtool::text {

// True on platforms whose paths start with a drive letter.
bool pathsHaveDrives();

// Makes `path` the current directory (and, on platforms with drives, its
// drive the current drive). InvalidArgument for a drive prefix that names no
// drive here; NotFound (engine value -1) when the directory cannot be entered.
engine::Status changeDirectory(std::string_view path);

}  // namespace dbtool::text
