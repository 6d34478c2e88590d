// file_copy.h: copying one file to another in blocks. The target is
// removed and made anew; a copy onto the source itself is refused.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace dbtool {

// 4096 bytes for files larger than 20479 bytes, else a fifth of the size,
// at least 2.
std::size_t copyBlockSize(std::uint64_t fileSize);

enum class CopyOutcome { Copied, SameFile, SourceMissing, Failed };

// Same name, or two names of one file: SameFile, nothing touched.
CopyOutcome copyFile(const std::string& source, const std::string& target);

}  // namespace dbtool
