// apply_journal.h: the undo journal of one apply, so that an apply of many
// records (an order's header, lines, stock, summary) is one unit even when
// the station dies half-way: every record is journalled before it is written
// (its image before and after), every append too (the number it will take
// and its image). The file "#APPLY_<id>.JNL" lies in the data directory
// and is locked by its writer for its whole life; the apply removes it when
// it has finished or undone its writes.
//
// A journal that nobody holds belongs to a station that died during an apply
// (a killed program, a lost connection). Any station rolls it back before
// its own next apply (recoverAbandoned): each record goes back to its image
// before, an appended record is marked deleted — but only where the record
// is still exactly as the dead station left it: one never written (or never
// counted) needs nothing, and one another station has changed since is left
// alone and reported.
// Invariants: the journal is written (and flushed to the file) before the
// record it names is; a journal file exists only while its apply runs or
// after its writer died.
// Format (little-endian): "QMTJNL01", then entries: kind byte 'U' (an
// update or delete to come) or 'A' (an append to come), the table's file name
// (u16 length, bytes), the record number (u32), the image length (u32), the
// image before ('U' only), the image after.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/file.h"
#include "engine/status.h"

namespace engine {
class Engine;
}

namespace backoffice::data {

class ApplyJournal {
 public:
  // Creates and locks a new journal in `directory` (empty: the current one).
  static engine::Result<ApplyJournal> begin(const std::string& directory);
  ApplyJournal() = default;
  ~ApplyJournal();
  ApplyJournal(ApplyJournal&&) noexcept = default;
  ApplyJournal& operator=(ApplyJournal&&) noexcept = default;

  // Before record `recordNumber` of the table file `tablePath` is written.
  engine::Status willWrite(const std::string& tablePath, std::uint32_t recordNumber,
                           const std::vector<std::uint8_t>& before, const std::vector<std::uint8_t>& after);
  // Before `after` is appended as record `recordNumber` (the caller holds
  // the table's append lock, so the number is known).
  engine::Status willAppend(const std::string& tablePath, std::uint32_t recordNumber,
                            const std::vector<std::uint8_t>& after);
  // The apply ended (written or undone): the journal goes.
  void finish();
  // The apply could not undo its writes: the journal stays, unlocked, for
  // the next station's recovery.
  void abandon();

  struct Recovery {
    int journals = 0;         // abandoned journals rolled back
    int recordsRestored = 0;  // records given their image before (or marked deleted)
    std::vector<std::string> leftAlone;  // "TABLE record N": changed by another station since
    std::vector<std::string> problems;   // a journal or table that could not be read or written
  };
  // Rolls back every journal in `directory` that no living station holds,
  // through `engine` (tables opened shared), and removes it.
  // A journal whose tables do not all take writes (an index left half
  // changed) is left whole and named in problems: an undo that stopped
  // half-way would leave the order half old and half new.
  static Recovery recoverAbandoned(engine::Engine& engine, const std::string& directory);
  // The step of recoverAbandoned for one journal, `name` in `directory`,
  // already opened as `file`: taken over only when no writer holds it and
  // it is still the file of that name (its writer removes it, locked, when
  // it finishes; a station that opened it just before must not undo it).
  static void recoverOpened(engine::Engine& engine, const std::string& directory, const std::string& name,
                            engine::io::File file, Recovery& into);

  const std::string& path() const { return m_path; }

 private:
  engine::Status append(const std::string& bytes);

  engine::io::File m_file;
  std::string m_path;
  std::uint64_t m_size = 0;
};

}  // namespace backoffice::data
