// compound_index.h: a CDX compound index file: its tags, their B+trees of
// 512-byte pages, and the shared-access protocol around them.
// The index knows keys only as fixed-length byte strings (one length per
// tag); building keys from records and evaluating filters is the table's job.
// Invariants:
//  - every tag's tree is stored in ascending (memcmp) key order, equal keys by
//    ascending record number, whatever the tag's descending flag says; a
//    descending tag is walked backwards by its cursors;
//  - an interior entry holds the last (greatest) key and record number of its
//    child; every level is a doubly linked list;
//  - new pages are taken at the end of the file; emptied pages are left
//    unlisted (orphans) until the next rebuild; the free list is never used;
//  - malformed pages (pointers outside the file, loops, counts that overrun
//    the page) give Corruption with kErrIndex naming the file and page offset,
//    never a crash or an endless loop;
//  - a change is written between setting and clearing the change mark in the
//    file header; an index whose mark another writer left set (it stopped in
//    the middle of a change) is read but never changed, until a rebuild.
// Byte layout: docs/formats/cdx.md. Lock protocol: docs/formats/locking.md.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/seek_outcome.h"
#include "engine/status.h"
#include "io/file.h"

namespace engine::cdx {

inline constexpr std::uint32_t kPageSize = 512;
inline constexpr int kMaxKeyLength = 240;

struct TagDefinition {
  std::string name;              // up to 10 characters, stored upper case
  std::string keyExpression;     // text as given by the creator
  std::string filterExpression;  // empty = no filter
  std::uint16_t keyLength = 0;   // 1..240
  bool unique = false;
  bool descending = false;
  bool characterKey = true;      // pad byte 0x20 when true, 0x00 otherwise
};

// What open() learned about a tag, for inspection.
struct TagHeaderInfo {
  TagDefinition definition;
  std::uint32_t headerOffset = 0;
  std::uint32_t rootOffset = 0;
  std::uint8_t options = 0;
  std::uint8_t signature = 0;
};

struct OpenOptions {
  bool exclusive = false;  // exclusive: no locks, write-back page cache
  bool readOnly = false;
  std::size_t cacheBytes = 8u << 20;  // bound of the page cache
};

class CompoundIndex;

// A position in one tag, in the tag's own order (a descending tag runs from
// its greatest key to its smallest). The cursor remembers the key and record
// number it stands on, so that after another process changed the file it can
// find its place again (or the entry that now follows it).
// Every call must be made inside a read or write section of its index.
class TagCursor {
 public:
  virtual ~TagCursor() = default;
  // First / last entry in tag order; false result in *positioned when empty.
  virtual Status first(bool* positioned) = 0;
  virtual Status last(bool* positioned) = 0;
  // Moves one entry on / back; *moved is false at the end / beginning, and
  // the cursor then stays on the entry it had.
  virtual Status next(bool* moved) = 0;
  virtual Status prev(bool* moved) = 0;
  // Seeks the first entry in tag order whose first `length` key bytes equal
  // `key` (length <= key length; a shorter key is a prefix search).
  // Found: on that entry. After: on the first entry that follows the key in
  // tag order. EndOfFile: no entry follows; the cursor is not positioned.
  virtual Status seek(const std::uint8_t* key, std::size_t length, SeekOutcome* outcome) = 0;
  // Positions on the entry (key, recordNumber) if present (*exact = true),
  // else on the entry that would follow it in tag order (*exact = false);
  // EndOfFile in *outcome when none follows.
  virtual Status seekEntry(const std::uint8_t* key, std::uint32_t recordNumber, bool* exact,
                           SeekOutcome* outcome) = 0;
  // Estimated place of the entry (key, recordNumber) in tag order, as a
  // fraction of the tag: 0 for its first entry, 1 for its last, strictly
  // ascending along the tag (TagTree::fractionOf: weighed from two paths down
  // the tree, not counted). An absent entry gets about the place it would take.
  // 0 when the tag holds fewer than two entries. The cursor does not move.
  virtual Status fractionOf(const std::uint8_t* key, std::uint32_t recordNumber, double* fraction) = 0;
  // Positions on the entry whose fraction is nearest to `fraction` (clamped
  // to [0, 1]): the first entry for 0, the last for 1. *positioned is false
  // (and the cursor not positioned) when the tag is empty.
  virtual Status seekFraction(double fraction, bool* positioned) = 0;
  virtual bool positioned() const = 0;
  virtual std::uint32_t recordNumber() const = 0;
  virtual const std::uint8_t* key() const = 0;  // keyLength bytes
  virtual int tagIndex() const = 0;
};

// Receives the keys of every tag during a rebuild.
class KeySink {
 public:
  virtual ~KeySink() = default;
  // Adds one entry of tag `tagIndex`; keys may come in any order.
  virtual Status add(int tagIndex, const std::uint8_t* key, std::uint32_t recordNumber) = 0;
};

// Walk of one tag by check(): every leaf entry in stored order.
struct TagCheckReport {
  std::uint64_t keys = 0;
  std::uint64_t leafPages = 0;
  std::uint64_t interiorPages = 0;
  int levels = 0;
  std::vector<std::string> problems;  // empty when the tree is well formed
};

class CompoundIndex {
 public:
  virtual ~CompoundIndex() = default;

  // Creates a new index file holding `tags` (in this order), each with an
  // empty tree, and opens it. Fails with kErrIndex when a tag name repeats,
  // a name is empty or longer than 10, a key length is outside 1..240, or an
  // expression text does not fit the 512-byte expression pool. With
  // `overwrite` false an existing file makes it fail with kErrOpen.
  static Result<std::unique_ptr<CompoundIndex>> create(const std::string& path, const std::vector<TagDefinition>& tags,
                                                       const OpenOptions& options, bool overwrite);
  static Result<std::unique_ptr<CompoundIndex>> open(const std::string& path, const OpenOptions& options);

  virtual const std::string& path() const = 0;
  // Tags in index order (ascending tag-header offset = creation order).
  virtual const std::vector<TagHeaderInfo>& tags() const = 0;
  // Case-insensitive; -1 when absent.
  virtual int findTag(std::string_view name) const = 0;
  // The file does not say whether a tag's keys are character keys (pad byte
  // 0x20) or binary ones (pad 0x00); open() assumes character keys. The table
  // calls this for every non-character tag, before reading it. Cached pages
  // are dropped when the pad byte changes.
  virtual Status setCharacterKey(int tagIndex, bool characterKey) = 0;
  virtual std::unique_ptr<TagCursor> cursor(int tagIndex) = 0;

  // Sections. In shared mode beginRead takes a shared lock on the index lock
  // byte and beginWrite an exclusive one; both then compare the file header's
  // change counter and change mark with those seen last and drop every cached
  // page when they differ. endWrite writes every changed page (the change
  // mark before the first of them), then the counter + 1 with the mark
  // cleared, then releases the lock. Sections nest (an inner section of the
  // same or weaker kind is free). In exclusive mode sections only mark the
  // time of use.
  // A change mark found set means that a writer stopped in the middle of a
  // change: beginRead goes on (what is read may be that half-made change),
  // beginWrite gives the lock back and fails with Corruption (kErrIndex), a
  // message naming the file and asking for file maintenance.
  virtual Status beginRead() = 0;
  virtual void endRead() = 0;
  virtual Status beginWrite() = 0;
  virtual Status endWrite() = 0;
  // A number that changes whenever cached pages were dropped; cursors use it.
  virtual std::uint64_t epoch() const = 0;

  // Inside a write section. A unique tag keeps one entry per key: inserting a
  // key that is present stores nothing. remove() of an absent entry gives
  // NotFound (and changes nothing).
  virtual Status insert(int tagIndex, const std::uint8_t* key, std::uint32_t recordNumber) = 0;
  virtual Status remove(int tagIndex, const std::uint8_t* key, std::uint32_t recordNumber) = 0;

  // Writes changed pages (and the counter) to the file; sync makes them durable.
  virtual Status flush(bool sync) = 0;

  // True when the file may hold a change its writer did not finish: its
  // change mark was set when the header was last read (at open and at the
  // start of every shared section), or a write of this handle failed after
  // the first page went out. Cleared by a rebuild.
  virtual bool hasUnfinishedChange() const = 0;
  // Success when insert and remove would be taken; otherwise the error they
  // give: a read-only index, or one with an unfinished change (as seen at
  // the last look at the header: a writer that stopped since is noticed by
  // the next beginWrite). Reads no file.
  virtual Status checkWritable() const = 0;

  // Replaces every tag's tree with one built from the keys `produce` gives
  // (exclusive use only). The new file is written beside the old one and
  // renamed over it when complete, so a failure leaves the old index intact.
  // The new file has no change mark: this is the repair of an unfinished change.
  // Sorting uses bounded memory (runs spilled to temporary files beside the
  // index when the keys do not fit).
  virtual Status rebuild(const std::function<Status(KeySink&)>& produce) = 0;

  // Walks tag `tagIndex` checking page structure (bounds, free-byte counts,
  // key order across the whole tag, interior entries equal to their child's
  // last entry, sibling links, no page visited twice) and calls `visit` for
  // every entry in stored (ascending) order. An unfinished change
  // (hasUnfinishedChange) is the report's first problem.
  virtual Status check(int tagIndex, const std::function<void(const std::uint8_t* key, std::uint32_t recordNumber)>& visit,
                       TagCheckReport* report) = 0;
};

}  // namespace engine::cdx
