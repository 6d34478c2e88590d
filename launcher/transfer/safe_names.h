// safe_names.h: the checks that keep every name a transfer uses inside its
// folder. A file name sent to a server or written on this computer is one
// plain name: not empty, no "/" or "\\", no ":" (drive letters, streams),
// not "." or "..", no control characters (which would also let a name
// smuggle a second command onto an FTP control line). A server folder is one
// or more such names joined by "/", never absolute and never "..".
#pragma once

#include <string_view>

namespace launcher {

bool isPlainFileName(std::string_view name);
bool isSafeRelativeFolder(std::string_view folder);
// No CR, LF or NUL: the text can travel as one command line.
bool isSingleLine(std::string_view text);

}  // namespace launcher
