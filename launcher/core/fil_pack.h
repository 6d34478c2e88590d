// fil_pack.h: the file-maintenance worker filPack: runs one operation (mode)
// on one registered table.
//   "3" rebuild the index from the schema (the old index is dropped first);
//   "4" open the table with its index exclusively and list its tags;
//   "5" structure upgrade with index check (structure_upgrade.h);
//   "6" drop the index.
// The caller (FileMaintenance) sets the table with setEntry() before each run
// and keeps the worker, its engine handle and its progress display for the
// whole loop.
// Invariants:
//  - before a mode touches anything it checks, in this order, that the data
//    and index file paths hold regular files (or nothing), repairs the data
//    file's header record count (header_repair.h; what it did is left in
//    notice()), and checks that the data file is a sound table with
//    descriptors an xBase program writes (table_file_probe.h). A path that
//    is not a file, a header that cannot be repaired, or a data file that is
//    not a sound table ends the run with an error text naming the reason,
//    and nothing of the table is changed;
//  - an index that fails its own check against the records
//    (index_soundness.h) is rebuilt by mode "4" as by the index check of
//    mode "5"; one the engine cannot open with its table is reported;
//  - an index is dropped only while the table is held exclusively, and the
//    data file's production-index flag is cleared before the index file is
//    removed (see table_check.h for why);
//  - the engine's autoOpen is off during a run and restored afterwards; its
//    accessMode is shared again when run() returns.
// Status texts go to the progress display; announce/clear of the check
// procedures do nothing here.
#pragma once

#include <string>

#include "launcher/core/check_host.h"
#include "launcher/core/progress_sink.h"
#include "launcher/core/table_register.h"

namespace launcher {

class filPack : public CheckHost {
 public:
  // `temporaryDirectory`: full path of the data directory's TEMP directory,
  // where the structure upgrade builds its templates.
  filPack(Code4& code, ProgressSink& progress, std::string temporaryDirectory);

  // The table of the next run: names, skip flag, check procedure, directory.
  void setEntry(const RegisterEntry& entry);
  // Runs mode '3', '4', '5' or '6'; 0 or -1 (errorText() says why).
  int run(char mode);

  const std::string& errorText() const { return m_errorText; }
  // What the header repair of the last run did, for the user (empty when it
  // had nothing to report); active code page.
  const std::string& notice() const { return m_notice; }
  // Set when a check inside the run read the user's cancel request.
  bool cancelled() const { return m_cancelled; }
  // Pause after each listed tag and after closing in modes "3" and "4" (the
  // dialog's pacing, 100 ms); tests set 0.
  void setPauseMs(int ms) { m_pauseMs = ms; }

  // For the structure upgrade and index check, which run on this worker.
  ProgressSink& progress() { return m_progress; }
  const RegisterEntry& entry() const { return m_entry; }
  const std::string& temporaryDirectory() const { return m_temporaryDirectory; }
  // Upper-case table name, as the schema spells it ("AUT_MAST").
  std::string tableName() const;
  // Data directory path of the table's file with `extension` (".dbf",
  // ".cdx"), in the letter case found on disk when the file exists.
  std::string dataFile(const std::string& extension) const;
  void setError(std::string text) { m_errorText = std::move(text); }
  void setCancelled() { m_cancelled = true; }
  // Reads (and consumes) the cancel request; sets cancelled() when pressed.
  bool checkCancel();

 private:
  int checkFiles();
  int runIndexMode(char mode);
  int listTags(char mode);
  void pause() const;

  ProgressSink& m_progress;
  std::string m_temporaryDirectory;
  RegisterEntry m_entry;
  std::string m_errorText;
  std::string m_notice;
  bool m_cancelled = false;
  int m_pauseMs = 100;
};

}  // namespace launcher
