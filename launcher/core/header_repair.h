// header_repair.h: the header record-count repair (dbtool's checkRecordCount,
// record_count_repair.h) as maintenance runs it on a data file before it
// opens the table, with the user's texts for what it did.
// Run by the exclusive-use test for every table and again by the worker
// before each run, so a forced run (the exclusive-use test failed) never
// works from a count the file does not hold.
// A raised count (records of an interrupted append) is the everyday repair
// and is not announced. A lowered count (records missing from the file) and
// bytes set aside from the end of the file are: the notice names the table,
// the counts and the file that holds the bytes.
#pragma once

#include <string>

namespace launcher {

struct HeaderRepair {
  enum class State {
    Sound,     // nothing to do, or a raised count
    Repaired,  // notice() says what was done
    InUse,     // a repair is needed and another program has the table open: nothing done
    Damaged,   // the header's lengths cannot be right: nothing done
    Failed,    // the repair could not be written (error() says why)
  };
  State state = State::Sound;
  std::string notice;  // for Repaired, active code page, lines separated by "\n"
  // For InUse, Damaged and Failed: the message ("資料檔使用中!" /
  // "資料檔格式有問題!" / "資料檔記錄數修正失敗!" + table name, and the
  // reason on the next line), active code page.
  std::string error;
};

// `tableName`: upper-case name for the texts ("PRD_MAST"). A missing file is
// Sound.
HeaderRepair repairTableHeader(const std::string& dataPath, const std::string& tableName);

}  // namespace launcher
