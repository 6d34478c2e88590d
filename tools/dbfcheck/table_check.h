// table_check.h: inspection of one table for dbfcheck: its header and fields
// as stored, its tags, and a check of every tag against the records (each
// record that passes a tag's filter appears exactly once, with the key its
// expression gives, keys in order, pages well formed), of the tag directory
// (tag names) and of where the records end (engine/data_file.h: the header's
// count against the records the file holds, bytes after the last record).
// Shared tables: the records and keys are compared while holding the whole
// table lock shared (docs/formats/locking.md), so no station changes a record
// or appends in the middle of the comparison.
#pragma once

#include <cstdio>
#include <string>

namespace dbfcheck {

// Exit statuses of dbfcheck.
inline constexpr int kExitConsistent = 0;
inline constexpr int kExitInconsistent = 1;  // a problem was found
inline constexpr int kExitUnreadable = 2;    // the table cannot be read (or the engine refuses it)
inline constexpr int kExitInUse = 3;         // other stations kept the table locked: no consistent view

struct CheckOptions {
  // How long to try for the table lock before checking without it.
  int lockWaitMs = 5000;
};

// Prints the header, fields and tags of `path` to `out` and checks every tag.
// Returns kExitConsistent when the table and its index are consistent,
// kExitInconsistent when a problem was found, kExitUnreadable when the table
// cannot be read at all (a damaged header or descriptor: the engine's
// refusal is printed), kExitInUse when another station has it open
// exclusively, or kept it locked for longer than options.lockWaitMs (the
// check then ran without a consistent view; problems of the tag directory or
// of the pages still give kExitInconsistent).
int inspectTable(const std::string& path, std::FILE* out, const CheckOptions& options = {});

// Prints the keys of `tag` in index order, one "key<TAB>recno" line each.
// Returns 0, or 2 when the table or tag cannot be read.
int printKeys(const std::string& path, const std::string& tag, std::FILE* out);

}  // namespace dbfcheck
