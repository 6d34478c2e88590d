// lock_offsets.h: the bytes of the shared files that stations lock to agree
// on who may do what: the open mode, append, record and whole-table locks of
// a data file, the page lock of an index file and the allocation lock of a
// memo file.
// Invariants: every lock of a data file lies beyond any record it protects
// (records stay readable while locked); the record locks (of records up to
// kLargestLockableRecord) and the append lock lie inside the whole-table
// range, so lockFile() excludes every record writer and appender; the
// open-mode byte lies outside that range.
// Every lock but the whole-table range is one byte long. Values shared with
// other stations: never change them.
// Table of offsets and the order locks are taken in: docs/formats/locking.md.
#pragma once

#include <cstdint>

namespace engine::io {

// Data file (.DBF): held shared by a table open shared, exclusive by one open
// exclusively, from the open to the close.
inline constexpr std::uint64_t kOpenModeLockOffset = 0x7FFFFFFFull;
// Data file: the append lock ("record 0"); held by lockAppend() and by every
// append for its duration.
inline constexpr std::uint64_t kAppendLockOffset = 0x7FFFFFFEull;
// Data file: the whole-table lock, from kTableLockOffset up to and including
// the append byte; exclusive for lockFile(), shared for dbfcheck's compare.
inline constexpr std::uint64_t kTableLockOffset = 0x40000000ull;
inline constexpr std::uint64_t kTableLockLength = kAppendLockOffset - kTableLockOffset + 1;
// The largest record number whose lock byte still lies inside the whole-table
// range (1,073,741,822).
inline constexpr std::uint32_t kLargestLockableRecord =
    static_cast<std::uint32_t>(kAppendLockOffset - kTableLockOffset);

// Data file: the lock byte of record `recordNumber` (1-based), counted down
// from the append byte.
inline constexpr std::uint64_t recordLockOffset(std::uint32_t recordNumber) {
  return kAppendLockOffset - recordNumber;
}

// Index file (.CDX): shared while pages are read, exclusive while they change.
inline constexpr std::uint64_t kIndexLockOffset = 0x7FFFFFFEull;

// Memo file (.FPT, .DBT): exclusive while the next-free block pointer is
// read, used and written.
inline constexpr std::uint64_t kMemoLockOffset = 0;

static_assert(kTableLockLength == 0x3FFFFFFFull, "docs/formats/locking.md: the whole-table range");
static_assert(kOpenModeLockOffset >= kTableLockOffset + kTableLockLength,
              "the open-mode byte lies outside the whole-table range");

}  // namespace engine::io
