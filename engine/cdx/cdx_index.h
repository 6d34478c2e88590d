// cdx_index.h: CdxIndex, the CompoundIndex over one CDX file: its tags, the
// shared page store and the section protocol for shared use.
//
// Section states in shared mode (exclusive mode keeps the counts only):
//
//   Idle --beginRead--> Reading --beginWrite--> Writing (lock upgraded)
//   Idle --beginWrite-> Writing
//   Reading --endRead (last)--> Idle      Writing --endWrite (last)--> Reading or Idle
//
//   Reading holds a shared lock on kIndexLockOffset, Writing an exclusive one.
//   Entering from Idle (or upgrading) re-reads the 16-byte file header and
//   drops every cached page when the change counter differs from the one
//   seen last. Leaving Writing writes dirty pages, changed root pointers and
//   the counter + 1 (only when something was written), then downgrades or
//   unlocks. Inner sections of the same or a weaker kind only count.
//
// Invariants: in shared mode no page is dirty outside a write section; every
// tag's tree uses the same page store; tags are in ascending header offset.
// Lock protocol: docs/formats/locking.md. Byte layout: docs/formats/cdx.md.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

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
  Status publish(bool sync);
  Status requireWriteAccess() const;
  Status validTag(int tagIndex) const;
  Status lockSection(io::LockKind kind);

  std::string m_path;
  OpenOptions m_options;
  io::File m_file;
  PageStore m_store;
  std::vector<TagHeaderInfo> m_tags;
  std::vector<std::unique_ptr<TagTree>> m_trees;
  std::uint8_t m_counter[4] = {0, 0, 0, 0};
  int m_readDepth = 0;
  int m_writeDepth = 0;
};

}  // namespace engine::cdx
