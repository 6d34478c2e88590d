// program_search.h: where a program named without a directory is found.
// A name is looked for in the current directory first (the programs the
// check starts are installed beside it), then in the directories of PATH.
// Only regular files the user may execute count.
#pragma once

#include <optional>
#include <string>

namespace preflight {

// The path to start for `name`: `name` itself when it holds a slash; else
// "./name" when the current directory holds it; else the first PATH directory
// that does. std::nullopt when none holds it.
std::optional<std::string> findProgram(const std::string& name);

// The same search without the current directory: for the system's own tools
// (the sound players), which must never be taken from the program folder.
std::optional<std::string> findOnPath(const std::string& name);

// True when `path` is a regular file the user may execute.
bool isExecutableFile(const std::string& path);

}  // namespace preflight
