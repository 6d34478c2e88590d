// key_sorter.cpp: see key_sorter.h.
// The records kept in place are chosen greedily: a record that is not below
// the last kept one is kept, except a lone spike (above both neighbours'
// level) which would push every following record aside. The records set
// aside are sorted through an index of (first 8 record bytes as a number,
// position), which settles most comparisons without touching the records.
#include "cdx/key_sorter.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "cdx/cdx_page.h"

namespace engine::cdx {

namespace {

// Index entry for one record set aside: 8 bytes of prefix plus a 4-byte position, padded to 16,
// which the static_assert below holds to kSortItemBytes.
struct SortItem {
  std::uint64_t prefix;
  std::uint32_t index;
};

// Reads the first 8 record bytes big-endian so numeric order equals bytewise order; a record
// shorter than 8 bytes is filled with zeros on the right.
std::uint64_t recordPrefix(const std::uint8_t* record, std::size_t recordBytes) {
  std::uint64_t v = 0;
  for (std::size_t i = 0; i < 8; ++i) v = (v << 8) | (i < recordBytes ? record[i] : 0);
  return v;
}

static_assert(sizeof(SortItem) <= 16, "kSortItemBytes");
// Keeps the merge's read buffers (one per run) within this many bytes.
constexpr std::size_t kMergeBufferBudget = 4u << 20;
constexpr std::size_t kMergeBufferMax = 64 * 1024;

}  // namespace

// Chunk size is rounded down to a power of two so recordAt can use a shift and mask: with
// keyLength 10, 262144 / 14 = 18724 gives 16384 records per chunk, shift 14.
KeySorter::KeySorter(std::string besidePath, std::uint16_t keyLength, std::size_t maxSortItems)
    : m_besidePath(std::move(besidePath)),
      m_keyLength(keyLength),
      m_recordBytes(keyLength + 4u),
      m_maxSortItems(std::max<std::size_t>(1, maxSortItems)),
      m_perChunk(std::bit_floor(std::max<std::size_t>(1, kChunkBytes / (keyLength + 4u)))),
      m_chunkShift(std::countr_zero(m_perChunk)) {}

void KeySorter::add(const std::uint8_t* key, std::uint32_t recordNumber) {
  // A new chunk is added only when every existing chunk is full.
  if (m_count == m_chunks.size() * m_perChunk) {
    m_chunks.push_back(std::make_unique<std::uint8_t[]>(m_perChunk * m_recordBytes));
  }
  std::uint8_t* record = recordAt(m_count);
  std::memcpy(record, key, m_keyLength);
  storeBe32(record + m_keyLength, recordNumber);
  ++m_count;
  // m_total keeps counting across spills; m_count is reset by clearBuffer.
  ++m_total;
}

int KeySorter::compare(std::size_t a, std::size_t b) const {
  return compareKeyBytes(recordAt(a), recordAt(b), m_recordBytes);
}

void KeySorter::clearBuffer() {
  m_chunks.clear();
  m_count = 0;
}

Status KeySorter::emitSorted(std::size_t first, std::size_t last, const RecordSink& emit, bool* done) {
  *done = false;
  const std::size_t n = last - first;
  if (n == 0) {
    *done = true;
    return Status::success();
  }
  // Bitmap of the records set aside, one bit per record of [first, last).
  std::vector<std::uint64_t> aside((n + 63) / 64, 0);
  std::size_t asideCount = 0;
  std::size_t kept = first;
  for (std::size_t i = first + 1; i < last; ++i) {
    // The first record is always kept, so at most n - 1 records are set aside.
    bool keep = compare(i, kept) >= 0;
    // Example with kept 5 and records 9, 6: 9 would be kept, but 6 lies below it and not below 5,
    // so 9 is set aside and 6 is kept instead.
    if (keep && i + 1 < last && compare(i + 1, i) < 0 && compare(i + 1, kept) >= 0) keep = false;
    if (keep) {
      kept = i;
    } else {
      aside[(i - first) / 64] |= 1ull << ((i - first) % 64);
      // Returns success with *done still false and nothing emitted, so the caller can fall back to
      // smaller pieces.
      if (++asideCount > m_maxSortItems) return Status::success();
    }
  }
  std::vector<SortItem> items;
  items.reserve(asideCount);
  const std::size_t rb = m_recordBytes;
  // Stops early once every record set aside has been collected.
  for (std::size_t i = first; i < last && items.size() < asideCount; ++i) {
    if (aside[(i - first) / 64] >> ((i - first) % 64) & 1) {
      items.push_back(SortItem{recordPrefix(recordAt(i), rb), static_cast<std::uint32_t>(i)});
    }
  }
  std::sort(items.begin(), items.end(), [this, rb](const SortItem& a, const SortItem& b) {
    if (a.prefix != b.prefix) return a.prefix < b.prefix;
    // Equal prefixes are settled by the bytes after the first 8; records of 8 bytes or fewer are
    // wholly in the prefix, so equal prefixes mean equal records.
    return rb > 8 && compareKeyBytes(recordAt(a.index) + 8, recordAt(b.index) + 8, rb - 8) < 0;
  });
  // Merge the kept records (in buffer order) with the sorted ones.
  std::size_t next = 0;
  for (std::size_t i = first; i < last; ++i) {
    if (aside[(i - first) / 64] >> ((i - first) % 64) & 1) continue;
    // Records set aside that are smaller than the kept record come out before it; the kept records
    // already ascend, so the output is in order.
    while (next < items.size() && compare(items[next].index, i) < 0) {
      ENGINE_RETURN_IF_ERROR(emit(recordAt(items[next++].index)));
    }
    ENGINE_RETURN_IF_ERROR(emit(recordAt(i)));
  }
  while (next < items.size()) ENGINE_RETURN_IF_ERROR(emit(recordAt(items[next++].index)));
  *done = true;
  return Status::success();
}

Status KeySorter::appendRuns(const RecordSink& toFile) {
  auto sortedRun = [&](std::size_t first, std::size_t last, bool* done) -> Status {
    // The run begins where the scratch file ends now, since emitSorted appends its records there.
    Run run{m_runsFile->size() / m_recordBytes, last - first};
    ENGINE_RETURN_IF_ERROR(emitSorted(first, last, toFile, done));
    // A run is recorded only when its records were written.
    if (*done) m_runs.push_back(run);
    return Status::success();
  };
  bool whole = false;
  ENGINE_RETURN_IF_ERROR(sortedRun(0, m_count, &whole));
  // Too far from sorted: pieces small enough to sort whole, one run each.
  for (std::size_t first = 0; !whole && first < m_count; first += m_maxSortItems) {
    bool done = false;
    ENGINE_RETURN_IF_ERROR(sortedRun(first, std::min(m_count, first + m_maxSortItems), &done));
  }
  // The runs are flushed here because merge reads them back with readAt.
  return m_runsFile->flushAppends();
}

Status KeySorter::spill() {
  if (m_count == 0) return Status::success();
  if (!m_runsFile) {
    Result<std::unique_ptr<ScratchFile>> file = ScratchFile::create(m_besidePath);
    if (!file.ok()) return file.status();
    m_runsFile = file.take();
  }
  // Writes each record whole, key bytes and record number, to the end of the scratch file.
  ENGINE_RETURN_IF_ERROR(appendRuns([this](const std::uint8_t* record) { return m_runsFile->append(record, m_recordBytes); }));
  clearBuffer();
  return Status::success();
}

Status KeySorter::drain(const std::function<Status(const std::uint8_t* key, std::uint32_t recordNumber)>& emit) {
  // With nothing spilled, the buffer is sorted and emitted straight from memory. Only when too
  // many records are out of place does it fall through to spilling and merging.
  if (m_runs.empty()) {
    bool done = false;
    Status st = emitSorted(0, m_count, [&](const std::uint8_t* record) {
      return emit(record, loadBe32(record + m_keyLength));
    }, &done);
    if (!st.ok() || done) {
      clearBuffer();
      return st;
    }
  }
  ENGINE_RETURN_IF_ERROR(spill());
  Status st = merge(emit);
  // Runs and the scratch file are dropped even when merge failed.
  m_runs.clear();
  m_runsFile.reset();
  return st;
}

Status KeySorter::merge(const std::function<Status(const std::uint8_t*, std::uint32_t)>& emit) {
  struct Reader {
    std::uint64_t next;  // next record of the run still in the file
    std::uint64_t end;
    std::vector<std::uint8_t> buffer;
    std::size_t position = 0;
    std::size_t held = 0;
    const std::uint8_t* current = nullptr;
  };
  const std::size_t rb = m_recordBytes;
  const std::size_t bufferRecords =
      std::max<std::size_t>(1, std::min(kMergeBufferMax, kMergeBufferBudget / m_runs.size()) / rb);
  std::vector<Reader> readers(m_runs.size());
  // Moves a reader to its next record; *more false when its run is exhausted.
  auto advance = [&](Reader& r, bool* more) -> Status {
    // Refills the buffer from the run once the records it held are used up.
    if (r.position == r.held) {
      std::uint64_t n = std::min<std::uint64_t>(bufferRecords, r.end - r.next);
      if (n == 0) {
        *more = false;
        return Status::success();
      }
      r.buffer.resize(n * rb);
      ENGINE_RETURN_IF_ERROR(m_runsFile->readAt(r.next * rb, r.buffer.data(), r.buffer.size()));
      r.next += n;
      r.position = 0;
      r.held = n;
    }
    r.current = r.buffer.data() + r.position * rb;
    ++r.position;
    *more = true;
    return Status::success();
  };
  // Min-heap of readers by current record.
  auto after = [&](std::size_t a, std::size_t b) { return compareKeyBytes(readers[a].current, readers[b].current, rb) > 0; };
  std::vector<std::size_t> heap;
  for (std::size_t i = 0; i < m_runs.size(); ++i) {
    readers[i].next = m_runs[i].firstRecord;
    readers[i].end = m_runs[i].firstRecord + m_runs[i].count;
    bool more = false;
    ENGINE_RETURN_IF_ERROR(advance(readers[i], &more));
    if (more) heap.push_back(i);
  }
  std::make_heap(heap.begin(), heap.end(), after);
  while (!heap.empty()) {
    // Moves the smallest reader to the back; after it advances it is pushed back in, and an
    // exhausted reader is dropped.
    std::pop_heap(heap.begin(), heap.end(), after);
    Reader& r = readers[heap.back()];
    ENGINE_RETURN_IF_ERROR(emit(r.current, loadBe32(r.current + m_keyLength)));
    bool more = false;
    ENGINE_RETURN_IF_ERROR(advance(r, &more));
    if (more) {
      std::push_heap(heap.begin(), heap.end(), after);
    } else {
      heap.pop_back();
    }
  }
  return Status::success();
}

}  // namespace engine::cdx
