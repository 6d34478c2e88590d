// cdx_layout.h: byte-level facts of a CDX file shared by the page codec, the
// tree code and the builders: header field offsets, node attributes, byte
// order helpers, the leaf bit-width rule and the corruption report.
// Invariants: every pointer in the file is a byte offset that is a multiple of
// kPageSize; integers are little-endian except the record number and child
// pointer of interior entries (big-endian).
// Byte layout: docs/formats/cdx.md ("File and tag headers", "Nodes", "Leaf entries").
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

#include "cdx/compound_index.h"

namespace engine::cdx {

// Sibling and free-list value meaning "no page".
inline constexpr std::uint32_t kNoPage = 0xFFFFFFFFu;
// File header and every tag header: one header page plus one expression page.
inline constexpr std::uint32_t kHeaderBytes = 1024;
// Deepest tree we descend before calling the file corrupt (a loop otherwise).
inline constexpr int kMaxTreeDepth = 64;

// Node header (all nodes).
inline constexpr std::size_t kNodeAttributes = 0;
inline constexpr std::size_t kNodeKeyCount = 2;
inline constexpr std::size_t kNodeLeftSibling = 4;
inline constexpr std::size_t kNodeRightSibling = 8;
inline constexpr std::size_t kInteriorHeaderBytes = 12;
// Leaf node header after the common part.
inline constexpr std::size_t kLeafFreeBytes = 12;
inline constexpr std::size_t kLeafRecordMask = 14;
inline constexpr std::size_t kLeafDupMask = 18;
inline constexpr std::size_t kLeafTrailMask = 19;
inline constexpr std::size_t kLeafRecordBits = 20;
inline constexpr std::size_t kLeafDupBits = 21;
inline constexpr std::size_t kLeafTrailBits = 22;
inline constexpr std::size_t kLeafEntryBytes = 23;
inline constexpr std::size_t kLeafHeaderBytes = 24;
// Room for packed entries and key bytes in a leaf.
inline constexpr std::size_t kLeafDataBytes = kPageSize - kLeafHeaderBytes;  // 488

// Node attribute bits. Values on disk: never renumber.
inline constexpr std::uint16_t kAttributeRoot = 0x01;
inline constexpr std::uint16_t kAttributeLeaf = 0x02;

// Tag header / file header fields.
inline constexpr std::size_t kHeaderRoot = 0;
inline constexpr std::size_t kHeaderFreeList = 4;
inline constexpr std::size_t kHeaderCounter = 8;
inline constexpr std::size_t kHeaderKeyLength = 12;
inline constexpr std::size_t kHeaderOptions = 14;
inline constexpr std::size_t kHeaderSignature = 15;
// The change mark: 8 bytes of the file header's reserved zeros (which other
// xBase programs neither read nor change), set before the first page of a
// change is written and cleared when its change counter is written, so that
// a change its writer never finished stays visible. docs/formats/cdx.md
// ("Change mark") and docs/formats/locking.md ("Unfinished changes").
inline constexpr std::size_t kHeaderChangeMark = 32;       // 4 bytes: kChangeMarkSignature while set, else zero
inline constexpr std::size_t kHeaderChangeMarkFrom = 36;   // 4 bytes: the change counter the change started from
inline constexpr std::size_t kChangeMarkBytes = 8;
inline constexpr std::uint8_t kChangeMarkSignature[4] = {'C', 'H', 'G', '!'};
// The file header bytes every section reads again: counter up to the mark's end.
inline constexpr std::size_t kHeaderWatchedBytes = kHeaderChangeMark + kChangeMarkBytes;
inline constexpr std::size_t kHeaderCollation = 494;
inline constexpr std::size_t kHeaderDescending = 502;
inline constexpr std::size_t kHeaderFilterPos = 504;
inline constexpr std::size_t kHeaderFilterLength = 506;
inline constexpr std::size_t kHeaderKeyPos = 508;
inline constexpr std::size_t kHeaderKeyExprLength = 510;
inline constexpr std::size_t kHeaderPool = 512;
inline constexpr std::size_t kPoolBytes = 512;

// Index options byte. Values on disk: never renumber.
inline constexpr std::uint8_t kOptionUnique = 0x01;
inline constexpr std::uint8_t kOptionFilter = 0x08;
inline constexpr std::uint8_t kOptionCompact = 0x20;
inline constexpr std::uint8_t kOptionCompound = 0x40;
inline constexpr std::uint8_t kOptionDirectory = 0x80;
inline constexpr std::uint8_t kSignature = 0x01;

// The tag directory: names blank padded to 10 bytes.
inline constexpr std::uint16_t kDirectoryKeyLength = 10;
inline constexpr std::uint8_t kCharacterPad = 0x20;
inline constexpr std::uint8_t kBinaryPad = 0x00;

inline std::uint16_t loadLe16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
inline std::uint32_t loadLe32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
inline std::uint32_t loadBe32(const std::uint8_t* p) {
  return (static_cast<std::uint32_t>(p[0]) << 24) | (static_cast<std::uint32_t>(p[1]) << 16) |
         (static_cast<std::uint32_t>(p[2]) << 8) | static_cast<std::uint32_t>(p[3]);
}
inline void storeLe16(std::uint8_t* p, std::uint16_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
}
inline void storeLe32(std::uint8_t* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}
inline void storeBe32(std::uint8_t* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
}
// Little-endian unsigned of 1..8 bytes (a packed leaf entry).
inline std::uint64_t loadLeN(const std::uint8_t* p, int bytes) {
  std::uint64_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | p[i];
  return v;
}
inline void storeLeN(std::uint8_t* p, std::uint64_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// The low `bits` bits set (0..64): the mask of a packed field of that width.
inline std::uint64_t maskOf(int bits) { return bits >= 64 ? ~0ull : ((1ull << bits) - 1); }

// Number of bits needed to write v (0 for 0).
inline int bitLength(std::uint64_t v) {
  int n = 0;
  while (v != 0) {
    ++n;
    v >>= 1;
  }
  return n;
}

// Widths of the packed entries of one leaf.
struct LeafLayout {
  int entryBytes = 1;
  int recordBits = 0;
  int dupBits = 0;
  int trailBits = 0;
};

// The widths we write (those VFP writes): dup and trail counts get
// bitlength(keyLength) bits each; the entry is the smallest whole number of
// bytes that leaves room for the largest record number of the node.
inline LeafLayout writerLeafLayout(int keyLength, std::uint32_t largestRecordNumber) {
  LeafLayout layout;
  layout.dupBits = layout.trailBits = bitLength(static_cast<std::uint64_t>(keyLength));
  int needed = bitLength(largestRecordNumber);
  int bytes = 1;
  while (8 * bytes - 2 * layout.dupBits < needed) ++bytes;
  layout.entryBytes = bytes;
  layout.recordBits = 8 * bytes - 2 * layout.dupBits;
  return layout;
}

// Entries of keyLength + 8 bytes after the 12-byte node header, as VFP fills them.
inline std::uint32_t interiorCapacity(int keyLength) { return 500u / static_cast<std::uint32_t>(keyLength + 8); }

inline bool isPageAligned(std::uint64_t offset) { return offset % kPageSize == 0; }

// Corruption of an index file, naming the file and the page concerned.
inline Status indexCorruption(const std::string& path, std::uint64_t pageOffset, const std::string& what) {
  return Status::corruption(kErrIndex, "index " + path + ", page at offset " + std::to_string(pageOffset) + ": " + what);
}

}  // namespace engine::cdx
