// file.h: a file of the data directory, read and written at explicit offsets,
// with byte-range locks that other processes (and other handles of this
// process) respect.
// Invariants: every read and write names its offset (no shared file position),
// so one File may serve several readers in turn; locks are open-file-description
// locks, owned by this File object and released when it closes, never by the
// closing of another descriptor of the same file.
// Lock offsets and their meaning: docs/formats/locking.md.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/status.h"

namespace engine::io {

enum class OpenMode {
  ReadOnly,
  ReadWrite,
  CreateNew,       // create; fail if it exists
  CreateTruncate,  // create or empty an existing file
};

enum class LockKind { Shared, Exclusive };

class File {
 public:
  File() = default;
  ~File();
  File(File&& other) noexcept;
  File& operator=(File&& other) noexcept;
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  // Opens `path`. On failure the Status carries kErrOpen (kResultNoOpen is
  // left to callers that want "could not be opened" as a result).
  static Result<File> open(const std::string& path, OpenMode mode);

  bool isOpen() const { return m_fd >= 0; }
  const std::string& path() const { return m_path; }
  int descriptor() const { return m_fd; }

  // Reads up to `length` bytes at `offset`; `*bytesRead` tells how many came
  // (fewer only at end of file). Errors carry kErrRead.
  Status readAt(std::uint64_t offset, void* buffer, std::size_t length, std::size_t* bytesRead) const;
  // Reads exactly `length` bytes or fails with kErrRead naming the offset.
  Status readExact(std::uint64_t offset, void* buffer, std::size_t length) const;
  // Writes all `length` bytes at `offset`. Errors carry kErrWrite.
  Status writeAt(std::uint64_t offset, const void* buffer, std::size_t length);

  Result<std::uint64_t> size() const;
  Status truncate(std::uint64_t length);
  // Makes written data durable (fdatasync).
  Status sync();
  void close();

  // Byte-range lock. With wait=false a conflicting lock held elsewhere gives
  // Status::locked(); with wait=true the call blocks until granted.
  Status lock(std::uint64_t offset, std::uint64_t length, LockKind kind, bool wait);
  void unlock(std::uint64_t offset, std::uint64_t length);

 private:
  int m_fd = -1;
  std::string m_path;
};

// Fault injection for tests: a plan installed for the whole process makes
// the Nth write (writeAt or truncate), sync or lock (lock only: unlock never
// fails) of the Files whose path contains `pathPart` fail with an I/O error,
// as a full disk or a lost network share would. Operations are counted from
// the installation on, in every thread. Without a plan (production) an
// operation costs one relaxed atomic load.
enum class FaultOp { Write = 0, Sync = 1, Lock = 2 };

struct FaultPlan {
  FaultOp op = FaultOp::Write;  // the kind of operation that fails
  std::uint64_t failAt = 0;     // 1-based number of the failing one; 0 = none (count only)
  bool sticky = false;          // every later one of that kind fails too (the device is gone)
  bool tornWrite = false;       // the Nth write first writes the first half of its bytes
  std::string pathPart;         // only files whose path contains this ("" = every file)
  // Filled in while the plan is installed: operations seen per kind, failures given.
  std::atomic<std::uint64_t> seen[3] = {0, 0, 0};
  std::atomic<std::uint64_t> failures{0};
  std::uint64_t count(FaultOp kind) const { return seen[static_cast<int>(kind)].load(); }
};

// Installs `plan` (null removes it). The plan must outlive its installation.
void installFaultPlan(FaultPlan* plan);

// Installs a plan for the life of this object.
class ScopedFaultPlan {
 public:
  explicit ScopedFaultPlan(FaultPlan& plan) { installFaultPlan(&plan); }
  ~ScopedFaultPlan() { installFaultPlan(nullptr); }
  ScopedFaultPlan(const ScopedFaultPlan&) = delete;
  ScopedFaultPlan& operator=(const ScopedFaultPlan&) = delete;
};

// True when a file or directory exists at `path`.
bool exists(const std::string& path);
// Removes a file; missing files are not an error.
Status removeFile(const std::string& path);
// Renames atomically over an existing file.
Status renameFile(const std::string& from, const std::string& to);
// True when a file name matches a pattern the way the office's file searches
// did: "*" any run, "?" any one character, letter case ignored, and "X.*"
// also takes "X" without an extension.
bool matchesFilePattern(std::string_view name, std::string_view pattern);
// Finds `name` in its directory regardless of letter case (tables made on other
// systems may be "VND_MAST.DBF" or "vnd_mast.dbf"). Returns the path as it
// exists, or the input unchanged when nothing matches.
std::string resolveCaseInsensitive(const std::string& path);

}  // namespace engine::io
