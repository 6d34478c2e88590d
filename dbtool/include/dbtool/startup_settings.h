// startup_settings.h: the pieces behind prc_init1 (legacy_settings.h): the
// library's build date, today's date, the directory test for the error-log
// directory, and the built-in secrets that the launcher replaces from its
// configuration.
// The secrets (the file-area password c4client_pwd and the hand-over token
// acnvm_ihaq) are never written to a log, a message or the fault report.
#pragma once

#include <string>
#include <string_view>

namespace dbtool {

// The library's build date as CCYYMMDD (from the compiler's date text).
std::string buildDate();
// The compiler's date text "MMM DD CCYY" (e.g. "Jan 17 2010", the day may
// be blank padded) as CCYYMMDD; empty for any other text.
std::string compilerDateToCcyymmdd(std::string_view text);
// Today's local date as CCYYMMDD.
std::string todayDate();
// True when `path` names a directory in which this program can create,
// read back and remove a file (the probe file is removed again).
bool isReadWriteDirectory(const std::string& path);

// Replaces the built-in defaults of the file-area password and the
// hand-over token with the launcher's configured values; an empty value
// keeps the current one. Values longer than their buffers are refused
// (false) and change nothing.
bool applyConfiguredSecrets(std::string_view clientPassword, std::string_view handOverToken);

}  // namespace dbtool
