// index_check.h: the index half of the structure upgrade: compare the live
// table's production index with the template's, tag by tag in index order,
// and rebuild it from the schema when they differ.
// Rebuilt when: the index file is missing; the data file's production-index
// flag is clear (an index left by an interrupted run, see
// production_index_flag.h); the live index has no tag or another number of
// tags; a pair of tags differs in name, filter, key expression, or in the
// descending or unique flag; or the index fails its own check against the
// records (index_soundness.h: pages, order, one entry per record that
// passes the filter, with its key), as dbfcheck would find it.
// An index file the engine cannot read with its table (damaged, or the index
// of another table) is reported and left alone: the run fails with
// "索引檔無法開啟!" and the reason; option 3 replaces such an index.
#pragma once

#include "launcher/core/fil_pack.h"

namespace launcher {

class IndexCheck {
 public:
  explicit IndexCheck(filPack& worker) : m_worker(worker) {}
  // 0 or -1 with the worker's error text set. The current directory is the
  // data directory afterwards.
  int run();

 private:
  int compareWithTemplate(bool* rebuild);

  filPack& m_worker;
};

}  // namespace launcher
