// file_copy.cpp: see dbtool/file_copy.h.
#include "dbtool/file_copy.h"

#include <sys/stat.h>

#include <cstdio>
#include <vector>

namespace dbtool {

namespace {
constexpr std::uint64_t kLargeFileFrom = 20480;
constexpr std::size_t kLargeBlock = 4096;
constexpr std::size_t kSmallestBlock = 2;
}  // namespace

// Files of 20480 bytes or more copy in 4096-byte blocks, smaller ones in a fifth of their size but
// at least 2: 1000 bytes gives 200, and 7 bytes gives 2.
std::size_t copyBlockSize(std::uint64_t fileSize) {
  if (fileSize >= kLargeFileFrom) return kLargeBlock;
  const auto fifth = static_cast<std::size_t>(fileSize / 5);
  return fifth < kSmallestBlock ? kSmallestBlock : fifth;
}

CopyOutcome copyFile(const std::string& source, const std::string& target) {
  if (source == target) return CopyOutcome::SameFile;
  // Equal strings are caught first; matching device and inode then catch two paths naming one
  // file, which opening for writing would truncate.
  struct stat from {}, to {};
  if (::stat(source.c_str(), &from) != 0 || !S_ISREG(from.st_mode)) return CopyOutcome::SourceMissing;
  if (::stat(target.c_str(), &to) == 0 && to.st_dev == from.st_dev && to.st_ino == from.st_ino)
    return CopyOutcome::SameFile;
  std::FILE* in = std::fopen(source.c_str(), "rb");
  if (in == nullptr) return CopyOutcome::Failed;
  std::remove(target.c_str());
  std::FILE* out = std::fopen(target.c_str(), "wb");
  if (out == nullptr) {
    std::fclose(in);
    return CopyOutcome::Failed;
  }
  std::vector<char> block(copyBlockSize(static_cast<std::uint64_t>(from.st_size)));
  bool ok = true;
  while (std::size_t n = std::fread(block.data(), 1, block.size(), in)) {
    if (std::fwrite(block.data(), 1, n, out) != n) {
      ok = false;
      break;
    }
  }
  // fread returns 0 both at end of file and on a read error, so ferror tells them apart. Closing
  // the output is checked because buffered writes can fail only then.
  ok = ok && std::ferror(in) == 0;
  std::fclose(in);
  ok = std::fclose(out) == 0 && ok;
  return ok ? CopyOutcome::Copied : CopyOutcome::Failed;
}

}  // namespace dbtool
