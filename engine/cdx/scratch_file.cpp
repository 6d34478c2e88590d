// scratch_file.cpp: see scratch_file.h.
#include "cdx/scratch_file.h"

#include <cstring>
#include <random>

namespace engine::cdx {

namespace {

constexpr std::size_t kAppendBufferBytes = 64 * 1024;

}  // namespace

std::string scratchPathBeside(const std::string& besidePath) {
  thread_local std::mt19937_64 generator{std::random_device{}()};
  static const char kHex[] = "0123456789abcdef";
  std::uint64_t r = generator();
  std::string name = "#";
  // Sixteen hex digits, taken from the low nibble of the random value upward.
  for (int i = 0; i < 16; ++i) name += kHex[(r >> (4 * i)) & 0xF];
  name += ".tmp";
  auto slash = besidePath.find_last_of('/');
  // Only '/' separates the directory; a path without one gives a bare name.
  return slash == std::string::npos ? name : besidePath.substr(0, slash + 1) + name;
}

Result<std::unique_ptr<ScratchFile>> ScratchFile::create(const std::string& besidePath) {
  // A name that exists already (another scratch file) gets a second draw.
  Status last;
  for (int attempt = 0; attempt < 8; ++attempt) {
    std::string path = scratchPathBeside(besidePath);
    // CreateNew fails on an existing name, so each attempt draws a fresh one; after eight failures
    // the last failure is returned.
    Result<io::File> file = io::File::open(path, io::OpenMode::CreateNew);
    if (file.ok()) return std::unique_ptr<ScratchFile>(new ScratchFile(file.take(), path));
    last = file.status();
  }
  return last;
}

ScratchFile::~ScratchFile() {
  m_file.close();
  // A scratch file that cannot be removed only wastes space; nothing refers to it.
  if (!m_keep) (void)io::removeFile(m_path);
}

Status ScratchFile::append(const void* data, std::size_t length) {
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  if (m_buffer.capacity() < kAppendBufferBytes) m_buffer.reserve(kAppendBufferBytes);
  // Flushes first so bytes reach the file in append order: with 60 KiB buffered, a 10 KiB append
  // writes those 60 KiB, then buffers the 10.
  if (m_buffer.size() + length > kAppendBufferBytes) ENGINE_RETURN_IF_ERROR(flushAppends());
  // A write at least as large as the buffer goes straight to the file, after the flush above.
  if (length >= kAppendBufferBytes) {
    ENGINE_RETURN_IF_ERROR(m_file.writeAt(m_flushed, bytes, length));
    m_flushed += length;
  } else {
    m_buffer.insert(m_buffer.end(), bytes, bytes + length);
  }
  m_size += length;
  return Status::success();
}

Status ScratchFile::flushAppends() {
  if (m_buffer.empty()) return Status::success();
  ENGINE_RETURN_IF_ERROR(m_file.writeAt(m_flushed, m_buffer.data(), m_buffer.size()));
  m_flushed += m_buffer.size();
  m_buffer.clear();
  return Status::success();
}

Status ScratchFile::readAt(std::uint64_t offset, void* buffer, std::size_t length) {
  // Flushes only when the range reaches bytes still in the buffer.
  if (offset + length > m_flushed) ENGINE_RETURN_IF_ERROR(flushAppends());
  return m_file.readExact(offset, buffer, length);
}

}  // namespace engine::cdx
