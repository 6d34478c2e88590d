// record_spool.cpp: see record_spool.h. Once the memory bound is reached the
// records held so far move to the scratch file and later ones follow them.
#include "cdx/record_spool.h"

#include <algorithm>

namespace engine::cdx {

namespace {

constexpr std::size_t kReadBufferBytes = 64 * 1024;

}  // namespace

RecordSpool::RecordSpool(std::string besidePath, std::size_t recordBytes, std::size_t memoryBound)
    : m_besidePath(std::move(besidePath)), m_recordBytes(recordBytes), m_memoryBound(memoryBound) {}

Status RecordSpool::append(const std::uint8_t* record) {
  // Crossing the bound moves the records held so far into the file first, keeping order: with
  // 16-byte records and a 64-byte bound, the fifth append (64 + 16 > 64) creates the file.
  if (!m_file && m_memory.size() + m_recordBytes > m_memoryBound) {
    Result<std::unique_ptr<ScratchFile>> file = ScratchFile::create(m_besidePath);
    if (!file.ok()) return file.status();
    m_file = file.take();
    ENGINE_RETURN_IF_ERROR(m_file->append(m_memory.data(), m_memory.size()));
    // Swapping with an empty vector releases the capacity, not just the size.
    std::vector<std::uint8_t>().swap(m_memory);
  }
  if (m_file) {
    ENGINE_RETURN_IF_ERROR(m_file->append(record, m_recordBytes));
  } else {
    m_memory.insert(m_memory.end(), record, record + m_recordBytes);
  }
  ++m_count;
  return Status::success();
}

Status RecordSpool::next(const std::uint8_t** record, bool* end) {
  *end = m_readIndex >= m_count;
  if (*end) return Status::success();
  if (!m_file) {
    *record = m_memory.data() + m_readIndex * m_recordBytes;
    ++m_readIndex;
    return Status::success();
  }
  if (m_readIndex >= m_bufferFirst + m_bufferCount) {
    // A refill takes as many whole records as fit in 64 KiB, at least one: 24-byte records give
    // 2730 per read, fewer near the end.
    std::uint64_t perBuffer = std::max<std::uint64_t>(1, kReadBufferBytes / m_recordBytes);
    std::uint64_t n = std::min<std::uint64_t>(perBuffer, m_count - m_readIndex);
    m_readBuffer.resize(n * m_recordBytes);
    ENGINE_RETURN_IF_ERROR(m_file->readAt(m_readIndex * m_recordBytes, m_readBuffer.data(), m_readBuffer.size()));
    m_bufferFirst = m_readIndex;
    m_bufferCount = n;
  }
  *record = m_readBuffer.data() + (m_readIndex - m_bufferFirst) * m_recordBytes;
  ++m_readIndex;
  return Status::success();
}

}  // namespace engine::cdx
