// tree_walker.cpp: see tree_walker.h. Depth-first from the root; the pages of
// each level are recorded in visiting order so the sibling links can be
// compared with the order the parents give.
#include "cdx/tree_walker.h"

#include <unordered_set>
#include <vector>

#include "cdx/cdx_layout.h"
#include "cdx/page_codec.h"

namespace engine::cdx {

namespace {

// Enough messages to diagnose a file without holding a list per entry.
constexpr std::size_t kMaxProblems = 50;

// An entry as a report shows it: the key in quotes without its trailing pad
// bytes (other bytes than printable ASCII as \xNN), then its record number.
std::string describeEntry(const std::uint8_t* key, std::uint16_t keyLength, std::uint8_t pad, std::uint32_t record) {
  // Trailing pad bytes are dropped, so an all-pad key shows as "".
  std::size_t length = keyLength;
  while (length > 0 && key[length - 1] == pad) --length;
  std::string text = "\"";
  static const char kHex[] = "0123456789ABCDEF";
  for (std::size_t i = 0; i < length; ++i) {
    const std::uint8_t c = key[i];
    // Quote and backslash are escaped like unprintable bytes, so the quoted text cannot end early.
    // A key of 'A' then byte 0x01 reads "A\x01".
    if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\') {
      text += static_cast<char>(c);
    } else {
      text += "\\x";
      text += kHex[c >> 4];
      text += kHex[c & 0x0F];
    }
  }
  return text + "\" record " + std::to_string(record);
}

// A page's stored sibling links beside its offset, kept per level in visiting order for
// checkSiblings().
struct LevelNode {
  std::uint32_t offset;
  std::uint32_t left;
  std::uint32_t right;
};

class Walker {
 public:
  Walker(const TreeWalkInput& input, const std::function<void(const std::uint8_t*, std::uint32_t)>& visit,
         TagCheckReport* report)
      : m_in(input), m_visit(visit), m_report(report), m_previousKey(input.keyLength) {}

  // The root's last entry is not needed here. Siblings are checked only after the walk has listed
  // every level's pages.
  Status run() {
    std::vector<std::uint8_t> lastKey(m_in.keyLength);
    std::uint32_t lastRecord = 0;
    bool empty = false;
    ENGINE_RETURN_IF_ERROR(node(m_in.rootOffset, 0, true, lastKey.data(), &lastRecord, &empty));
    checkSiblings();
    // m_leafDepth stays -1 when no leaf was reached, which gives 0 levels.
    m_report->levels = m_leafDepth + 1;
    if (m_suppressed > 0) {
      m_report->problems.push_back(std::to_string(m_suppressed) + " further problems not listed");
    }
    return Status::success();
  }

 private:
  void problem(std::uint32_t offset, const std::string& what) {
    // After 50 messages only a count is kept, reported once at the end of run().
    if (m_report->problems.size() >= kMaxProblems) {
      ++m_suppressed;
      return;
    }
    m_report->problems.push_back("page at offset " + std::to_string(offset) + ": " + what);
  }

  // Walks the subtree at `offset`; its last entry goes to lastKey/lastRecord.
  Status node(std::uint32_t offset, int depth, bool isRoot, std::uint8_t* lastKey, std::uint32_t* lastRecord,
              bool* empty) {
    // Bounds the recursion, as each level nests one node() call.
    if (depth >= kMaxTreeDepth) return indexCorruption(m_in.path, offset, "tree deeper than 64 levels");
    // Checked before any read. An unaligned offset, one inside the header area or one whose page
    // ends past fileEnd is refused; the sum is taken in 64 bits so an offset near 4 GB cannot
    // wrap.
    if (!isPageAligned(offset) || offset < kHeaderBytes || static_cast<std::uint64_t>(offset) + kPageSize > m_in.fileEnd) {
      return indexCorruption(m_in.path, offset, "page pointer outside the file or not a multiple of 512");
    }
    // A page met twice means a loop or a child shared by two parents. Either would make entries
    // repeat.
    if (!m_visited.insert(offset).second) return indexCorruption(m_in.path, offset, "page reached twice");
    std::uint8_t raw[kPageSize];
    std::size_t got = 0;
    ENGINE_RETURN_IF_ERROR(m_in.file->readAt(offset, raw, kPageSize, &got));
    if (got != kPageSize) return indexCorruption(m_in.path, offset, "page lies beyond the end of the file");
    CdxPage page;
    ENGINE_RETURN_IF_ERROR(decodePage(raw, offset, m_in.keyLength, m_in.padByte, m_in.path, &page));

    if (page.root != isRoot) problem(offset, isRoot ? "root without the root attribute" : "root attribute on a non-root page");
    if (static_cast<std::size_t>(depth) >= m_levels.size()) m_levels.resize(depth + 1);
    // Depth-first, with children left to right, meets the pages of each level in key order, the
    // order its sibling list should have.
    m_levels[depth].push_back(LevelNode{offset, page.leftSibling, page.rightSibling});
    *empty = page.count == 0;
    if (page.count == 0 && !isRoot) problem(offset, "empty page");

    if (page.leaf) {
      ++m_report->leafPages;
      // The first leaf met sets the depth every other leaf must share.
      if (m_leafDepth < 0) {
        m_leafDepth = depth;
      } else if (m_leafDepth != depth) {
        problem(offset, "leaf at depth " + std::to_string(depth) + ", others at " + std::to_string(m_leafDepth));
      }
      checkFreeBytes(raw, page);
      for (std::uint32_t i = 0; i < page.count; ++i) entry(offset, page.keyAt(i), page.recordNumbers[i]);
    } else {
      ++m_report->interiorPages;
      std::vector<std::uint8_t> childKey(m_in.keyLength);
      for (std::uint32_t i = 0; i < page.count; ++i) {
        std::uint32_t childRecord = 0;
        bool childEmpty = false;
        ENGINE_RETURN_IF_ERROR(node(page.children[i], depth + 1, false, childKey.data(), &childRecord, &childEmpty));
        if (!childEmpty && compareEntries(childKey.data(), childRecord, page.keyAt(i), page.recordNumbers[i],
                                          m_in.keyLength) != 0) {
          problem(offset, "entry " + std::to_string(i) + " (" +
                              describeEntry(page.keyAt(i), m_in.keyLength, m_in.padByte, page.recordNumbers[i]) +
                              ") differs from the last entry of its child at offset " +
                              std::to_string(page.children[i]) + " (" +
                              describeEntry(childKey.data(), m_in.keyLength, m_in.padByte, childRecord) + ")");
        }
      }
    }
    // An empty page leaves lastKey as it was; callers rely on *empty instead.
    if (page.count > 0) {
      std::memcpy(lastKey, page.lastKey(), m_in.keyLength);
      *lastRecord = page.lastRecordNumber();
    }
    return Status::success();
  }

  void entry(std::uint32_t offset, const std::uint8_t* key, std::uint32_t recordNumber) {
    if (m_havePrevious) {
      // Across all leaves in visiting order, entries must ascend strictly: c == 0 is a repeated
      // entry, c > 0 a reversal.
      int c = compareEntries(m_previousKey.data(), m_previousRecord, key, recordNumber, m_in.keyLength);
      if (c >= 0) {
        problem(offset, "entry of record " + std::to_string(recordNumber) + " out of order");
      } else if (m_in.unique && std::memcmp(m_previousKey.data(), key, m_in.keyLength) == 0) {
        problem(offset, "key of record " + std::to_string(recordNumber) + " repeated in a unique tag");
      }
    }
    // Taken even after a fault, so a single misplaced entry gives one message rather than one for
    // each later entry.
    std::memcpy(m_previousKey.data(), key, m_in.keyLength);
    m_previousRecord = recordNumber;
    m_havePrevious = true;
    ++m_report->keys;
    if (m_visit) m_visit(key, recordNumber);
  }

  // The free-byte count must equal the room left between the entries and the
  // lowest key byte, as the page's own entries say.
  void checkFreeBytes(const std::uint8_t* raw, const CdxPage& page) {
    // Header bytes read from the raw page: entry width in bytes and the bit widths of the
    // duplicate and trailing counts.
    const int entryBytes = raw[kLeafEntryBytes];
    const int dupBits = raw[kLeafDupBits];
    const int trailBits = raw[kLeafTrailBits];
    const int bits = 8 * entryBytes;
    std::size_t keyBytes = 0;
    for (std::uint32_t i = 0; i < page.count; ++i) {
      std::uint64_t v = loadLeN(raw + kLeafHeaderBytes + i * entryBytes, entryBytes);
      // The trailing count sits in the top trailBits of the entry and the duplicate count just
      // below it. Each is masked with the page's own mask.
      std::uint32_t trail = trailBits == 0 ? 0 : static_cast<std::uint32_t>((v >> (bits - trailBits)) & raw[kLeafTrailMask]);
      std::uint32_t dup = dupBits == 0 ? 0 : static_cast<std::uint32_t>((v >> (bits - trailBits - dupBits)) & raw[kLeafDupMask]);
      // Stored key bytes of one entry: a key length of 10 with 3 bytes shared and 2 trailing gives
      // 5.
      keyBytes += m_in.keyLength - dup - trail;
    }
    // Free bytes are the data area less the entry array and the stored key bytes.
    std::size_t expected = kLeafDataBytes - static_cast<std::size_t>(page.count) * entryBytes - keyBytes;
    if (loadLe16(raw + kLeafFreeBytes) != expected) {
      problem(page.offset, "free-byte count " + std::to_string(loadLe16(raw + kLeafFreeBytes)) + ", expected " +
                               std::to_string(expected));
    }
  }

  void checkSiblings() {
    for (std::size_t level = 0; level < m_levels.size(); ++level) {
      const std::vector<LevelNode>& nodes = m_levels[level];
      for (std::size_t i = 0; i < nodes.size(); ++i) {
        // For pages A, B, C met in that order, B must link left to A and right to C. The first and
        // last pages must hold kNoPage at their outer ends.
        std::uint32_t expectedLeft = i == 0 ? kNoPage : nodes[i - 1].offset;
        std::uint32_t expectedRight = i + 1 == nodes.size() ? kNoPage : nodes[i + 1].offset;
        if (nodes[i].left != expectedLeft) problem(nodes[i].offset, "left sibling link is wrong");
        if (nodes[i].right != expectedRight) problem(nodes[i].offset, "right sibling link is wrong");
      }
    }
  }

  const TreeWalkInput& m_in;
  const std::function<void(const std::uint8_t*, std::uint32_t)>& m_visit;
  TagCheckReport* m_report;
  std::unordered_set<std::uint32_t> m_visited;
  std::vector<std::vector<LevelNode>> m_levels;
  std::vector<std::uint8_t> m_previousKey;
  std::uint32_t m_previousRecord = 0;
  bool m_havePrevious = false;
  int m_leafDepth = -1;
  std::size_t m_suppressed = 0;
};

}  // namespace

Status walkTree(const TreeWalkInput& input,
                const std::function<void(const std::uint8_t* key, std::uint32_t recordNumber)>& visit,
                TagCheckReport* report) {
  *report = TagCheckReport{};
  // Rejected before Walker sizes its key buffers from the key length.
  if (input.keyLength == 0 || input.keyLength > kMaxKeyLength) {
    return indexCorruption(input.path, input.rootOffset, "key length " + std::to_string(input.keyLength) +
                                                             " outside 1..240");
  }
  Walker walker(input, visit, report);
  return walker.run();
}

}  // namespace engine::cdx
