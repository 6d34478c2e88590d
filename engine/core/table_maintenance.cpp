// table_maintenance.cpp: the work of file maintenance on a table opened
// exclusively: rebuilding every open index from the records (reindex),
// removing the records marked deleted (pack) or every record (zap).
// Invariants: each first writes what the table holds pending; records are
// read in chunks of about 1 MB, whatever the table's size; an index is
// rebuilt beside the old one and takes its place only when complete (a
// failed rebuild leaves the old index); pack never writes over a record it
// has not read yet; afterwards the tag cursor is made anew and the table
// stands on top().
// Records: docs/formats/dbf.md ("Records", "End of the file"); index
// rebuild: docs/formats/cdx.md ("Changes and space").
#include <algorithm>

#include "cdx/compound_index.h"
#include "dbf/dbf_header.h"
#include "dbf/record_store.h"
#include "engine/table.h"
#include "expr/expression.h"
#include "io/file.h"

namespace engine {

namespace {

// Records read at a time: about 1 MB, at least one.
std::size_t recordsPerChunk(std::size_t recordLength) { return std::max<std::size_t>(1, (1u << 20) / recordLength); }

}  // namespace

Status Table::buildIndexKeys(Index& index) {
  const std::size_t len = m_store->recordLength();
  const std::uint32_t count = m_store->count();
  const std::size_t chunkRecords = recordsPerChunk(len);
  return index.m_file->rebuild([&](cdx::KeySink& sink) -> Status {
    std::vector<std::uint8_t> chunk(chunkRecords * len);
    std::uint8_t key[cdx::kMaxKeyLength];
    io::File& f = m_store->file();
    const std::uint64_t base = m_store->header().headerLength;
    for (std::uint32_t first = 1; first <= count; first += static_cast<std::uint32_t>(chunkRecords)) {
      const std::uint32_t n = std::min<std::uint32_t>(static_cast<std::uint32_t>(chunkRecords), count - first + 1);
      ENGINE_RETURN_IF_ERROR(f.readExact(base + static_cast<std::uint64_t>(first - 1) * len, chunk.data(), n * len));
      for (std::uint32_t i = 0; i < n; ++i) {
        const expr::RecordView view{chunk.data() + i * len, first + i};
        for (Tag* tag : index.m_tagList) {
          if (tag->m_filterExpr && !tag->m_filterExpr->isTrue(view)) continue;
          tag->m_key->makeKey(view, key);
          ENGINE_RETURN_IF_ERROR(sink.add(tag->m_tagIndex, key, first + i));
        }
      }
    }
    return Status::success();
  });
}

Status Table::rebuildIndexes() {
  ENGINE_RETURN_IF_ERROR(flushPending());
  for (auto& index : m_indexes) ENGINE_RETURN_IF_ERROR(buildIndexKeys(*index));
  // The rebuilt files have new pages: a cursor on the old ones would wander.
  if (m_selected != nullptr) m_cursor = m_selected->m_index->m_file->cursor(m_selected->m_tagIndex);
  m_cursorOnCurrent = false;
  return Status::success();
}

Status Table::reindex() {
  if (!m_exclusive) return Status::invalid(kErrLock, m_alias + ": reindex needs the table opened exclusively");
  return reportFailure(rebuildIndexes());
}

Status Table::packRecords() {
  ENGINE_RETURN_IF_ERROR(flushPending());
  // The records are rewritten underneath the store: it must not keep (or
  // later write back) any of them.
  m_store->dropWindow();
  const std::size_t len = m_store->recordLength();
  const std::uint32_t count = m_store->count();
  const std::uint64_t base = m_store->header().headerLength;
  const std::size_t chunkRecords = recordsPerChunk(len);
  std::vector<std::uint8_t> in(chunkRecords * len);
  std::vector<std::uint8_t> out;
  out.reserve(chunkRecords * len);
  io::File& f = m_store->file();
  std::uint32_t kept = 0;
  std::uint64_t writeAt = base;
  // Live records move towards the front; every record is read before the
  // space it occupied can be overwritten, so no live record is ever lost.
  for (std::uint32_t first = 1; first <= count; first += static_cast<std::uint32_t>(chunkRecords)) {
    const std::uint32_t n = std::min<std::uint32_t>(static_cast<std::uint32_t>(chunkRecords), count - first + 1);
    const std::uint64_t readAt = base + static_cast<std::uint64_t>(first - 1) * len;
    ENGINE_RETURN_IF_ERROR(f.readExact(readAt, in.data(), n * len));
    out.clear();
    for (std::uint32_t i = 0; i < n; ++i) {
      const std::uint8_t* r = in.data() + i * len;
      if (r[0] == dbf::kDeletedMark) continue;
      out.insert(out.end(), r, r + len);
      ++kept;
    }
    // Until the first deleted record every chunk would be written back where
    // it was read: it is left alone.
    const bool unchanged = writeAt == readAt && out.size() == static_cast<std::size_t>(n) * len;
    if (!out.empty() && !unchanged) ENGINE_RETURN_IF_ERROR(f.writeAt(writeAt, out.data(), out.size()));
    writeAt += out.size();
  }
  ENGINE_RETURN_IF_ERROR(m_store->truncate(kept));
  return rebuildIndexes();
}

Status Table::pack() {
  if (!m_exclusive) return Status::invalid(kErrLock, m_alias + ": pack needs the table opened exclusively");
  ENGINE_RETURN_IF_ERROR(reportFailure(packRecords()));
  return top();
}

Status Table::zap() {
  if (!m_exclusive) return Status::invalid(kErrLock, m_alias + ": zap needs the table opened exclusively");
  Status st = flushPending();
  if (st.ok()) st = m_store->truncate(0);
  if (st.ok()) st = rebuildIndexes();
  ENGINE_RETURN_IF_ERROR(reportFailure(st));
  return top();
}

}  // namespace engine
