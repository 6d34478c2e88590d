// settings_record.h: the settings record of the data directory (SYS_MAST,
// key SEQ_NO "001"): the settings update that file maintenance runs after an
// upgrade, and the data version check that the launcher runs before it
// starts the back-office program.
// The record ties the data to the launcher that last upgraded it: ELS_VER
// holds version_no (ProductVersion) and PRI_VER private_no (PrivateBuild);
// both are compared on their first five characters, blank padded.
// Texts assigned to fields are cut to the field width (never inside a
// double-byte character) or padded with blanks.
#pragma once

#include <string>

namespace launcher {

// Installation texts written by the settings update; blank when the
// installation has none (LauncherConfig::installation()).
struct InstallationTexts {
  std::string traceText;         // TRACE_STR (10)
  std::string installationId;    // MASTER_ID (16)
};

class SettingsRecord {
 public:
  explicit SettingsRecord(std::string dataDirectory) : m_dataDirectory(std::move(dataDirectory)) {}

  // Creates or updates the record: ELS_VER, PRI_VER, TRACE_STR, CUS_STR,
  // MASTER_ID always; PAGE_HDR "97年度光明燈報名單" and PAGE_FTR (cus_str
  // trimmed + "，詳背面說明。") only when blank. Waits about ten seconds at
  // most for a record lock another station holds. Shows nothing; returns
  // whether the record was written (a failure keeps the old values, and the
  // next version check fails again). The current directory is the data
  // directory afterwards.
  bool update(const InstallationTexts& installation) const;

  // True when SYS_MAST.CDX exists and the first record in key order carries
  // this launcher's version and build. A table that cannot be opened counts
  // as a mismatch. The current directory is the data directory afterwards.
  bool dataVersionMatches() const;

 private:
  std::string m_dataDirectory;
};

}  // namespace launcher
