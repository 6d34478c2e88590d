// index_soundness.h: whether an index file holds exactly what a table's
// records give, the same test dbfcheck makes, so that what maintenance
// leaves in place dbfcheck calls sound.
// Each tag is walked by the engine's own check of its pages
// (CompoundIndex::check: bounds, key order, interior keys, sibling links,
// no page twice) and its entries compared with the keys of the records that
// pass the tag's filter: the same number, and the same (key, record number)
// pairs, compared as an order-free sum of their hashes (a unique tag, one
// entry per distinct key, is compared pair by pair). Nothing is written.
// Layout: docs/formats/cdx.md.
#pragma once

#include <string>

#include "engine/status.h"

namespace launcher {

// Opens the table and the index read-only (the table is not open elsewhere
// in this program). An error Status when they cannot be opened together;
// otherwise the first problem found ("tag SAL_MAST: ..."), empty when the
// index is sound.
engine::Result<std::string> indexProblem(const std::string& dataPath, const std::string& indexPath);

}  // namespace launcher
