// cdx_index.h: CdxIndex, the CompoundIndex over one CDX file: its tags, the
// shared page store and the section protocol for shared use.
//
// Section states in shared mode (exclusive mode keeps the counts only):
//
//   Idle --beginRead--> Reading --beginWrite--> Writing (lock upgraded)
//   Idle --beginWrite-> Writing
//   Reading --endRead (last)--> Idle      Writing --endWrite (last)--> Reading or Idle
//
//   Reading holds a shared lock on io::kIndexLockOffset, Writing an exclusive one.
//   Entering from Idle (or upgrading) re-reads the file header up to the end
//   of the change mark and drops every cached page when the change counter or
//   the mark differs from what was seen last. Entering Writing is refused
//   (the lock given back) while the mark is set: a writer stopped in the
//   middle of a change. Leaving Writing writes dirty pages, changed root
//   pointers and, with the counter + 1, a cleared mark (only when something
//   was written), then downgrades or unlocks. Inner sections of the same or a
//   weaker kind only count.
//
// Change mark (docs/formats/locking.md, "Unfinished changes"):
//
//   clean --first page write (PageStore callback: markChange)--> marked
//   marked --publish: pages, roots, counter + 1 with the mark cleared--> clean
//   marked --a write fails--> half-changed (writes refused until a rebuild;
//                             in shared use the cached pages are dropped)
//   any --header read shows another writer's mark--> half-changed
//   half-changed --rebuild, or a header read without the mark--> clean
//
// Invariants: in shared mode no page is dirty outside a write section; every
// tag's tree uses the same page store; tags are in ascending header offset;
// no page is written while the file's change mark is not set by this
// handle; insert and remove are refused while m_halfChanged.
// Lock protocol: docs/formats/locking.md. Byte layout: docs/formats/cdx.md.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "cdx/cdx_layout.h"
#include "cdx/compound_index.h"
#include "cdx/page_store.h"
#include "cdx/tag_tree.h"
#include "io/file.h"

namespace engine::cdx {

class CdxIndex final : public CompoundIndex {
 public:
  static Result<std::unique_ptr<CdxIndex>> openFile(const std::string& path, const OpenOptions& options);
  ~CdxIndex() override;

  const std::string& path() const override { return m_path; }
  const std::vector<TagHeaderInfo>& tags() const override { return m_tags; }
  int findTag(std::string_view name) const override;
  Status setCharacterKey(int tagIndex, bool characterKey) override;
  std::unique_ptr<TagCursor> cursor(int tagIndex) override;

  Status beginRead() override;
  void endRead() override;
  Status beginWrite() override;
  Status endWrite() override;
  std::uint64_t epoch() const override { return m_store.epoch(); }

  Status insert(int tagIndex, const std::uint8_t* key, std::uint32_t recordNumber) override;
  Status remove(int tagIndex, const std::uint8_t* key, std::uint32_t recordNumber) override;
  Status flush(bool sync) override;
  bool hasUnfinishedChange() const override { return m_halfChanged; }
  Status checkWritable() const override;
  Status rebuild(const std::function<Status(KeySink&)>& produce) override;
  Status check(int tagIndex, const std::function<void(const std::uint8_t* key, std::uint32_t recordNumber)>& visit,
               TagCheckReport* report) override;

  // For cursors.
  TagTree& tree(int tagIndex) { return *m_trees[tagIndex]; }
  bool descending(int tagIndex) const { return m_tags[tagIndex].definition.descending; }
  Status trimCache() { return m_store.trim(); }

 private:
  CdxIndex(std::string path, const OpenOptions& options);

  Status loadStructure();
  Status refreshIfChanged();
  // Takes the watched header bytes just read (under the index lock).
  void takeHeader(const std::uint8_t* head);
  // Sets the change mark in the file unless this handle has set it already.
  Status markChange();
  Status publish(bool sync);
  Status writeChanges(bool sync);
  Status halfChangedError() const;
  // Debug builds: asserts the invariants above that hold between calls.
  void checkInvariants() const;
  Status requireWriteAccess() const;
  Status validTag(int tagIndex) const;
  Status lockSection(io::LockKind kind);

  std::string m_path;
  OpenOptions m_options;
  io::File m_file;
  PageStore m_store;
  std::vector<TagHeaderInfo> m_tags;
  std::vector<std::unique_ptr<TagTree>> m_trees;
  // File header bytes [0, kHeaderWatchedBytes) as last read or written: the
  // change counter at kHeaderCounter, the change mark at kHeaderChangeMark.
  std::uint8_t m_head[kHeaderWatchedBytes] = {};
  bool m_changeMarked = false;  // the mark in the file is this handle's, set for a change being written
  bool m_halfChanged = false;   // the file may hold a change its writer did not finish
  bool m_reloadDue = false;     // cached pages and roots no longer match the file (a failed write)
  int m_readDepth = 0;
  int m_writeDepth = 0;
};

}  // namespace engine::cdx
