// cdx_index.cpp: see cdx_index.h; also CompoundIndex::create and ::open.
#include "cdx/cdx_index.h"

#include <algorithm>
#include <cassert>
#include <cctype>
#include <chrono>
#include <thread>

#include "cdx/cdx_layout.h"
#include "cdx/index_front.h"
#include "cdx/page_codec.h"
#include "cdx/rebuild_sink.h"
#include "cdx/scratch_file.h"
#include "cdx/tag_cursor_impl.h"
#include "cdx/tag_header.h"
#include "cdx/tree_builder.h"
#include "cdx/tree_walker.h"
#include "cdx/write_steps.h"
#include "io/lock_offsets.h"

namespace engine::cdx {

namespace {

// Upgrading a read section to a write section cannot wait blocking (two
// upgraders would wait for each other forever), so it retries for a while.
constexpr int kUpgradeAttempts = 5000;
// With 5000 attempts and a pause of at least one millisecond between them, an upgrade keeps
// retrying for roughly five seconds or more before the last "locked" status is returned.
constexpr auto kUpgradePause = std::chrono::milliseconds(1);

// Rounds a byte count up to a whole number of pages; with 512-byte pages, 1025 becomes 1536 and
// 1024 stays 1024. New pages are allocated from this rounded end, so they always start on a page
// boundary.
std::uint64_t roundUpToPage(std::uint64_t size) { return (size + kPageSize - 1) / kPageSize * kPageSize; }

// Character keys are padded with blanks and other keys with zero bytes; this byte is handed to the
// trees, the walks and the builders, so all of them pad keys the same way.
std::uint8_t padFor(bool characterKey) { return characterKey ? kCharacterPad : kBinaryPad; }

// A mark is set only when the signature is there: other bytes (zeros as
// every writer leaves them, or what another program put there) are no mark.
bool changeMarkSet(const std::uint8_t* head) {
  // Only the four signature bytes are compared. The starting-counter bytes that follow them in the
  // mark play no part in deciding whether a mark is set.
  return std::memcmp(head + kHeaderChangeMark, kChangeMarkSignature, sizeof kChangeMarkSignature) == 0;
}

}  // namespace

// Creates a new index file in two steps: it writes a fresh file with an empty root leaf for every
// tag, then opens that file through openFile, so the returned object is built from what was
// actually written to disk.
Result<std::unique_ptr<CompoundIndex>> CompoundIndex::create(const std::string& path,
                                                             const std::vector<TagDefinition>& tags,
                                                             const OpenOptions& options, bool overwrite) {
  // Validation receives a pointer and works on this copy, so the caller's vector is never changed.
  std::vector<TagDefinition> definitions = tags;
  ENGINE_RETURN_IF_ERROR(validateTagDefinitions(&definitions));
  Result<FrontLayout> layout = planFront(definitions, path, true);
  if (!layout.ok()) return layout.status();
  {
    // The File exists only inside this block, so it is out of scope before openFile opens the same
    // path again.
    Result<io::File> file = io::File::open(path, overwrite ? io::OpenMode::CreateTruncate : io::OpenMode::CreateNew);
    if (!file.ok()) return file.status();
    std::vector<std::uint32_t> roots;
    // Each tag's first root page is placed directly after its 1024-byte header; a header at offset
    // 1024 puts the root at 2048.
    for (std::uint32_t header : layout->headerOffsets) roots.push_back(header + kHeaderBytes);
    // A new file starts with a change counter of zero.
    const std::uint8_t counter[4] = {0, 0, 0, 0};
    ENGINE_RETURN_IF_ERROR(writeFront(*file, *layout, definitions, roots, counter));
    // One empty leaf with the root attribute set is encoded once, and the same bytes are written
    // at every root offset.
    CdxPage emptyRoot;
    emptyRoot.root = true;
    std::uint8_t page[kPageSize];
    (void)encodePage(emptyRoot, page);  // an empty leaf always fits
    for (std::uint32_t root : roots) ENGINE_RETURN_IF_ERROR(file->writeAt(root, page, kPageSize));
  }
  // Reopening reads the directory back from the file, so the tags in the returned index are the
  // ones on disk.
  Result<std::unique_ptr<CdxIndex>> index = CdxIndex::openFile(path, options);
  if (!index.ok()) return index.status();
  // loadStructure marks every tag as a character key with blank padding. Tags defined as binary
  // are switched to zero padding here, before any key is inserted.
  for (std::size_t i = 0; i < definitions.size(); ++i) {
    if (!definitions[i].characterKey) ENGINE_RETURN_IF_ERROR((*index)->setCharacterKey(static_cast<int>(i), false));
  }
  // take() moves the CdxIndex out of the Result, and the pointer converts to its CompoundIndex
  // base.
  return std::unique_ptr<CompoundIndex>(index.take());
}

// Opening an existing file adds nothing to openFile beyond the conversion to the base type.
Result<std::unique_ptr<CompoundIndex>> CompoundIndex::open(const std::string& path, const OpenOptions& options) {
  Result<std::unique_ptr<CdxIndex>> index = CdxIndex::openFile(path, options);
  if (!index.ok()) return index.status();
  return std::unique_ptr<CompoundIndex>(index.take());
}

CdxIndex::CdxIndex(std::string path, const OpenOptions& options)
    : m_path(std::move(path)), m_options(options), m_store(options.cacheBytes) {
  // The page store calls markChange before it writes its first page. This places the change mark
  // in the file ahead of any page of a change, and a failure to set the mark stops that write.
  m_store.setBeforeFirstWrite([this] { return markChange(); });
}

Result<std::unique_ptr<CdxIndex>> CdxIndex::openFile(const std::string& path, const OpenOptions& options) {
  // The constructor is private, so the object is created with new rather than with
  // std::make_unique.
  std::unique_ptr<CdxIndex> index(new CdxIndex(path, options));
  Result<io::File> file = io::File::open(path, options.readOnly ? io::OpenMode::ReadOnly : io::OpenMode::ReadWrite);
  if (!file.ok()) return file.status();
  index->m_file = file.take();
  // In exclusive use no index lock is taken. In shared use a shared lock is held only while the
  // header and directory are read, so that no writer can change them partway through the read.
  if (options.exclusive) {
    ENGINE_RETURN_IF_ERROR(index->loadStructure());
  } else {
    ENGINE_RETURN_IF_ERROR(index->m_file.lock(io::kIndexLockOffset, 1, io::LockKind::Shared, true));
    Status st = index->loadStructure();
    // The lock is released before the status is checked, so a failed load never leaves it held.
    index->m_file.unlock(io::kIndexLockOffset, 1);
    ENGINE_RETURN_IF_ERROR(st);
  }
  return index;
}

// The destructor writes pending changes only where changes can be pending: in exclusive use, or
// while a write section is still open. It then gives back the lock of any section left open.
CdxIndex::~CdxIndex() {
  if (!m_file.isOpen()) return;
  // Errors cannot be reported from a destructor; flush() is the way to see them.
  if (!m_options.readOnly && (m_options.exclusive || m_writeDepth > 0)) (void)publish(false);
  if (!m_options.exclusive && m_readDepth + m_writeDepth > 0) m_file.unlock(io::kIndexLockOffset, 1);
}

Status CdxIndex::loadStructure() {
  Result<std::uint64_t> size = m_file.size();
  if (!size.ok()) return size.status();
  // A file shorter than one header page cannot hold the directory tag, so it is reported as
  // corrupt before anything is decoded.
  if (*size < kHeaderBytes) return indexCorruption(m_path, 0, "file is shorter than its 1024-byte header");
  std::vector<std::uint8_t> raw(kHeaderBytes);
  ENGINE_RETURN_IF_ERROR(m_file.readExact(0, raw.data(), raw.size()));
  TagHeaderFields fileHeader;
  // The file header is decoded as a tag header because it describes the tag directory: its root,
  // its key length and its counter.
  ENGINE_RETURN_IF_ERROR(decodeTagHeader(raw.data(), 0, m_path, &fileHeader));
  takeHeader(raw.data());
  // A load starts from a clean state: no mark owned by this handle, no reload pending and no
  // cached pages.
  m_changeMarked = false;
  m_reloadDue = false;
  m_store.dropAll();
  m_store.attach(&m_file, m_path, roundUpToPage(*size));

  // In a directory entry, the record number field carries the byte offset of the tag's header.
  struct DirectoryEntry {
    std::string name;
    std::uint32_t headerOffset;
  };
  std::vector<DirectoryEntry> entries;
  TreeWalkInput walk;
  walk.file = &m_file;
  walk.path = m_path;
  walk.fileEnd = *size;
  walk.rootOffset = fileHeader.rootOffset;
  walk.keyLength = fileHeader.keyLength;
  // Directory names are blank-padded, so this walk always pads with blanks whatever pad the tags
  // use.
  walk.padByte = kCharacterPad;
  TagCheckReport report;
  ENGINE_RETURN_IF_ERROR(walkTree(
      walk,
      [&](const std::uint8_t* key, std::uint32_t recordNumber) {
        // Trailing blanks and NUL bytes are stripped from each name, so "ABC" padded with blanks
        // to 10 bytes becomes "ABC".
        std::string name(reinterpret_cast<const char*>(key), fileHeader.keyLength);
        while (!name.empty() && (name.back() == ' ' || name.back() == '\0')) name.pop_back();
        entries.push_back(DirectoryEntry{name, recordNumber});
      },
      &report));
  // Sorting by header offset makes the tag numbers follow the order of the headers in the file,
  // not the alphabetical order of the directory.
  std::sort(entries.begin(), entries.end(),
            [](const DirectoryEntry& a, const DirectoryEntry& b) { return a.headerOffset < b.headerOffset; });

  std::vector<TagHeaderInfo> tags;
  for (const DirectoryEntry& entry : entries) {
    // A header must start on a page boundary, lie after the file header and end inside the file.
    // In a 3072-byte file, a header at 2560 would end at 3584 and is rejected.
    if (!isPageAligned(entry.headerOffset) || entry.headerOffset < kHeaderBytes ||
        static_cast<std::uint64_t>(entry.headerOffset) + kHeaderBytes > *size) {
      return indexCorruption(m_path, entry.headerOffset, "header of tag " + entry.name + " outside the file");
    }
    ENGINE_RETURN_IF_ERROR(m_file.readExact(entry.headerOffset, raw.data(), raw.size()));
    TagHeaderFields fields;
    ENGINE_RETURN_IF_ERROR(decodeTagHeader(raw.data(), entry.headerOffset, m_path, &fields));
    TagHeaderInfo info;
    info.definition.name = entry.name;
    info.definition.keyExpression = fields.keyExpression;
    info.definition.filterExpression = fields.filterExpression;
    info.definition.keyLength = fields.keyLength;
    // The unique flag comes from bit 0x01 of the header's options byte.
    info.definition.unique = (fields.options & kOptionUnique) != 0;
    info.definition.descending = fields.descending;
    // The file does not record whether a key is a character key, so every tag starts as one;
    // setCharacterKey can change this later.
    info.definition.characterKey = true;
    info.headerOffset = entry.headerOffset;
    info.rootOffset = fields.rootOffset;
    info.options = fields.options;
    info.signature = fields.signature;
    tags.push_back(std::move(info));
  }

  // Trees are kept (cursors refer to them) when the tags are the same ones,
  // as after a rebuild; the pad byte chosen by setCharacterKey survives.
  const bool sameTags = tags.size() == m_trees.size();
  if (!sameTags) m_trees.clear();
  for (std::size_t i = 0; i < tags.size(); ++i) {
    const TagDefinition& d = tags[i].definition;
    if (sameTags) {
      tags[i].definition.characterKey = m_tags[i].definition.characterKey;
      m_trees[i]->reset(tags[i].rootOffset, d.keyLength, padFor(d.characterKey), d.unique);
    } else {
      // A tree created here always starts with blank padding.
      m_trees.push_back(std::make_unique<TagTree>(m_store, tags[i].rootOffset, d.keyLength, kCharacterPad, d.unique));
    }
  }
  m_tags = std::move(tags);
  return Status::success();
}

// Searches linearly and ignores case, returning the first matching position or -1. Each char is
// cast to unsigned char because toupper only accepts values in that range or EOF.
int CdxIndex::findTag(std::string_view name) const {
  auto sameIgnoringCase = [](std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
             return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
           });
  };
  for (std::size_t i = 0; i < m_tags.size(); ++i) {
    if (sameIgnoringCase(m_tags[i].definition.name, name)) return static_cast<int>(i);
  }
  return -1;
}

// Rejects negative numbers, including the -1 that findTag returns for an unknown name, as well as
// numbers past the last tag.
Status CdxIndex::validTag(int tagIndex) const {
  if (tagIndex < 0 || static_cast<std::size_t>(tagIndex) >= m_tags.size()) {
    return Status::invalid(kErrParameter, "index " + m_path + " has no tag number " + std::to_string(tagIndex));
  }
  return Status::success();
}

Status CdxIndex::setCharacterKey(int tagIndex, bool characterKey) {
  ENGINE_RETURN_IF_ERROR(validTag(tagIndex));
  TagTree& tree = *m_trees[tagIndex];
  // Nothing happens if the tree already uses the requested pad.
  if (tree.padByte() == padFor(characterKey)) return Status::success();
  // Dirty pages are encoded with the pad they were decoded with; write them
  // before every page is read again with the new one.
  if (m_store.hasDirty()) ENGINE_RETURN_IF_ERROR(m_store.writeDirty());
  m_store.dropAll();
  tree.setPadByte(padFor(characterKey));
  m_tags[tagIndex].definition.characterKey = characterKey;
  return Status::success();
}

// An invalid tag number yields a null cursor rather than an error status.
std::unique_ptr<TagCursor> CdxIndex::cursor(int tagIndex) {
  if (!validTag(tagIndex).ok()) return nullptr;
  return std::make_unique<TagCursorImpl>(*this, tagIndex);
}

Status CdxIndex::lockSection(io::LockKind kind) {
  // An upgrade happens when an exclusive lock is requested while this handle still holds its
  // shared lock. Non-blocking tries are used so that two upgraders cannot block each other
  // forever.
  if (kind == io::LockKind::Exclusive && m_readDepth > 0) {
    for (int attempt = 0;; ++attempt) {
      Status st = m_file.lock(io::kIndexLockOffset, 1, kind, false);
      // The loop stops on success, on any error other than "locked", or after the last attempt,
      // returning that attempt's status.
      if (st.ok() || !st.isLocked() || attempt + 1 >= kUpgradeAttempts) return st;
      std::this_thread::sleep_for(kUpgradePause);
    }
  }
  // Every other request waits on a blocking lock.
  return m_file.lock(io::kIndexLockOffset, 1, kind, true);
}

void CdxIndex::takeHeader(const std::uint8_t* head) {
  // Only the watched bytes are kept: everything from the file start to the end of the change mark.
  std::memcpy(m_head, head, kHeaderWatchedBytes);
  // Under the index lock no writer of ours is in the middle of a change, so a
  // mark found set was left by one that stopped (or by this handle's failed write).
  m_halfChanged = changeMarkSet(m_head);
}

Status CdxIndex::refreshIfChanged() {
  std::uint8_t head[kHeaderWatchedBytes];
  ENGINE_RETURN_IF_ERROR(m_file.readExact(0, head, sizeof head));
  // The cache is reused only when no reload is pending and both the four counter bytes and all
  // eight mark bytes match the copy taken earlier.
  const bool same = !m_reloadDue && std::memcmp(head + kHeaderCounter, m_head + kHeaderCounter, 4) == 0 &&
                    std::memcmp(head + kHeaderChangeMark, m_head + kHeaderChangeMark, kChangeMarkBytes) == 0;
  // The header copy and m_halfChanged are refreshed even when nothing changed, so they always
  // reflect this latest read.
  takeHeader(head);
  if (same) return Status::success();
  // When the file changed, all cached pages are dropped, the file end is taken again, and each
  // tag's root pointer is read anew from its header.
  m_store.dropAll();
  Result<std::uint64_t> size = m_file.size();
  if (!size.ok()) return size.status();
  m_store.setFileEnd(roundUpToPage(*size));
  for (std::size_t i = 0; i < m_tags.size(); ++i) {
    std::uint8_t root[4];
    ENGINE_RETURN_IF_ERROR(m_file.readExact(m_tags[i].headerOffset + kHeaderRoot, root, 4));
    m_trees[i]->setRootOffset(loadLe32(root));
    m_tags[i].rootOffset = loadLe32(root);
  }
  m_reloadDue = false;
  return Status::success();
}

Status CdxIndex::beginRead() {
  // A read inside an open section, or in exclusive use, only counts. Inside a write section it
  // must not take a shared lock, because that would weaken the exclusive lock already held.
  if (m_options.exclusive || m_readDepth + m_writeDepth > 0) {
    ++m_readDepth;
    return Status::success();
  }
  ENGINE_RETURN_IF_ERROR(lockSection(io::LockKind::Shared));
  Status st = refreshIfChanged();
  // If the refresh fails, the new lock is given back, because without the count endRead would
  // never release it.
  if (!st.ok()) {
    m_file.unlock(io::kIndexLockOffset, 1);
    return st;
  }
  ++m_readDepth;
  return Status::success();
}

void CdxIndex::endRead() {
  // A surplus endRead is ignored. The lock is released only when neither kind of section remains
  // open.
  if (m_readDepth == 0) return;
  --m_readDepth;
  if (!m_options.exclusive && m_readDepth + m_writeDepth == 0) m_file.unlock(io::kIndexLockOffset, 1);
}

Status CdxIndex::beginWrite() {
  if (m_options.readOnly) return Status::invalid(kErrIndex, "index " + m_path + " is open read-only");
  // Nested write sections and exclusive use only count; a read-only handle is refused before this
  // point.
  if (m_options.exclusive || m_writeDepth > 0) {
    ++m_writeDepth;
    return Status::success();
  }
  ENGINE_RETURN_IF_ERROR(lockSection(io::LockKind::Exclusive));
  Status st = refreshIfChanged();
  // A file that still carries a change mark accepts no write section.
  if (st.ok() && m_halfChanged) st = halfChangedError();
  Result<std::uint64_t> size = m_file.size();
  if (st.ok() && !size.ok()) st = size.status();
  // On failure the lock goes back to what the caller held before: shared if a read section is
  // open, none otherwise.
  if (!st.ok()) {
    if (m_readDepth > 0) {
      (void)m_file.lock(io::kIndexLockOffset, 1, io::LockKind::Shared, true);
    } else {
      m_file.unlock(io::kIndexLockOffset, 1);
    }
    return st;
  }
  // New pages go after whatever other users appended.
  m_store.setFileEnd(std::max(roundUpToPage(*size), m_store.fileEnd()));
  ++m_writeDepth;
  return Status::success();
}

Status CdxIndex::endWrite() {
  if (m_writeDepth == 0) return Status::success();
  // Only the outermost write section in shared use publishes its changes and gives up the
  // exclusive lock.
  if (m_options.exclusive || m_writeDepth > 1) {
    --m_writeDepth;
    return Status::success();
  }
  // Publishing happens before the count drops, so the writes still happen inside the write
  // section.
  Status st = publish(false);
  --m_writeDepth;
  if (!st.ok()) {
    // What did not reach the file is given up rather than written by a later
    // section: the caller was told the change failed. Roots and pages are
    // read again at the next section, which also finds the mark if it was
    // set (the file is then half changed and takes no more changes).
    m_store.dropAll();
    m_store.clearWroteMark();
    for (auto& tree : m_trees) (void)tree->takeRootChanged();
    m_changeMarked = false;
    m_reloadDue = true;
  }
  // An open read section keeps a shared lock; otherwise the lock is released. A relock error is
  // reported only when publishing succeeded.
  if (m_readDepth > 0) {
    // Going from an exclusive to a shared lock on the same byte never waits.
    Status relock = m_file.lock(io::kIndexLockOffset, 1, io::LockKind::Shared, true);
    if (st.ok()) st = relock;
  } else {
    m_file.unlock(io::kIndexLockOffset, 1);
  }
  checkInvariants();
  return st;
}

Status CdxIndex::markChange() {
  // The mark is written once per change; later page and root writes of the same change find
  // m_changeMarked already set.
  if (m_changeMarked) return Status::success();
  std::uint8_t mark[kChangeMarkBytes];
  std::memcpy(mark, kChangeMarkSignature, sizeof kChangeMarkSignature);
  // The mark's second half records the counter the change started from, at offset 4 within the
  // mark.
  std::memcpy(mark + (kHeaderChangeMarkFrom - kHeaderChangeMark), m_head + kHeaderCounter, 4);
  ENGINE_RETURN_IF_ERROR(m_file.writeAt(kHeaderChangeMark, mark, sizeof mark));
  // The copy in m_head is updated so that the final header write starts from the marked state.
  std::memcpy(m_head + kHeaderChangeMark, mark, sizeof mark);
  m_changeMarked = true;
  reportWriteStep(WriteStep::ChangeMarked);
  return Status::success();
}

Status CdxIndex::publish(bool sync) {
  Status st = writeChanges(sync);
  // Pages of the change may have gone out: the file is half changed until a
  // rebuild (the mark stays set for every other station to see).
  if (!st.ok() && m_changeMarked) m_halfChanged = true;
  return st;
}

Status CdxIndex::writeChanges(bool sync) {
  // Pages are written first, then root pointers, then the counter together with the cleared mark.
  // The mark is therefore cleared only after every part of the change is on disk.
  ENGINE_RETURN_IF_ERROR(m_store.writeDirty());
  // wroteSinceMark also covers pages that were written earlier, such as by a cache trim, since the
  // last finished change.
  bool wrote = m_store.wroteSinceMark();
  for (std::size_t i = 0; i < m_trees.size(); ++i) {
    if (!m_trees[i]->rootChanged()) continue;
    ENGINE_RETURN_IF_ERROR(markChange());
    std::uint8_t root[4];
    storeLe32(root, m_trees[i]->rootOffset());
    ENGINE_RETURN_IF_ERROR(m_file.writeAt(m_tags[i].headerOffset + kHeaderRoot, root, 4));
    reportWriteStep(WriteStep::RootWritten);
    (void)m_trees[i]->takeRootChanged();
    m_tags[i].rootOffset = m_trees[i]->rootOffset();
    wrote = true;
  }
  if (wrote) {
    // Counter + 1 and the cleared mark in one write; the bytes between them
    // go back as they were read under this lock.
    std::uint8_t head[kHeaderWatchedBytes];
    std::memcpy(head, m_head, sizeof head);
    // The counter is a 32-bit value, so it wraps from 0xFFFFFFFF to 0. Readers only check whether
    // it differs, so the wrap still signals a change.
    storeLe32(head + kHeaderCounter, loadLe32(m_head + kHeaderCounter) + 1);
    std::memset(head + kHeaderChangeMark, 0, kChangeMarkBytes);
    // One write covers the counter, the header fields between it and the mark, and the mark
    // itself, putting the middle bytes back exactly as they were read.
    ENGINE_RETURN_IF_ERROR(m_file.writeAt(kHeaderCounter, head + kHeaderCounter, kHeaderWatchedBytes - kHeaderCounter));
    std::memcpy(m_head, head, sizeof head);
    m_changeMarked = false;
    m_store.clearWroteMark();
    reportWriteStep(WriteStep::ChangeFinished);
  }
  // The sync comes last, after the counter write.
  if (sync) ENGINE_RETURN_IF_ERROR(m_file.sync());
  return Status::success();
}

void CdxIndex::checkInvariants() const {
  // These asserts disappear in builds with NDEBUG defined.
  assert(m_options.exclusive || m_writeDepth > 0 || !m_store.hasDirty());
  assert(m_options.exclusive || m_writeDepth > 0 || !m_changeMarked);
  assert(!m_changeMarked || !m_options.readOnly);
}

Status CdxIndex::halfChangedError() const {
  return Status::corruption(kErrIndex, "index " + m_path +
                                           " was left half changed by a station that stopped in the middle of "
                                           "changing it; it takes no more changes until file maintenance rebuilds "
                                           "the index (reindex)");
}

Status CdxIndex::checkWritable() const {
  if (m_options.readOnly) return Status::invalid(kErrIndex, "index " + m_path + " is open read-only");
  // A half-changed file refuses changes even in exclusive use, until a rebuild loads a header
  // without the mark.
  if (m_halfChanged) return halfChangedError();
  return Status::success();
}

Status CdxIndex::requireWriteAccess() const {
  ENGINE_RETURN_IF_ERROR(checkWritable());
  // In shared use a change must happen inside a write section, so that it runs under the exclusive
  // lock.
  if (!m_options.exclusive && m_writeDepth == 0) {
    return Status::invalid(kErrIndex, "index " + m_path + " changed outside a write section");
  }
  return Status::success();
}

Status CdxIndex::insert(int tagIndex, const std::uint8_t* key, std::uint32_t recordNumber) {
  ENGINE_RETURN_IF_ERROR(validTag(tagIndex));
  ENGINE_RETURN_IF_ERROR(requireWriteAccess());
  Status st = m_trees[tagIndex]->insert(key, recordNumber);
  // The cache is trimmed even when the tree operation failed, and the tree's own error takes
  // precedence over a trim error.
  Status trimmed = m_store.trim();
  return st.ok() ? trimmed : st;
}

Status CdxIndex::remove(int tagIndex, const std::uint8_t* key, std::uint32_t recordNumber) {
  ENGINE_RETURN_IF_ERROR(validTag(tagIndex));
  ENGINE_RETURN_IF_ERROR(requireWriteAccess());
  Status st = m_trees[tagIndex]->remove(key, recordNumber);
  Status trimmed = m_store.trim();
  return st.ok() ? trimmed : st;
}

Status CdxIndex::flush(bool sync) {
  if (m_options.readOnly) return Status::success();
  // Outside a write section in shared use nothing can be pending, so only the sync request has any
  // effect.
  if (m_options.exclusive || m_writeDepth > 0) return publish(sync);
  return sync ? m_file.sync() : Status::success();
}

Status CdxIndex::check(int tagIndex,
                       const std::function<void(const std::uint8_t* key, std::uint32_t recordNumber)>& visit,
                       TagCheckReport* report) {
  ENGINE_RETURN_IF_ERROR(validTag(tagIndex));
  // The walk reads the file itself, so changes still in the cache go first.
  if (m_store.hasDirty()) ENGINE_RETURN_IF_ERROR(m_store.writeDirty());
  TagTree& tree = *m_trees[tagIndex];
  TreeWalkInput walk;
  walk.file = &m_file;
  walk.path = m_path;
  walk.fileEnd = m_store.fileEnd();
  walk.rootOffset = tree.rootOffset();
  walk.keyLength = tree.keyLength();
  walk.padByte = tree.padByte();
  walk.unique = tree.unique();
  Status st = walkTree(walk, visit, report);
  // The mark problem is placed first in the report, even when the walk itself failed, so report
  // must not be null.
  if (m_halfChanged) {
    report->problems.insert(report->problems.begin(),
                            "change mark set (file header offset " + std::to_string(kHeaderChangeMark) +
                                "): a writer stopped in the middle of a change; rebuild the index (reindex)");
  }
  return st;
}

Status CdxIndex::rebuild(const std::function<Status(KeySink&)>& produce) {
  // A rebuild replaces the file, so it requires exclusive use on a writable handle.
  if (m_options.readOnly || !m_options.exclusive) {
    return Status::invalid(kErrIndex, "index " + m_path + " can only be rebuilt in exclusive use");
  }
  // Pending changes go to the old file first, so that it stays whole if the
  // rebuild fails; the cache's memory is then the sorter's.
  ENGINE_RETURN_IF_ERROR(publish(false));
  m_store.dropAll(true);
  RebuildSink sink(m_path, m_tags);
  // produce feeds keys into the sink, which keeps a sorter for each tag in tag order.
  ENGINE_RETURN_IF_ERROR(produce(sink));

  std::vector<TagDefinition> definitions;
  for (const TagHeaderInfo& tag : m_tags) definitions.push_back(tag.definition);
  Result<FrontLayout> layout = planFront(definitions, m_path, false);
  if (!layout.ok()) return layout.status();
  Result<std::unique_ptr<ScratchFile>> target = ScratchFile::create(m_path);
  if (!target.ok()) return target.status();
  ScratchFile& out = **target;

  // New pages are written after the end of the planned front: the file header, the directory and
  // the tag headers.
  PageWriter writer(&out.file(), layout->end);
  std::vector<std::uint32_t> roots;
  for (std::size_t i = 0; i < m_tags.size(); ++i) {
    // Each tree is built with the current tree's key length, pad and unique flag, so a pad chosen
    // by setCharacterKey carries over.
    TreeBuilder builder(writer, m_path, m_trees[i]->keyLength(), m_trees[i]->padByte(), m_trees[i]->unique());
    ENGINE_RETURN_IF_ERROR(sink.sorter(i).drain(
        [&](const std::uint8_t* key, std::uint32_t recordNumber) { return builder.add(key, recordNumber); }));
    Result<std::uint32_t> root = builder.finish();
    if (!root.ok()) return root.status();
    roots.push_back(*root);
  }
  ENGINE_RETURN_IF_ERROR(writer.finish());
  // The new file continues the change count of the old one.
  std::uint8_t counter[4];
  // Because the counter keeps increasing, a handle that reads the new file sees a different
  // counter and drops its cache.
  storeLe32(counter, loadLe32(m_head + kHeaderCounter) + 1);
  ENGINE_RETURN_IF_ERROR(writeFront(out.file(), *layout, definitions, roots, counter));
  // The scratch file is synced before the rename, so it is complete on disk before it takes the
  // index's name.
  ENGINE_RETURN_IF_ERROR(out.file().sync());
  ENGINE_RETURN_IF_ERROR(io::renameFile(out.path(), m_path));
  out.release();
  target->reset();

  // From here on the old file is gone: switch to the new one.
  Result<io::File> reopened = io::File::open(m_path, io::OpenMode::ReadWrite);
  if (!reopened.ok()) return reopened.status();
  m_file = reopened.take();
  return loadStructure();
}

}  // namespace engine::cdx
