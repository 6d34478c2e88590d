// memo_file.cpp: see memo_file.h.
#include "fpt/memo_file.h"

#include <cstring>
#include <vector>

#include "io/lock_offsets.h"

namespace engine::fpt {

namespace {
// Memo blocks start after this header: a block whose byte offset falls below it is refused by read
// and skipped by allocation.
constexpr std::uint32_t kHeaderBytes = 512;
// One memo may be at most 64 MiB long.
constexpr std::uint32_t kMaxMemoBytes = 64u << 20;  // refuse absurd lengths from damaged files

// Reads four bytes as a big-endian unsigned integer. Non-Dbt files use this order for the
// next-free pointer and for the type and length words of each block head.
std::uint32_t be32(const std::uint8_t* p) {
  return (static_cast<std::uint32_t>(p[0]) << 24) | (static_cast<std::uint32_t>(p[1]) << 16) |
         (static_cast<std::uint32_t>(p[2]) << 8) | p[3];
}
void putBe32(std::uint8_t* p, std::uint32_t v) {
  p[0] = static_cast<std::uint8_t>(v >> 24);
  p[1] = static_cast<std::uint8_t>(v >> 16);
  p[2] = static_cast<std::uint8_t>(v >> 8);
  p[3] = static_cast<std::uint8_t>(v);
}
// The little-endian counterpart, used only for the next-free pointer of Dbt files.
std::uint32_t le32(const std::uint8_t* p) {
  return p[0] | (static_cast<std::uint32_t>(p[1]) << 8) | (static_cast<std::uint32_t>(p[2]) << 16) |
         (static_cast<std::uint32_t>(p[3]) << 24);
}
}  // namespace

Result<MemoFile> MemoFile::create(const std::string& path, std::uint16_t blockSize, bool overwrite) {
  auto f = io::File::open(path, overwrite ? io::OpenMode::CreateTruncate : io::OpenMode::CreateNew);
  if (!f.ok()) return f.status();
  MemoFile m;
  m.m_file = f.take();
  // A block size of 0 falls back to 64.
  m.m_blockSize = blockSize == 0 ? 64 : blockSize;
  m.m_exclusive = true;
  std::uint8_t header[kHeaderBytes] = {};
  // The first free block is the first one wholly past the header. With 64-byte blocks, (512+63)/64
  // = 8.
  std::uint32_t firstFree = (kHeaderBytes + m.m_blockSize - 1) / m.m_blockSize;
  putBe32(header, firstFree);
  // Bytes 6 and 7 hold the block size, big-endian, where open reads it back for non-Dbt kinds.
  header[6] = static_cast<std::uint8_t>(m.m_blockSize >> 8);
  header[7] = static_cast<std::uint8_t>(m.m_blockSize);
  ENGINE_RETURN_IF_ERROR(m.m_file.writeAt(0, header, sizeof header));
  // The returned file is not exclusive, so write takes the memo lock whenever it allocates.
  m.m_exclusive = false;
  return m;
}

Result<MemoFile> MemoFile::open(const std::string& path, MemoKind kind, bool exclusive, bool readOnly) {
  auto f = io::File::open(path, readOnly ? io::OpenMode::ReadOnly : io::OpenMode::ReadWrite);
  if (!f.ok()) return f.status();
  MemoFile m;
  m.m_file = f.take();
  m.m_kind = kind;
  m.m_exclusive = exclusive;
  m.m_readOnly = readOnly;
  std::uint8_t header[8];
  ENGINE_RETURN_IF_ERROR(m.m_file.readExact(0, header, sizeof header));
  // Dbt files use a fixed 512-byte block. Other kinds read the size from the header, and 0 becomes
  // 1 so offsets and block counts never divide by zero.
  if (kind == MemoKind::Dbt) {
    m.m_blockSize = 512;
  } else {
    m.m_blockSize = static_cast<std::uint16_t>((header[6] << 8) | header[7]);
    if (m.m_blockSize == 0) m.m_blockSize = 1;
  }
  return m;
}

Result<std::uint32_t> MemoFile::readNextFree() const {
  std::uint8_t raw[4];
  ENGINE_RETURN_IF_ERROR(m_file.readExact(0, raw, 4));
  return m_kind == MemoKind::Dbt ? le32(raw) : be32(raw);
}

Status MemoFile::writeNextFree(std::uint32_t next) {
  std::uint8_t raw[4];
  if (m_kind == MemoKind::Dbt) {
    for (int i = 0; i < 4; ++i) raw[i] = static_cast<std::uint8_t>(next >> (8 * i));
  } else {
    putBe32(raw, next);
  }
  return m_file.writeAt(0, raw, 4);
}

Result<std::string> MemoFile::read(std::uint32_t block) const {
  // Block 0 stands for no memo and reads as empty text.
  if (block == 0) return std::string();
  const std::uint64_t offset = static_cast<std::uint64_t>(block) * m_blockSize;
  if (offset < kHeaderBytes)
    return Status::corruption(kErrData, m_file.path() + ": memo block " + std::to_string(block) + " inside the header");
  // Dbt memos have no length word. Their text runs up to the first 0x1A byte. Reading also stops
  // at end of file, or once the text passes kMaxMemoBytes, and returns what was read without
  // error.
  if (m_kind == MemoKind::Dbt) {
    std::string out;
    std::vector<std::uint8_t> buf(512);
    for (std::uint64_t at = offset;; at += buf.size()) {
      std::size_t got = 0;
      ENGINE_RETURN_IF_ERROR(m_file.readAt(at, buf.data(), buf.size(), &got));
      for (std::size_t i = 0; i < got; ++i) {
        if (buf[i] == 0x1A) return out;
        out.push_back(static_cast<char>(buf[i]));
      }
      if (got < buf.size() || out.size() > kMaxMemoBytes) return out;
    }
  }
  // Other kinds start each memo with an 8-byte head: a type word, then the byte length, both
  // big-endian.
  std::uint8_t head[8];
  ENGINE_RETURN_IF_ERROR(m_file.readExact(offset, head, sizeof head));
  std::uint32_t length = be32(head + 4);
  if (length > kMaxMemoBytes)
    return Status::corruption(kErrData, m_file.path() + ": memo at block " + std::to_string(block) + " claims " +
                                            std::to_string(length) + " bytes");
  std::string out(length, '\0');
  if (length > 0) ENGINE_RETURN_IF_ERROR(m_file.readExact(offset + 8, out.data(), length));
  return out;
}

Result<std::uint32_t> MemoFile::blocksUsed(std::uint32_t block) const {
  if (block == 0) return 0u;
  if (m_kind == MemoKind::Dbt) {
    auto text = read(block);
    if (!text.ok()) return text.status();
    // The count includes the two 0x1A terminators, so 1000 bytes of text take (1000+2+511)/512 = 2
    // blocks.
    return static_cast<std::uint32_t>((text->size() + 2 + 511) / 512);
  }
  std::uint8_t head[8];
  ENGINE_RETURN_IF_ERROR(m_file.readExact(static_cast<std::uint64_t>(block) * m_blockSize, head, sizeof head));
  std::uint64_t length = be32(head + 4);
  // The head plus the data is rounded up to whole blocks. For example, 100 bytes in 64-byte blocks
  // take (8+100+63)/64 = 2.
  return static_cast<std::uint32_t>((8 + length + m_blockSize - 1) / m_blockSize);
}

Status MemoFile::write(const std::string& data, std::uint32_t oldBlock, std::uint32_t blockType,
                       std::uint32_t* newBlock) {
  if (m_readOnly) return Status::invalid(kErrWrite, m_file.path() + " is open read-only");
  // Empty text stores nothing and yields block 0. The old memo's blocks are left as they are.
  if (data.empty()) {
    *newBlock = 0;
    return Status::success();
  }
  std::vector<std::uint8_t> bytes;
  if (m_kind == MemoKind::Dbt) {
    bytes.assign(data.begin(), data.end());
    bytes.push_back(0x1A);
    bytes.push_back(0x1A);
  } else {
    bytes.resize(8 + data.size());
    putBe32(bytes.data(), blockType);
    putBe32(bytes.data() + 4, static_cast<std::uint32_t>(data.size()));
    std::memcpy(bytes.data() + 8, data.data(), data.size());
  }
  const std::uint32_t needed = static_cast<std::uint32_t>((bytes.size() + m_blockSize - 1) / m_blockSize);
  // Padding with zeros to whole blocks makes the write cover the full allocation.
  bytes.resize(static_cast<std::size_t>(needed) * m_blockSize, 0);

  // Text that fits in the blocks the old memo used is rewritten in place. If the old size cannot
  // be read, new blocks are taken instead.
  if (oldBlock != 0) {
    auto used = blocksUsed(oldBlock);
    if (used.ok() && *used >= needed) {
      ENGINE_RETURN_IF_ERROR(m_file.writeAt(static_cast<std::uint64_t>(oldBlock) * m_blockSize, bytes.data(), bytes.size()));
      *newBlock = oldBlock;
      return Status::success();
    }
  }
  // Allocation: in shared use under the memo lock so two stations never take the same blocks.
  if (!m_exclusive) ENGINE_RETURN_IF_ERROR(m_file.lock(io::kMemoLockOffset, 1, io::LockKind::Exclusive, true));
  auto next = readNextFree();
  Status st = next.status();
  if (st.ok()) {
    std::uint32_t block = *next;
    // A next-free value that points into the header is moved to the first block past it.
    if (static_cast<std::uint64_t>(block) * m_blockSize < kHeaderBytes) block = (kHeaderBytes + m_blockSize - 1) / m_blockSize;
    st = m_file.writeAt(static_cast<std::uint64_t>(block) * m_blockSize, bytes.data(), bytes.size());
    // Next-free advances only after the data is written, by the number of blocks just used.
    if (st.ok()) st = writeNextFree(block + needed);
    if (st.ok()) *newBlock = block;
  }
  // The lock is released whether or not the writes succeeded. A failed lock has already returned
  // before this point.
  if (!m_exclusive) m_file.unlock(io::kMemoLockOffset, 1);
  return st;
}

}  // namespace engine::fpt
