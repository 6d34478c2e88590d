// index_drop.h: dropping a table's production index during maintenance.
// The table is held exclusively while it happens (another program that has
// it open makes the drop fail, and nothing changes); the data file's
// production-index flag is cleared and synced first (production_index_flag.h);
// then every file of the data directory matching name + ".cdx" is removed.
// rebuildIndex() then builds the index from the schema.
#pragma once

#include "launcher/core/fil_pack.h"

namespace launcher {

// 0, or -1 with the worker's error text set ("NET_USE失敗!" + name when the
// table cannot be held; "del " + path + " 失敗!" when a file stays).
int dropIndex(filPack& worker);

// dropIndex, then the check procedure builds the index anew from the schema
// in the data directory. 0, or -1 with the error text set (as dropIndex, or
// "CHK_FIL 失敗!" + name). The current directory is the data directory
// afterwards.
int rebuildIndex(filPack& worker);

}  // namespace launcher
