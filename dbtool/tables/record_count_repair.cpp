// record_count_repair.cpp: see dbtool/record_count_repair.h.
#include "dbtool/record_count_repair.h"

#include <fcntl.h>
#include <unistd.h>

#include "engine/data_file.h"
#include "engine/file.h"

namespace dbtool {

namespace {

constexpr std::uint64_t kCountOffset = 4;
constexpr std::uint64_t kCountLength = 4;
constexpr std::uint8_t kEndOfFile = 0x1A;
// The byte whose lock says how a table is open (docs/formats/locking.md):
// held exclusively, it shows that no other program has the table open.
constexpr std::uint64_t kOpenModeOffset = 0x7FFFFFFFull;
// Names tried for the set-aside file before giving up.
constexpr int kSetAsideNames = 100;

engine::Status syncDirectoryOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  const std::string directory = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
  const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd < 0) return engine::Status::ioError(engine::kErrOpen, directory + ": cannot be opened to sync");
  const int rc = ::fsync(fd);
  ::close(fd);
  if (rc != 0) return engine::Status::ioError(engine::kErrWrite, directory + ": sync failed");
  return engine::Status::success();
}

engine::Result<std::string> fileContents(const std::string& path) {
  auto file = engine::io::File::open(path, engine::io::OpenMode::ReadOnly);
  if (!file.ok()) return file.status();
  auto size = file->size();
  if (!size.ok()) return size.status();
  std::string bytes(static_cast<std::size_t>(*size), '\0');
  ENGINE_RETURN_IF_ERROR(file->readExact(0, bytes.data(), bytes.size()));
  return bytes;
}

// Puts `bytes` into "<table>.cut-<offset>" (or "-2", "-3" ... after it when
// that name holds other bytes), whole and durable; a file of that name that
// holds exactly these bytes already (an earlier repair that was stopped) is
// kept. Returns the path.
engine::Result<std::string> setAside(const std::string& tablePath, std::uint64_t offset, const std::string& bytes) {
  const std::string base = tablePath + ".cut-" + std::to_string(offset);
  for (int n = 1; n <= kSetAsideNames; ++n) {
    const std::string name = n == 1 ? base : base + "-" + std::to_string(n);
    if (engine::io::exists(name)) {
      auto held = fileContents(name);
      if (held.ok() && *held == bytes) return name;
      continue;
    }
    // Written under a scratch name and renamed, so that the name never
    // holds part of the bytes.
    const std::string scratch = name + ".part";
    auto file = engine::io::File::open(scratch, engine::io::OpenMode::CreateTruncate);
    if (!file.ok()) return file.status();
    ENGINE_RETURN_IF_ERROR(file->writeAt(0, bytes.data(), bytes.size()));
    ENGINE_RETURN_IF_ERROR(file->sync());
    file->close();
    ENGINE_RETURN_IF_ERROR(engine::io::renameFile(scratch, name));
    ENGINE_RETURN_IF_ERROR(syncDirectoryOf(name));
    return name;
  }
  return engine::Status::ioError(engine::kErrWrite, base + ": no free name to set the cut bytes aside");
}

engine::Status writeCount(engine::io::File& file, std::uint32_t count) {
  const std::uint8_t bytes[4] = {static_cast<std::uint8_t>(count), static_cast<std::uint8_t>(count >> 8),
                                 static_cast<std::uint8_t>(count >> 16), static_cast<std::uint8_t>(count >> 24)};
  ENGINE_RETURN_IF_ERROR(file.lock(kCountOffset, kCountLength, engine::io::LockKind::Exclusive, true));
  engine::Status written = file.writeAt(kCountOffset, bytes, sizeof bytes);
  file.unlock(kCountOffset, kCountLength);
  return written;
}

// Measured as dbfcheck measures it, with the header decoded as strictly as
// the engine's open: a damaged header is Corruption, and nothing is written.
engine::Result<engine::DataFileExtent> measure(const engine::io::File& file) {
  auto measured = engine::measureDataFile(file);
  if (measured.ok() || measured.status().code() != engine::StatusCode::Corruption) return measured;
  return engine::Status::corruption(measured.status().engineError(),
                                    measured.status().message() + "; the record count is not repaired");
}

}  // namespace

engine::Result<RecordCountReport> checkRecordCount(const std::string& requested, bool readOnly) {
  const std::string path = engine::io::resolveCaseInsensitive(requested);
  auto opened =
      engine::io::File::open(path, readOnly ? engine::io::OpenMode::ReadOnly : engine::io::OpenMode::ReadWrite);
  if (!opened.ok()) return opened.status();
  engine::io::File file = opened.take();

  auto first = measure(file);
  if (!first.ok()) return first.status();
  RecordCountReport report;
  report.countBefore = first->headerCount;
  report.countAfter = first->headerCount;
  report.wholeRecords = static_cast<std::uint32_t>(first->records);
  if (first->sound()) return report;
  if (readOnly) {
    report.outcome = RecordCountCheck::MismatchReadOnly;
    return report;
  }

  // The open-mode lock is taken only now that there is something to repair:
  // held, it turns away other stations' opens for as long as it lasts.
  if (!file.lock(kOpenModeOffset, 1, engine::io::LockKind::Exclusive, false).ok()) {
    // Another program has the table open: its append may be under way.
    // Only a count below whole records is raised, as it always was.
    const auto count = static_cast<std::uint32_t>(first->records);
    if (count > first->headerCount) {
      ENGINE_RETURN_IF_ERROR(writeCount(file, count));
      report.countAfter = count;
    }
    report.outcome = count >= first->headerCount && first->trailingBytes == 0 ? RecordCountCheck::Repaired
                                                                              : RecordCountCheck::MismatchInUse;
    return report;
  }

  // Measured again under the lock: a station may have appended and closed
  // since the first look.
  auto measured = measure(file);
  if (!measured.ok()) return measured.status();
  const engine::DataFileExtent& e = *measured;
  const auto count = static_cast<std::uint32_t>(e.records);
  report.countBefore = e.headerCount;
  report.countAfter = e.headerCount;
  report.wholeRecords = count;
  if (e.sound()) return report;
  if (e.trailingBytes > 0) {
    std::string tail(static_cast<std::size_t>(e.trailingBytes), '\0');
    ENGINE_RETURN_IF_ERROR(file.readExact(e.trailingOffset, tail.data(), tail.size()));
    auto aside = setAside(path, e.trailingOffset, tail);
    if (!aside.ok()) return aside.status();
    report.setAsidePath = *aside;
    report.setAsideBytes = tail.size();
  }
  if (count != e.headerCount) {
    ENGINE_RETURN_IF_ERROR(writeCount(file, count));
    report.countAfter = count;
  }
  if (e.trailingBytes > 0) {
    // An end mark already after the records stays (the cut is then one
    // step); else one is put there once the file is cut (a stop in between
    // leaves a sound file without the mark).
    ENGINE_RETURN_IF_ERROR(file.truncate(e.trailingOffset));
    if (!e.endMark) ENGINE_RETURN_IF_ERROR(file.writeAt(e.recordsEnd(), &kEndOfFile, 1));
  }
  ENGINE_RETURN_IF_ERROR(file.sync());
  report.outcome = RecordCountCheck::Repaired;
  return report;
}

}  // namespace dbtool
