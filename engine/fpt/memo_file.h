// memo_file.h: the memo file of a table: FPT (FoxPro, block header with type
// and length) or DBT (dBASE III, text ended by 0x1A 0x1A in 512-byte blocks).
// Invariants: block 0 holds the header; a memo never overlaps the header; a
// rewritten memo reuses its blocks when it fits in them, otherwise it goes to
// the next free block and the old blocks stay dead until the file is packed.
// In shared use the next-free pointer is re-read under the memo lock
// (io::kMemoLockOffset) before every allocation.
// Byte layout: docs/formats/fpt.md. Lock: docs/formats/locking.md.
#pragma once

#include <cstdint>
#include <string>

#include "engine/status.h"
#include "io/file.h"

namespace engine::fpt {

enum class MemoKind { Fpt, Dbt };

// FPT block types.
inline constexpr std::uint32_t kBlockPicture = 0;
inline constexpr std::uint32_t kBlockText = 1;

class MemoFile {
 public:
  static Result<MemoFile> create(const std::string& path, std::uint16_t blockSize, bool overwrite);
  static Result<MemoFile> open(const std::string& path, MemoKind kind, bool exclusive, bool readOnly);

  // Memo at `block` (0 = empty memo).
  Result<std::string> read(std::uint32_t block) const;
  // Stores `data`, reusing `oldBlock` when the data fit in its blocks.
  // *newBlock receives the block number to store in the record (0 for empty data).
  Status write(const std::string& data, std::uint32_t oldBlock, std::uint32_t blockType, std::uint32_t* newBlock);

  std::uint16_t blockSize() const { return m_blockSize; }
  const std::string& path() const { return m_file.path(); }
  io::File& file() { return m_file; }

 private:
  Result<std::uint32_t> blocksUsed(std::uint32_t block) const;
  Result<std::uint32_t> readNextFree() const;
  Status writeNextFree(std::uint32_t next);

  io::File m_file;
  MemoKind m_kind = MemoKind::Fpt;
  std::uint16_t m_blockSize = 64;
  bool m_exclusive = false;
  bool m_readOnly = false;
};

}  // namespace engine::fpt
