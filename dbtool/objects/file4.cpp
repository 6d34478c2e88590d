// file4.cpp: see dbtool/objects/file4.h.
#include "dbtool/objects/file4.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

#include "dbtool/objects/code4.h"
#include "objects/legacy_codes.h"

namespace {

// Maps a status to a result code: 0 on success and kResultLocked when the lock is held elsewhere.
// Any other failure goes through fromStatus when a Code4 is attached, which reports it to that
// engine, and otherwise returns the raw engine error without reporting it.
int codeOf(Code4* code, const engine::Status& st) {
  if (st.ok()) return 0;
  if (st.isLocked()) return engine::kResultLocked;
  return code != nullptr ? dbtool::legacy::fromStatus(code->engine(), st) : st.engineError();
}

}  // namespace

File4::~File4() { m_file.close(); }

int File4::open(Code4& code, const char* name) {
  // Any file already open is closed first, and code is kept as a pointer so later calls report
  // their errors through it; code must outlive this object's use.
  m_file.close();
  m_code = &code;
  if (name == nullptr) return engine::kErrOpen;
  auto f = engine::io::File::open(name, code.readOnly() != 0 ? engine::io::OpenMode::ReadOnly
                                                                : engine::io::OpenMode::ReadWrite);
  if (!f.ok()) {
    // With errOpen set, the failure is reported through codeOf. Otherwise only the error code is
    // stored on code and returned. On that path a lock failure also comes back as the engine error
    // rather than kResultLocked.
    if (code.errOpen() != 0) return codeOf(m_code, f.status());
    code.setErrorCode(f.status().engineError());
    return f.status().engineError();
  }
  m_file = f.take();
  return 0;
}

int File4::create(Code4& code, const char* name) {
  m_file.close();
  m_code = &code;
  if (name == nullptr) return engine::kErrOpen;
  // With safety set, CreateNew mode is used; otherwise CreateTruncate is used.
  auto f = engine::io::File::open(name, code.safety() != 0 ? engine::io::OpenMode::CreateNew
                                                            : engine::io::OpenMode::CreateTruncate);
  if (!f.ok()) return codeOf(m_code, f.status());
  m_file = f.take();
  return 0;
}

int File4::close() {
  m_file.close();
  return 0;
}

// Returns the number of bytes readAt reports, which can be fewer than length. It returns 0 for a
// closed file, a negative position or any error.
unsigned File4::read(long position, void* buffer, unsigned length) {
  if (!m_file.isOpen() || position < 0) return 0;
  std::size_t got = 0;
  engine::Status st = m_file.readAt(static_cast<std::uint64_t>(position), buffer, length, &got);
  if (!st.ok()) {
    (void)codeOf(m_code, st);
    return 0;
  }
  return static_cast<unsigned>(got);
}

int File4::readAll(long position, void* buffer, unsigned length) {
  // Any short read counts as failure: asking for 100 bytes and getting 60 gives kErrRead.
  return read(position, buffer, length) == length ? 0 : engine::kErrRead;
}

int File4::write(long position, const void* buffer, unsigned length) {
  if (!m_file.isOpen() || position < 0) return engine::kErrWrite;
  return codeOf(m_code, m_file.writeAt(static_cast<std::uint64_t>(position), buffer, length));
}

long File4::len() {
  if (!m_file.isOpen()) return -1;
  auto size = m_file.size();
  // Returns -1 both when no file is open and when the size query fails.
  return size.ok() ? static_cast<long>(*size) : -1;
}

int File4::setLen(long length) {
  if (!m_file.isOpen() || length < 0) return engine::kErrWrite;
  return codeOf(m_code, m_file.truncate(static_cast<std::uint64_t>(length)));
}

int File4::lock(long position, long length) {
  if (!m_file.isOpen() || position < 0 || length <= 0) return engine::kErrLock;
  // lockAttempts of -1 means wait for the lock. Any other value gives at least one try. Without a
  // Code4 there is exactly one try.
  const int attempts = m_code != nullptr ? m_code->lockAttempts() : 1;
  const auto offset = static_cast<std::uint64_t>(position);
  const auto count = static_cast<std::uint64_t>(length);
  if (attempts == -1) return codeOf(m_code, m_file.lock(offset, count, engine::io::LockKind::Exclusive, true));
  const int delayMs = m_code != nullptr ? m_code->engine().settings().lockDelayMs : 100;
  // Example: 3 attempts with a 100 ms delay makes at most three tries with two sleeps, then
  // returns kResultLocked.
  for (int left = std::max(attempts, 1);; ) {
    engine::Status st = m_file.lock(offset, count, engine::io::LockKind::Exclusive, false);
    // Only lock contention is retried; success or any other error returns at once.
    if (st.ok() || !st.isLocked() || --left <= 0) return codeOf(m_code, st);
    std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
  }
}

int File4::unlock(long position, long length) {
  if (!m_file.isOpen() || position < 0 || length <= 0) return engine::kErrLock;
  // The unlock result is ignored, so valid arguments always give 0.
  m_file.unlock(static_cast<std::uint64_t>(position), static_cast<std::uint64_t>(length));
  return 0;
}

int File4::flush() { return m_file.isOpen() ? codeOf(m_code, m_file.sync()) : 0; }

int File4::replace(File4& other) {
  if (!m_file.isOpen() || !other.m_file.isOpen()) return engine::kErrParameter;
  // Both paths are copied before the handles are closed, and both handles are closed before the
  // rename.
  const std::string target = m_file.path();
  const std::string source = other.m_file.path();
  other.m_file.close();
  m_file.close();
  engine::Status st = engine::io::renameFile(source, target);
  // The target is reopened even when the rename failed, so this object stays open whenever
  // possible. other is always left closed.
  auto reopened = engine::io::File::open(target, engine::io::OpenMode::ReadWrite);
  if (reopened.ok()) m_file = reopened.take();
  // A rename failure takes precedence over a reopen failure in the returned code.
  if (!st.ok()) return codeOf(m_code, st);
  return reopened.ok() ? 0 : codeOf(m_code, reopened.status());
}

void File4seqRead::init(File4& file, long startPosition, unsigned bufferSize) {
  m_file = &file;
  // A negative start is clamped to 0, and the buffer is never smaller than 16 bytes.
  m_position = startPosition < 0 ? 0 : startPosition;
  m_buffer.assign(std::max(bufferSize, 16u), '\0');
  // Setting both counters to 0 makes the first read() refill the buffer.
  m_used = m_avail = 0;
}

unsigned File4seqRead::read(void* buffer, unsigned length) {
  if (m_file == nullptr) return 0;
  auto* out = static_cast<char*>(buffer);
  unsigned done = 0;
  while (done < length) {
    if (m_used == m_avail) {
      // m_position is the file offset of the buffer's start, so a fully used buffer moves it
      // forward by m_avail. Example: with a 16-byte buffer from offset 0, the first refill reads
      // at 0 (m_avail is 0) and the next at 16.
      m_position += static_cast<long>(m_avail);
      m_avail = m_file->read(m_position, m_buffer.data(), static_cast<unsigned>(m_buffer.size()));
      m_used = 0;
      // At end of file or on an error the loop stops and fewer than length bytes are returned.
      if (m_avail == 0) break;
    }
    const std::size_t n = std::min<std::size_t>(length - done, m_avail - m_used);
    std::memcpy(out + done, m_buffer.data() + m_used, n);
    m_used += n;
    done += static_cast<unsigned>(n);
  }
  return done;
}

int File4seqRead::readAll(void* buffer, unsigned length) {
  return read(buffer, length) == length ? 0 : engine::kErrRead;
}

// Pending bytes are written on destruction, and any error is lost.
File4seqWrite::~File4seqWrite() { (void)flush(); }

void File4seqWrite::init(File4& file, long startPosition, unsigned bufferSize) {
  (void)flush();
  m_file = &file;
  m_position = startPosition < 0 ? 0 : startPosition;
  m_buffer.assign(std::max(bufferSize, 16u), '\0');
  m_used = 0;
}

int File4seqWrite::write(const void* buffer, unsigned length) {
  if (m_file == nullptr) return engine::kErrWrite;
  const auto* in = static_cast<const char*>(buffer);
  unsigned done = 0;
  while (done < length) {
    if (m_used == m_buffer.size()) {
      // If the flush fails, the error is returned; bytes already copied from this call stay
      // buffered.
      int rc = flush();
      if (rc != 0) return rc;
    }
    const std::size_t n = std::min<std::size_t>(length - done, m_buffer.size() - m_used);
    std::memcpy(m_buffer.data() + m_used, in + done, n);
    m_used += n;
    done += static_cast<unsigned>(n);
  }
  return 0;
}

int File4seqWrite::repeat(long count, char c) {
  char block[256];
  std::memset(block, c, sizeof block);
  while (count > 0) {
    // Writes go in chunks of up to 256 bytes: a count of 600 becomes writes of 256, 256 and 88.
    const auto n = static_cast<unsigned>(std::min<long>(count, static_cast<long>(sizeof block)));
    int rc = write(block, n);
    if (rc != 0) return rc;
    count -= n;
  }
  return 0;
}

int File4seqWrite::flush() {
  if (m_file == nullptr || m_used == 0) return 0;
  // On failure m_used and m_position are left unchanged, so the same bytes are written again by a
  // later flush.
  int rc = m_file->write(m_position, m_buffer.data(), static_cast<unsigned>(m_used));
  if (rc == 0) {
    m_position += static_cast<long>(m_used);
    m_used = 0;
  }
  return rc;
}
