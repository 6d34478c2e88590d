// file.cpp: POSIX implementation of File (pread/pwrite and F_OFD_SETLK locks).
#include "file.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

namespace engine::io {

namespace {

// Builds messages of the form "<what> <path> at offset <n>: <system error text>", so every I/O
// error names both the file and the byte position.
std::string describe(const std::string& what, const std::string& path, std::uint64_t offset, int err) {
  return what + " " + path + " at offset " + std::to_string(offset) + ": " + std::strerror(err);
}

// The plan in force for the whole process, or null for none. Each counted operation reads it with
// a relaxed load; installFaultPlan stores it with sequential consistency.
std::atomic<FaultPlan*> g_faultPlan{nullptr};

// FailTorn is returned only for the exact failAt operation of a plan with tornWrite set. Later
// failures of a sticky plan are plain Fail.
enum class Injected { None, Fail, FailTorn };

// Counts the operation against the installed plan and says whether it fails
// (FailTorn: the planned failing write of a torn-write plan).
Injected injectedFault(FaultOp op, const std::string& path) {
  FaultPlan* plan = g_faultPlan.load(std::memory_order_relaxed);
  if (plan == nullptr) return Injected::None;
  // The path filter comes before counting, so operations on other files never advance the
  // counters.
  if (!plan->pathPart.empty() && path.find(plan->pathPart) == std::string::npos) return Injected::None;
  // Every kind is counted, even when it is not the planned kind, and even with failAt 0 (count
  // only). Example: failAt 3 with sticky set lets the first two through, fails the third (torn if
  // tornWrite), then fails the fourth and every later one as plain Fail.
  const std::uint64_t n = plan->seen[static_cast<int>(op)].fetch_add(1) + 1;
  if (op != plan->op || plan->failAt == 0) return Injected::None;
  if (n == plan->failAt || (plan->sticky && n > plan->failAt)) {
    plan->failures.fetch_add(1);
    return n == plan->failAt && plan->tornWrite ? Injected::FailTorn : Injected::Fail;
  }
  return Injected::None;
}

}  // namespace

void installFaultPlan(FaultPlan* plan) { g_faultPlan.store(plan, std::memory_order_seq_cst); }

File::~File() { close(); }

// The source is left with descriptor -1, so its destructor does not close the descriptor now owned
// here.
File::File(File&& other) noexcept : m_fd(other.m_fd), m_path(std::move(other.m_path)) { other.m_fd = -1; }

File& File::operator=(File&& other) noexcept {
  if (this != &other) {
    // The current descriptor is closed before it is replaced. The self-check above keeps a
    // self-move from closing the descriptor it would keep.
    close();
    m_fd = other.m_fd;
    m_path = std::move(other.m_path);
    other.m_fd = -1;
  }
  return *this;
}

Result<File> File::open(const std::string& path, OpenMode mode) {
  // O_CLOEXEC keeps the descriptor, and with it the OFD locks, out of programs started through
  // exec.
  int flags = O_CLOEXEC;
  switch (mode) {
    case OpenMode::ReadOnly: flags |= O_RDONLY; break;
    case OpenMode::ReadWrite: flags |= O_RDWR; break;
    case OpenMode::CreateNew: flags |= O_RDWR | O_CREAT | O_EXCL; break;
    case OpenMode::CreateTruncate: flags |= O_RDWR | O_CREAT | O_TRUNC; break;
  }
  int fd = ::open(path.c_str(), flags, 0666);
  if (fd < 0) {
    int err = errno;
    // Only ENOENT becomes NotFound. Every other open failure is reported as IoError.
    return Status(err == ENOENT ? StatusCode::NotFound : StatusCode::IoError, kErrOpen,
                  "cannot open " + path + ": " + std::strerror(err));
  }
  File f;
  f.m_fd = fd;
  f.m_path = path;
  return f;
}

Status File::readAt(std::uint64_t offset, void* buffer, std::size_t length, std::size_t* bytesRead) const {
  auto* out = static_cast<char*>(buffer);
  std::size_t done = 0;
  while (done < length) {
    // pread may return fewer bytes than asked, so the loop continues from where it stopped. EINTR
    // is retried.
    ssize_t n = ::pread(m_fd, out + done, length - done, static_cast<off_t>(offset + done));
    if (n < 0) {
      if (errno == EINTR) continue;
      return Status::ioError(kErrRead, describe("read error in", m_path, offset + done, errno));
    }
    // A zero return is end of file: the loop stops with fewer bytes and no error. Example: on a
    // 100-byte file, readAt(90, …, 20) yields 10. On an error, *bytesRead is left untouched.
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  *bytesRead = done;
  return Status::success();
}

Status File::readExact(std::uint64_t offset, void* buffer, std::size_t length) const {
  std::size_t got = 0;
  ENGINE_RETURN_IF_ERROR(readAt(offset, buffer, length, &got));
  // A short read is reported as corruption rather than an I/O error, because the caller expected
  // those bytes to exist.
  if (got != length) {
    return Status::corruption(kErrRead, "unexpected end of " + m_path + " reading " + std::to_string(length) +
                                            " bytes at offset " + std::to_string(offset));
  }
  return Status::success();
}

Status File::writeAt(std::uint64_t offset, const void* buffer, std::size_t length) {
  const auto* in = static_cast<const char*>(buffer);
  std::size_t done = 0;
  // The plan is consulted before anything is written. A failing write leaves the file unchanged
  // unless it is torn.
  if (const Injected fault = injectedFault(FaultOp::Write, m_path); fault != Injected::None) [[unlikely]] {
    // The torn write puts the first half at the offset (512 bytes gives 256) and ignores that
    // result before reporting EIO. Lengths 0 and 1 write nothing.
    if (fault == Injected::FailTorn && length > 1) (void)::pwrite(m_fd, in, length / 2, static_cast<off_t>(offset));
    return Status::ioError(kErrWrite, describe("write error in", m_path, offset, EIO) + " (injected)");
  }
  while (done < length) {
    // Short writes are continued from the next unwritten byte. EINTR is retried.
    ssize_t n = ::pwrite(m_fd, in + done, length - done, static_cast<off_t>(offset + done));
    if (n < 0) {
      if (errno == EINTR) continue;
      return Status::ioError(kErrWrite, describe("write error in", m_path, offset + done, errno));
    }
    done += static_cast<std::size_t>(n);
  }
  return Status::success();
}

Result<std::uint64_t> File::size() const {
  struct stat st {};
  // fstat on the descriptor gives the size including writes made through this handle, even if the
  // path has since been renamed.
  if (::fstat(m_fd, &st) != 0) return Status::ioError(kErrRead, "cannot stat " + m_path + ": " + std::strerror(errno));
  return static_cast<std::uint64_t>(st.st_size);
}

Status File::truncate(std::uint64_t length) {
  // Truncation counts as a Write operation. A torn plan simply fails it without changing the
  // length.
  if (injectedFault(FaultOp::Write, m_path) != Injected::None) [[unlikely]]
    return Status::ioError(kErrWrite, describe("cannot truncate", m_path, length, EIO) + " (injected)");
  if (::ftruncate(m_fd, static_cast<off_t>(length)) != 0)
    return Status::ioError(kErrWrite, describe("cannot truncate", m_path, length, errno));
  return Status::success();
}

Status File::sync() {
  if (injectedFault(FaultOp::Sync, m_path) != Injected::None) [[unlikely]]
    return Status::ioError(kErrWrite, "cannot sync " + m_path + ": " + std::strerror(EIO) + " (injected)");
  // fdatasync flushes the data and the metadata needed to read it back, but not, for example, the
  // modification time.
  if (::fdatasync(m_fd) != 0) return Status::ioError(kErrWrite, "cannot sync " + m_path + ": " + std::strerror(errno));
  return Status::success();
}

// Safe to call more than once: the descriptor is reset to -1, and the destructor relies on this.
// The close result is ignored.
void File::close() {
  if (m_fd >= 0) {
    ::close(m_fd);
    m_fd = -1;
  }
}

// A length of 0 locks from the offset to any end of file, as fcntl defines it. The fault check
// comes after building the request but before fcntl, so an injected failure takes no lock.
Status File::lock(std::uint64_t offset, std::uint64_t length, LockKind kind, bool wait) {
  struct flock fl {};
  fl.l_type = kind == LockKind::Shared ? F_RDLCK : F_WRLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = static_cast<off_t>(offset);
  fl.l_len = static_cast<off_t>(length);
  fl.l_pid = 0;  // required for OFD locks
  if (injectedFault(FaultOp::Lock, m_path) != Injected::None) [[unlikely]]
    return Status::ioError(kErrLock, describe("cannot lock", m_path, offset, ENOLCK) + " (injected)");
  for (;;) {
    if (::fcntl(m_fd, wait ? F_OFD_SETLKW : F_OFD_SETLK, &fl) == 0) return Status::success();
    if (errno == EINTR) continue;
    // POSIX allows either EAGAIN or EACCES for a conflicting lock, so both map to Status::locked.
    if (errno == EAGAIN || errno == EACCES) return Status::locked(m_path + " is locked by another user");
    return Status::ioError(kErrLock, describe("cannot lock", m_path, offset, errno));
  }
}

// Not counted by fault plans, so an unlock never fails by injection.
void File::unlock(std::uint64_t offset, std::uint64_t length) {
  struct flock fl {};
  fl.l_type = F_UNLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = static_cast<off_t>(offset);
  fl.l_len = static_cast<off_t>(length);
  // Unlocking a range we do not hold is harmless; a failure here cannot be acted on.
  (void)::fcntl(m_fd, F_OFD_SETLK, &fl);
}

// stat follows symbolic links, so a dangling link, or any stat failure such as a permission error,
// gives false.
bool exists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

Status removeFile(const std::string& path) {
  // ENOENT counts as success, so removing an already-missing file is fine.
  if (::unlink(path.c_str()) != 0 && errno != ENOENT)
    return Status::ioError(kErrWrite, "cannot remove " + path + ": " + std::strerror(errno));
  return Status::success();
}

Status renameFile(const std::string& from, const std::string& to) {
  // rename replaces an existing target in one step on the same filesystem. Across filesystems it
  // fails (EXDEV) and is reported as an I/O error.
  if (::rename(from.c_str(), to.c_str()) != 0)
    return Status::ioError(kErrWrite, "cannot rename " + from + " to " + to + ": " + std::strerror(errno));
  return Status::success();
}

namespace {

// Folds only ASCII A–Z. Other bytes, including those of multibyte characters, are compared
// unchanged.
char lowerAscii(char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); }

// '?' takes any one character. A '*' records where it and the name stood; on a later mismatch the
// star absorbs one more name character and matching resumes after it. Example: "ab.dbf" against
// "*.dbf" retries at name positions 1 and 2 before '.' lines up.
bool wildcardMatch(std::string_view name, std::string_view pattern) {
  // Iterative match with one backtrack point for the last "*".
  std::size_t n = 0, p = 0, starP = std::string_view::npos, starN = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || lowerAscii(pattern[p]) == lowerAscii(name[n]))) {
      ++n;
      ++p;
    } else if (p < pattern.size() && pattern[p] == '*') {
      starP = p++;
      starN = n;
    } else if (starP != std::string_view::npos) {
      p = starP + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

}  // namespace

bool matchesFilePattern(std::string_view name, std::string_view pattern) {
  if (wildcardMatch(name, pattern)) return true;
  // Example: "VND_MAST" fails "vnd_*.*" because the name has no dot, but it matches the stem
  // "vnd_*", so it is accepted.
  return pattern.size() >= 2 && pattern.substr(pattern.size() - 2) == ".*" &&
         name.find('.') == std::string_view::npos && wildcardMatch(name, pattern.substr(0, pattern.size() - 2));
}

std::string resolveCaseInsensitive(const std::string& path) {
  // An exact match is returned without scanning the directory.
  if (exists(path)) return path;
  auto slash = path.find_last_of('/');
  // Only the last component is compared without case; the directory part must exist as written.
  // Example: "/x" gives directory "/" and name "x".
  std::string dir = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  DIR* d = ::opendir(dir.c_str());
  // An unreadable directory returns the input unchanged.
  if (d == nullptr) return path;
  std::string found = path;
  while (dirent* e = ::readdir(d)) {
    // The first entry that matches ignoring case wins. If several names differ only by case, which
    // one comes first depends on readdir order.
    if (::strcasecmp(e->d_name, name.c_str()) == 0) {
      found = (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + e->d_name;
      break;
    }
  }
  ::closedir(d);
  return found;
}

}  // namespace engine::io
