// zip_listing.h: the names a zip archive lists in its central directory,
// read the way an extracting program finds them: the end-of-central-directory
// record at the end of the file (zip64 records when the archive uses them),
// then one central directory entry after another.
// An archive whose end record is missing, or whose directory runs outside
// the file or breaks off, is incomplete: an error, never a partial list.
// The backup uses it to accept a new archive only when it is whole.
#pragma once

#include <string>
#include <vector>

#include "engine/status.h"

namespace launcher {

engine::Result<std::vector<std::string>> listZipEntries(const std::string& archivePath);

}  // namespace launcher
