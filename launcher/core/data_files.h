// data_files.h: the file work of the launcher in a data directory: names
// matched without regard to letter case (tables made on other systems may be
// "VND_MAST.DBF" or "vnd_mast.dbf"), wildcard patterns, removal, directory
// sync and the current directory.
// Patterns use "*" (any run of characters) and "?" (one character) and
// compare letters case-insensitively; as with the old command interpreter, a
// pattern ending in ".*" also matches names without an extension, so
// "#*.*" matches every name that begins with "#".
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/status.h"

namespace launcher::files {

bool matchesPattern(std::string_view name, std::string_view pattern);
// Names (without directory) of the regular files in `directory` matching
// `pattern`, sorted.
std::vector<std::string> listMatching(const std::string& directory, std::string_view pattern);
// directory + "/" + name, in the letter case found on disk when a file of
// that name exists (else as given).
std::string resolve(const std::string& directory, const std::string& name);
bool exists(const std::string& directory, const std::string& name);
// Removes every file matching `pattern`; false (with the first name that
// could not be removed in *failedName) when one stays.
bool removeMatching(const std::string& directory, std::string_view pattern, std::string* failedName = nullptr);
// Makes a rename or removal in `directory` durable.
engine::Status syncDirectory(const std::string& directory);
// Makes a file's contents durable.
engine::Status syncFile(const std::string& path);
bool changeDirectory(const std::string& directory);
std::string currentDirectory();
// `directory` + "/" + `name` (no separator doubled).
std::string join(const std::string& directory, const std::string& name);
std::string upperCase(std::string text);

}  // namespace launcher::files
