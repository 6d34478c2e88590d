// settings_record.h: the settings record of the data directory (SYS_MAST,
// key SEQ_NO "001"): the settings update that file maintenance runs after an
// upgrade, and the data version check that the launcher runs before it
// starts the back-office program.
// The record ties the data to the launcher that last upgraded it: ELS_VER
// holds version_no (ProductVersion) and PRI_VER private_no (PrivateBuild);
// both are compared on their first five characters, blank padded.
// Texts assigned to fields are cut to the field width (never inside a
// double-byte character) or padded with blanks. A field the record lacks (a
// damaged or older SYS_MAST) is never used: the check then fails, the update
// writes nothing.
// The upgrade mark: an upgrade run (file maintenance options 1 and 2) puts
// the empty file "UPGRADE.RUN" in the data directory before it changes any
// table, and removes it only once every table has reached the schema and
// the record carries the new version. While it is there the data version
// check fails, so a failed, cancelled or killed upgrade keeps the back
// office closed until a run completes, even when the record already held
// this version.
#pragma once

#include <string>

namespace launcher {

// Installation texts written by the settings update; blank when the
// installation has none (LauncherConfig::installation()).
struct InstallationTexts {
  std::string traceText;         // TRACE_STR (10)
  std::string installationId;    // MASTER_ID (16)
};

// Outcome of the data version check.
enum class DataVersion {
  Matches,      // the back office may start
  Differs,      // file maintenance ("更版") is needed
  NotWritable,  // the data directory (or SYS_MAST) cannot be written: maintenance cannot help
};

class SettingsRecord {
 public:
  // Name of the upgrade mark in the data directory.
  static constexpr const char* kUpgradeMark = "UPGRADE.RUN";

  explicit SettingsRecord(std::string dataDirectory) : m_dataDirectory(std::move(dataDirectory)) {}

  // How long update() waits in all for a locked record (10 s; tests shorten it).
  void setLockWaitMs(int ms) { m_lockWaitMs = ms; }

  // Creates or updates the record: ELS_VER, PRI_VER, TRACE_STR, CUS_STR,
  // MASTER_ID always; PAGE_HDR "97年度光明燈報名單" and PAGE_FTR (cus_str
  // trimmed + "，詳背面說明。") only when blank. Waits about ten seconds at
  // most, in all, for a record lock another station holds (a write that
  // failed is dropped, not tried again on close). Shows nothing;
  // returns whether the record was written (a failure keeps the old values,
  // and the next version check fails again). The current directory is the
  // data directory afterwards.
  bool update(const InstallationTexts& installation) const;

  // NotWritable when the data directory takes no file or SYS_MAST cannot be
  // opened for writing. Otherwise Matches when there is no upgrade mark,
  // SYS_MAST.CDX exists, and the first record in key order carries this
  // launcher's version and build; Differs in every other case (a table that
  // cannot be opened, a field it lacks). The current directory is the data
  // directory afterwards.
  DataVersion checkDataVersion() const;
  bool dataVersionMatches() const { return checkDataVersion() == DataVersion::Matches; }

  // Puts the upgrade mark in place (durably); false when it cannot be made.
  bool markUpgradeStarted() const;
  // Removes the mark; false when it stays.
  bool markUpgradeCompleted() const;

 private:
  std::string m_dataDirectory;
  int m_lockWaitMs = 10000;
};

}  // namespace launcher
