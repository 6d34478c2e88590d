// structure_upgrade.h: mode "5" of the file-maintenance worker: bring one
// registered table to the schema's structure, carrying every record over by
// field name, then check its index (index_check.h).
// Steps: build an empty template with the table's check procedure in TEMP;
// create the table when its data file is missing; compare the live table's
// fields with the template's (count; per position name, type, decimals, and
// width for every type but M); when they differ, rebuild the table:
//   1. copy the template's data file to "#" + short name + 4 digits (a name
//      claimed in the data directory) and clear its production-index flag;
//   2. append every live record, from the first to the last, deleted ones
//      included and marked deleted again, fields moved by name with the
//      engine's conversions; a value that would not arrive whole (a number
//      too wide, a character split, conversion_loss.h) stops the rebuild
//      with a message naming table, field and record;
//   3. close and sync the copy, then rename it over the live data file in
//      one step (the old file stays whole until then) and sync the
//      directory;
//   4. remove the old index file.
// A table whose field descriptors are damaged rather than old
// (descriptor_check.h) never gets here: the worker refuses it first.
// Invariant (no data lost): until step 3 the live table is untouched; after
// it the live data file is the complete new table, and its flag is clear, so
// any index beside it is rebuilt by the index check (of this run or, after a
// crash, of the next). Leftover "#*" files are removed by the next
// exclusive-use test.
#pragma once

#include <string>

#include "launcher/core/fil_pack.h"

namespace launcher {

class StructureUpgrade {
 public:
  explicit StructureUpgrade(filPack& worker) : m_worker(worker) {}
  // 0 or -1 with the worker's error text set.
  int run();

 private:
  enum class Rebuild { Failed, Replaced, ReplacedWithError };
  int buildTemplate();
  int compareStructures(bool* differ);
  Rebuild rebuildTable();
  // Stops at the first value the new field cannot hold whole, with *loss
  // naming table, field and record (conversion_loss.h).
  engine::Status copyRecords(DATA4St& live, DATA4St& target, bool* cancelled, std::string* loss);

  filPack& m_worker;
};

// True when the two tables' fields differ in count, or at some position in
// name (bytes), type, decimals or, for any type but M, width.
bool structuresDiffer(DATA4St& live, DATA4St& schemaTemplate);

}  // namespace launcher
