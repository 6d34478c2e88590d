// cdx_format_test.cpp: the bytes of a CDX file: the ITEMS.CDX worked example
// written and read byte for byte, leaf layouts of other writers, the page
// codec over many entry widths, and tag definitions through create/open.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "cdx/cdx_layout.h"
#include "cdx/compound_index.h"
#include "cdx/page_codec.h"
#include "engine/status.h"
#include "io/file.h"
#include "support/temp_dir.h"

namespace engine::cdx {
namespace {

// Reads the whole file into memory, sized from the file's current length.
std::vector<std::uint8_t> readFile(const std::string& path) {
  Result<io::File> file = io::File::open(path, io::OpenMode::ReadOnly);
  EXPECT_TRUE(file.ok()) << file.status().message();
  std::uint64_t size = *file->size();
  std::vector<std::uint8_t> bytes(size);
  EXPECT_TRUE(file->readExact(0, bytes.data(), bytes.size()).ok());
  return bytes;
}

// CreateTruncate drops any earlier contents, so the file holds exactly the given bytes.
void writeFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  Result<io::File> file = io::File::open(path, io::OpenMode::CreateTruncate);
  ASSERT_TRUE(file.ok());
  ASSERT_TRUE(file->writeAt(0, bytes.data(), bytes.size()).ok());
}

// Writes space-separated hex bytes at `offset`.
void putHex(std::vector<std::uint8_t>& image, std::size_t offset, const char* hex) {
  // Spaces are skipped and every other two characters form one byte, so the string must hold only
  // whole hex pairs and single spaces.
  for (const char* p = hex; *p != '\0';) {
    if (*p == ' ') {
      ++p;
      continue;
    }
    // Parses the two characters at p as base 16.
    image[offset++] = static_cast<std::uint8_t>(std::stoi(std::string(p, 2), nullptr, 16));
    p += 2;
  }
}

// Copies the text without a terminating NUL; the zero-filled image supplies any zeros after it.
void putText(std::vector<std::uint8_t>& image, std::size_t offset, const std::string& text) {
  std::memcpy(image.data() + offset, text.data(), text.size());
}

// ITEMS.CDX as the format document's worked example gives it, byte for byte.
std::vector<std::uint8_t> itemsCdxImage() {
  // 4608 zero bytes are nine 512-byte blocks; the regions checked below cover all of them.
  std::vector<std::uint8_t> image(4608, 0);
  putHex(image, 0x000, "00 04 00 00 00 00 00 00 00 00 00 00 0A 00 E0 01");
  putHex(image, 0x1F6, "00 00 01 00 01 00 00 00 01 00");
  putHex(image, 0x400, "03 00 02 00 FF FF FF FF FF FF FF FF DA 01 FF FF");
  putHex(image, 0x410, "00 00 0F 0F 10 04 04 03 00 06 60 00 0C 60");
  putHex(image, 0x5F8, "4E 41 4D 45 43 4F 44 45");
  putHex(image, 0x600, "00 0A 00 00 00 00 00 00 00 00 00 00 05 00 60 01");
  putHex(image, 0x7F6, "00 00 05 00 01 00 00 00 05 00");
  putText(image, 0x800, "CODE");
  putHex(image, 0xA00, "03 00 03 00 FF FF FF FF FF FF FF FF DC 01 03 00");
  putHex(image, 0xA10, "00 00 07 07 02 03 03 01 22 2F 21");
  putHex(image, 0xBF7, "42 32 30 30 35 41 31 30 30");
  putHex(image, 0xC00, "00 10 00 00 00 00 00 00 00 00 00 00 0B 00 60 01");
  putHex(image, 0xDF6, "00 00 05 00 01 00 00 00 05 00");
  putText(image, 0xE00, "NAME");
  putHex(image, 0x1000, "03 00 03 00 FF FF FF FF FF FF FF FF D7 01 FF 00");
  putHex(image, 0x1010, "00 00 0F 0F 08 04 04 02 02 70 03 64 01 50");
  putHex(image, 0x11F5, "57 69 64 67 65 74 73 42 6F 6C 74");
  return image;
}

// One index entry as walked: the full padded key and its record number.
struct Entry {
  std::string key;
  std::uint32_t recordNumber;
  bool operator==(const Entry& o) const { return key == o.key && recordNumber == o.recordNumber; }
};

// Walks the tag from first to last, copying keyLength bytes of each key; the caller must hold a
// read session.
std::vector<Entry> walkTag(CompoundIndex& index, int tag) {
  std::vector<Entry> entries;
  auto cursor = index.cursor(tag);
  bool on = false;
  EXPECT_TRUE(cursor->first(&on).ok());
  const std::size_t kl = index.tags()[tag].definition.keyLength;
  while (on) {
    entries.push_back(Entry{std::string(reinterpret_cast<const char*>(cursor->key()), kl), cursor->recordNumber()});
    EXPECT_TRUE(cursor->next(&on).ok());
  }
  return entries;
}

// Entries in key order, which is also the order walkTag gives.
const std::vector<Entry> kItemsCode = {{"A100 ", 2}, {"A105 ", 3}, {"B200 ", 1}};
const std::vector<Entry> kItemsName = {{"Bolt       ", 2}, {"Bolts      ", 3}, {"Widget     ", 1}};

TEST(CdxWorkedExample, WriterReproducesItemsCdxByteForByte) {
  testsupport::TempDir dir;
  const std::string path = dir.file("ITEMS.CDX");
  std::vector<TagDefinition> tags(2);
  // Given in lower case; the reader test expects it back as "CODE".
  tags[0].name = "code";
  tags[0].keyExpression = "CODE";
  tags[0].keyLength = 5;
  tags[1].name = "NAME";
  tags[1].keyExpression = "NAME";
  tags[1].keyLength = 11;
  OpenOptions options;
  options.exclusive = true;
  {
    auto created = CompoundIndex::create(path, tags, options, false);
    ASSERT_TRUE(created.ok()) << created.status().message();
    CompoundIndex& index = **created;
    // Records in table order: 1 B200 Widget, 2 A100 Bolt, 3 A105 Bolts.
    const char* codes[] = {"B200 ", "A100 ", "A105 "};
    const char* names[] = {"Widget     ", "Bolt       ", "Bolts      "};
    // Inserts records in table order, alternating between the two tags for each record.
    for (std::uint32_t r = 1; r <= 3; ++r) {
      ASSERT_TRUE(index.insert(0, reinterpret_cast<const std::uint8_t*>(codes[r - 1]), r).ok());
      ASSERT_TRUE(index.insert(1, reinterpret_cast<const std::uint8_t*>(names[r - 1]), r).ok());
    }
    ASSERT_TRUE(index.flush(true).ok());
  }
  std::vector<std::uint8_t> written = readFile(path);
  std::vector<std::uint8_t> expected = itemsCdxImage();
  // Sizes must match before the byte loop indexes both vectors with the same offsets.
  ASSERT_EQ(written.size(), expected.size());
  // The change counter moved from 0 (as created) to 1 with the flush.
  EXPECT_EQ(loadLe32(written.data() + kHeaderCounter), 1u);
  // Clears the counter so the byte comparison does not depend on it; it was checked just above.
  std::memset(written.data() + kHeaderCounter, 0, 4);
  // The six regions cover the image's 4608 bytes without gaps: 1024 + 512 + 1024 + 512 + 1024 +
  // 512.
  const struct {
    const char* what;
    std::size_t offset;
    std::size_t length;
  } kRegions[] = {{"file header", 0, 1024},   {"directory leaf", 0x400, 512}, {"CODE header", 0x600, 1024},
                  {"CODE leaf", 0xA00, 512},  {"NAME header", 0xC00, 1024},   {"NAME leaf", 0x1000, 512}};
  for (const auto& region : kRegions) {
    SCOPED_TRACE(region.what);
    for (std::size_t i = region.offset; i < region.offset + region.length; ++i) {
      // ASSERT stops at the first differing byte, and the message gives its offset in hex.
      ASSERT_EQ(written[i], expected[i]) << "at offset 0x" << std::hex << i;
    }
  }
}

TEST(CdxWorkedExample, ReaderDecodesItemsCdx) {
  testsupport::TempDir dir;
  const std::string path = dir.file("ITEMS.CDX");
  writeFile(path, itemsCdxImage());
  OpenOptions options;
  // Opened read-only, so only read sessions are used on this file.
  options.readOnly = true;
  auto opened = CompoundIndex::open(path, options);
  ASSERT_TRUE(opened.ok()) << opened.status().message();
  CompoundIndex& index = **opened;
  ASSERT_EQ(index.tags().size(), 2u);
  EXPECT_EQ(index.tags()[0].definition.name, "CODE");
  // The CODE tag header sits right after the 1024-byte file header and the 512-byte directory
  // leaf.
  EXPECT_EQ(index.tags()[0].headerOffset, 0x600u);
  EXPECT_EQ(index.tags()[1].definition.name, "NAME");
  ASSERT_TRUE(index.beginRead().ok());
  EXPECT_EQ(walkTag(index, 0), kItemsCode);
  EXPECT_EQ(walkTag(index, 1), kItemsName);
  for (int tag = 0; tag < 2; ++tag) {
    TagCheckReport report;
    ASSERT_TRUE(index.check(tag, nullptr, &report).ok());
    EXPECT_TRUE(report.problems.empty()) << report.problems.front();
    // Each tag of the example holds three keys, one per record.
    EXPECT_EQ(report.keys, 3u);
  }
  index.endRead();
}

// Leaves as other writers lay them out: 3-byte entries, the bulk
// build's root attribute 7, and a free list head of 0xFFFFFFFF.
TEST(CdxWorkedExample, ReaderAcceptsOtherWritersLayouts) {
  std::vector<std::uint8_t> image = itemsCdxImage();
  putHex(image, 0x004, "FF FF FF FF");
  // Builds the CODE leaf in memory from the expected entries, in key order, to re-encode it in
  // another layout.
  CdxPage code;
  code.keyLength = 5;
  code.root = true;
  for (const Entry& e : kItemsCode) {
    code.insertLeafEntry(code.count, reinterpret_cast<const std::uint8_t*>(e.key.data()), e.recordNumber);
  }
  ASSERT_TRUE(encodeLeafWithLayout(code, LeafLayout{3, 18, 3, 3}, image.data() + 0xA00));
  // 0x3FFFF is 2^18 - 1, so the encoded leaf has an 18-bit record number mask.
  EXPECT_EQ(loadLe32(image.data() + 0xA00 + kLeafRecordMask), 0x3FFFFu);
  putHex(image, 0xA00, "07 00");
  putHex(image, 0x1000, "07 00");

  testsupport::TempDir dir;
  const std::string path = dir.file("ITEMS.CDX");
  writeFile(path, image);
  auto opened = CompoundIndex::open(path, OpenOptions{});
  ASSERT_TRUE(opened.ok()) << opened.status().message();
  CompoundIndex& index = **opened;
  ASSERT_TRUE(index.beginRead().ok());
  EXPECT_EQ(walkTag(index, 0), kItemsCode);
  EXPECT_EQ(walkTag(index, 1), kItemsName);
  index.endRead();
  // A change rewrites the leaf in our own layout, and the rest still reads.
  ASSERT_TRUE(index.beginWrite().ok());
  ASSERT_TRUE(index.insert(0, reinterpret_cast<const std::uint8_t*>("A101 "), 4).ok());
  ASSERT_TRUE(index.endWrite().ok());
  std::vector<std::uint8_t> after = readFile(path);
  EXPECT_EQ(after[0xA00], 0x03);
  // writerLeafLayout(5, 4) is the layout chosen for key length 5 and a largest record number of 4,
  // which the rewritten leaf now holds.
  EXPECT_EQ(after[0xA00 + kLeafEntryBytes], writerLeafLayout(5, 4).entryBytes);
  ASSERT_TRUE(index.beginRead().ok());
  std::vector<Entry> expected = {{"A100 ", 2}, {"A101 ", 4}, {"A105 ", 3}, {"B200 ", 1}};
  EXPECT_EQ(walkTag(index, 0), expected);
  index.endRead();
}

TEST(CdxPageCodec, LeafRoundTripsThroughEveryEntryWidth) {
  std::mt19937 rng(7);
  for (int round = 0; round < 300; ++round) {
    // Key lengths run from 1 to 60 bytes, and the pad alternates between the character pad and the
    // binary pad.
    const std::uint16_t keyLength = static_cast<std::uint16_t>(1 + rng() % 60);
    const std::uint8_t pad = round % 2 ? kCharacterPad : kBinaryPad;
    CdxPage page;
    page.keyLength = keyLength;
    page.padByte = pad;
    // A limit of 2^0 to 2^23 varies how many bits record numbers need; with a limit of 1 every
    // record number is 0.
    const std::uint32_t recordLimit = 1u << (rng() % 24);
    std::vector<std::uint8_t> key(keyLength, pad);
    // Keys with shared prefixes, pads inside and at the end, ascending.
    for (int n = 0; n < 40; ++n) {
      std::vector<std::uint8_t> next = key;
      // Raises one byte by 1 to 3 and randomizes what follows, with about a third pad bytes. A
      // byte near 255 wraps and makes the key smaller, which the next check rejects.
      std::size_t at = rng() % keyLength;
      next[at] = static_cast<std::uint8_t>(next[at] + 1 + rng() % 3);
      for (std::size_t i = at + 1; i < keyLength; ++i) next[i] = rng() % 3 == 0 ? pad : static_cast<std::uint8_t>(rng());
      // std::vector compares lexicographically, so only strictly larger keys are kept and the page
      // stays sorted.
      if (next <= key) continue;
      key = next;
      page.insertLeafEntry(page.count, key.data(), static_cast<std::uint32_t>(rng() % recordLimit));
      // The key that overflows the page is taken back out, leaving a page that fits.
      if (!page.fits()) {
        page.removeLeafEntry(page.count - 1);
        break;
      }
    }
    // The writer's layout and a wider one, as another writer might choose.
    const LeafLayout vfp = writerLeafLayout(keyLength, page.largestRecordNumber);
    // The wide layout uses 8-bit counts and two more bytes per entry, capped at 8; record bits get
    // what the 16 count bits leave. A 3-byte writer layout gives 5 bytes and 24 record bits.
    LeafLayout wide = vfp;
    wide.dupBits = wide.trailBits = 8;
    wide.entryBytes = std::min(8, vfp.entryBytes + 2);
    wide.recordBits = 8 * wide.entryBytes - 16;
    for (const LeafLayout& layout : {vfp, wide}) {
      // Skips a layout whose record bits cannot hold the largest record number.
      if (layout.recordBits < bitLength(page.largestRecordNumber)) continue;
      // Skips a layout whose header, entries and stored key bytes would not fit in one page.
      if (kLeafHeaderBytes + page.count * layout.entryBytes + page.storedKeyBytes > kPageSize) continue;
      std::uint8_t raw[kPageSize];
      ASSERT_TRUE(encodeLeafWithLayout(page, layout, raw));
      CdxPage decoded;
      ASSERT_TRUE(decodePage(raw, 4096, keyLength, pad, "t.cdx", &decoded).ok());
      ASSERT_EQ(decoded.count, page.count);
      EXPECT_EQ(decoded.keys, page.keys);
      EXPECT_EQ(decoded.recordNumbers, page.recordNumbers);
      // The wide layout can equal the writer's when both are already at 8 bytes with 8-bit counts;
      // only then does the free-byte check apply to it.
      if (layout.entryBytes == vfp.entryBytes && layout.dupBits == vfp.dupBits) {
        // The free count of the writer's layout is exactly what encodedLeafBytes predicts.
        EXPECT_EQ(loadLe16(raw + kLeafFreeBytes), kPageSize - page.encodedLeafBytes());
      }
    }
  }
}

TEST(CdxPageCodec, DuplicateCountMayReachIntoThePreviousKeysPadding) {
  // "Bolt" then "Bolt M8": five shared bytes, the fifth a pad byte of "Bolt".
  CdxPage page;
  page.keyLength = 11;
  page.insertLeafEntry(0, reinterpret_cast<const std::uint8_t*>("Bolt       "), 1);
  page.insertLeafEntry(1, reinterpret_cast<const std::uint8_t*>("Bolt M8    "), 2);
  std::uint8_t raw[kPageSize];
  ASSERT_TRUE(encodePage(page, raw));
  // The second entry's two bytes carry the duplicate count in bits 8 to 11 and the trailing count
  // in bits 12 to 15.
  std::uint64_t second = loadLeN(raw + kLeafHeaderBytes + 2, 2);
  EXPECT_EQ((second >> 8) & 0xF, 5u);   // duplicate count
  // "Bolt M8    " ends in 11 - 7 = 4 pad bytes.
  EXPECT_EQ((second >> 12) & 0xF, 4u);  // trailing count
  CdxPage decoded;
  ASSERT_TRUE(decodePage(raw, 4096, 11, kCharacterPad, "t.cdx", &decoded).ok());
  EXPECT_EQ(decoded.keys, page.keys);
}

TEST(CdxTagDefinitions, CreateAndOpenRoundTrip) {
  testsupport::TempDir dir;
  const std::string path = dir.file("T.CDX");
  std::vector<TagDefinition> tags(4);
  // Tag names are given in mixed case and read back in upper case.
  tags[0] = {"Zeta", "UPPER(name)", "", 30, false, false, true};
  tags[1] = {"ALPHA", "V_NO+SAL_NO", ".NOT.DELETED()", 13, false, true, true};
  tags[2] = {"uniq", "CODE", "", 5, true, false, true};
  tags[3] = {"AMOUNT", "amount", "amount > 0", 8, true, true, false};
  OpenOptions options;
  options.exclusive = true;
  ASSERT_TRUE(CompoundIndex::create(path, tags, options, false).ok());
  // Creating over an existing file fails with kErrOpen.
  auto again = CompoundIndex::create(path, tags, options, false);
  ASSERT_FALSE(again.ok());
  EXPECT_EQ(again.status().engineError(), kErrOpen);

  auto opened = CompoundIndex::open(path, options);
  ASSERT_TRUE(opened.ok()) << opened.status().message();
  CompoundIndex& index = **opened;
  const std::uint8_t kOptions[] = {0x60, 0x68, 0x61, 0x69};
  const char* kNames[] = {"ZETA", "ALPHA", "UNIQ", "AMOUNT"};
  ASSERT_EQ(index.tags().size(), 4u);
  for (std::size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(kNames[i]);
    const TagHeaderInfo& info = index.tags()[i];
    EXPECT_EQ(info.definition.name, kNames[i]);
    EXPECT_EQ(info.definition.keyExpression, tags[i].keyExpression);
    EXPECT_EQ(info.definition.filterExpression, tags[i].filterExpression);
    EXPECT_EQ(info.definition.keyLength, tags[i].keyLength);
    EXPECT_EQ(info.definition.unique, tags[i].unique);
    EXPECT_EQ(info.definition.descending, tags[i].descending);
    EXPECT_EQ(info.options, kOptions[i]);
    EXPECT_EQ(info.signature, 1);
    // Each tag's root page follows its 1024-byte header directly.
    EXPECT_EQ(info.rootOffset, info.headerOffset + 1024);
    if (i > 0) {
      EXPECT_GT(info.headerOffset, index.tags()[i - 1].headerOffset);
    }
    // Looking up a tag by its name as first given, "Zeta" or "uniq", finds the tag stored in upper
    // case.
    EXPECT_EQ(index.findTag(tags[i].name), static_cast<int>(i));
  }
  // An unknown name gives -1.
  EXPECT_EQ(index.findTag("missing"), -1);
  std::vector<std::uint8_t> bytes = readFile(path);
  const std::uint32_t alpha = index.tags()[1].headerOffset;
  // Pool: key text, NUL, filter text, NUL; offsets and lengths count the NULs.
  EXPECT_EQ(loadLe16(bytes.data() + alpha + kHeaderFilterPos), 12);
  EXPECT_EQ(loadLe16(bytes.data() + alpha + kHeaderFilterLength), 15);
  EXPECT_EQ(loadLe16(bytes.data() + alpha + kHeaderKeyPos), 0);
  EXPECT_EQ(loadLe16(bytes.data() + alpha + kHeaderKeyExprLength), 12);
  EXPECT_EQ(loadLe16(bytes.data() + alpha + kHeaderDescending), 1);
  // Bytes 16 to 27 of the tag header stay zero.
  for (std::size_t i = 16; i < 28; ++i) EXPECT_EQ(bytes[alpha + i], 0);
  for (std::size_t i = kHeaderCollation; i < kHeaderCollation + 8; ++i) EXPECT_EQ(bytes[alpha + i], 0);
  // The pool starts 512 bytes into the header and holds 12 + 15 = 27 bytes, both NULs included.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data()) + alpha + 512, 27),
            std::string("V_NO+SAL_NO\0.NOT.DELETED()", 27));
}

// Each case pairs one bad definition with a valid second one, so the failure comes from the first.
// Every rejection gives kErrIndex.
TEST(CdxTagDefinitions, CreateRejectsBadDefinitions) {
  testsupport::TempDir dir;
  const struct {
    const char* what;
    TagDefinition tag;
    TagDefinition second;
  } kCases[] = {
      {"empty name", {"", "A", "", 4}, {"B", "B", "", 4}},
      {"name too long", {"ELEVENCHARS", "A", "", 4}, {"B", "B", "", 4}},
      {"repeated name", {"same", "A", "", 4}, {"SAME", "B", "", 4}},
      {"key length 0", {"A", "A", "", 0}, {"B", "B", "", 4}},
      {"key length 241", {"A", "A", "", 241}, {"B", "B", "", 4}},
      {"pool overrun", {"A", std::string(300, 'k'), std::string(211, 'f'), 4}, {"B", "B", "", 4}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    auto created = CompoundIndex::create(dir.file("BAD.CDX"), {c.tag, c.second}, OpenOptions{}, true);
    ASSERT_FALSE(created.ok());
    EXPECT_EQ(created.status().engineError(), kErrIndex);
  }
}

}  // namespace
}  // namespace engine::cdx
