// temporary_names.h: names for temporary files and tables that no other
// program or station can draw at the same time. A name has 8 characters: a
// prefix and zero-filled random digits. It is drawn again while any file of
// that name, with or without an extension (letter case aside), exists in the
// directory; the drawn name is then claimed by creating the empty file of
// exactly that name with O_EXCL, so a name that appeared in the meantime is
// drawn again as well. The caller removes the claim file with the files it
// made under the name.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace dbtool {

inline constexpr std::size_t kTemporaryNameLength = 8;
inline constexpr int kTemporaryNameDraws = 100;

// The claimed name (without directory), or nothing after kTemporaryNameDraws
// draws, when the prefix is longer than 8 characters, or when the directory
// takes no file.
std::optional<std::string> reserveTemporaryName(const std::string& directory, std::string_view prefix);

}  // namespace dbtool
