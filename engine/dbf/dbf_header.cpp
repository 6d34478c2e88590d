// dbf_header.cpp: decoding and encoding of DBF headers (docs/formats/dbf.md).
#include "dbf/dbf_header.h"

#include <algorithm>
#include <cstring>
#include <ctime>

namespace engine::dbf {

namespace {

std::uint16_t le16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
std::uint32_t le32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
void put16(std::uint8_t* p, std::uint16_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
}
void put32(std::uint8_t* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

bool knownVersion(std::uint8_t v) {
  switch (v) {
    case kVersionFoxBase:
    case kVersionDbase3:
    case kVersionVisualFoxPro:
    case kVersionVisualFoxProAuto:
    case kVersionVisualFoxPro9:
    case 0x43:
    case 0x63:
    case kVersionDbase3Memo:
    case kVersionDbase4Memo:
    case 0xCB:
    case kVersionFoxPro2Memo:
    case 0xFB:
    case 0x04:  // dBASE IV/V without memo
      return true;
    default:
      return false;
  }
}

}  // namespace

bool FieldDescriptor::isMemo() const {
  switch (type) {
    case 'M':
    case 'G':
    case 'P':
    case 'W':
      return true;
    case 'B':
      return width != 8;  // 'B' is a binary memo in dBASE files, a double (width 8) in VFP ones
    default:
      return false;
  }
}

bool DbfHeader::isVisualFoxPro() const {
  return version == kVersionVisualFoxPro || version == kVersionVisualFoxProAuto || version == kVersionVisualFoxPro9;
}

bool DbfHeader::hasMemoFile() const {
  if (isVisualFoxPro()) return (tableFlags & kFlagMemo) != 0;
  return version == kVersionDbase3Memo || version == kVersionDbase4Memo || version == kVersionFoxPro2Memo ||
         version == 0xCB || version == 0xFB;
}

bool DbfHeader::binaryMemoPointers() const { return isVisualFoxPro(); }

int DbfHeader::codePage() const { return codePageOfMark(codePageMark); }

std::uint8_t codePageMark(int codePage) {
  switch (codePage) {
    case 950: return kCodePageMarkBig5;
    case 936: return kCodePageMarkGbk;
    case 1252: return 0x03;
    case 437: return 0x01;
    default: return 0;
  }
}

int codePageOfMark(std::uint8_t mark) {
  switch (mark) {
    case 0x78: case 0x4F: return 950;
    case 0x7A: case 0x4D: return 936;
    case 0x03: case 0x57: return 1252;
    case 0x01: return 437;
    case 0x02: return 850;
    default: return 0;
  }
}

namespace {

// A field name as stored, for messages: printable ASCII kept, other bytes as \xNN.
std::string shownName(const std::uint8_t* d, std::size_t length) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  for (std::size_t i = 0; i < length; ++i) {
    const std::uint8_t c = d[i];
    if (c >= 0x20 && c < 0x7F && c != '\\') {
      out.push_back(static_cast<char>(c));
    } else {
      out += "\\x";
      out.push_back(hex[c >> 4]);
      out.push_back(hex[c & 15]);
    }
  }
  return out;
}

bool nameLetter(std::uint8_t c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool nameDigit(std::uint8_t c) { return c >= '0' && c <= '9'; }

// What is wrong with a field name as stored (`d` = the descriptor's 11 name
// bytes), or empty when it is a field name: 1 to 10 characters ended by a NUL
// (bytes after the NUL are not looked at: dBASE III left garbage there),
// trailing blanks allowed (some writers pad with them), a letter or "_"
// first, then letters, digits and "_". Lower-case letters are accepted (VFP
// writes its system field as "_NullFlags", other tools write lower-case
// names); the engine upper-cases names as it reads them.
std::string nameFault(const std::uint8_t* d) {
  std::size_t length = 0;
  while (length < 11 && d[length] != 0) ++length;
  if (length == 11) return "a name of 11 bytes without its terminating NUL";
  while (length > 0 && d[length - 1] == ' ') --length;
  if (length == 0) return "no name";
  if (!nameLetter(d[0])) return "a name that does not start with a letter";
  for (std::size_t i = 1; i < length; ++i)
    if (!nameLetter(d[i]) && !nameDigit(d[i])) return "a character that no field name holds";
  return std::string();
}

// What is wrong with a field's type, width and decimals in a table of this
// version, or empty when a writer could have made it (docs/formats/dbf.md,
// "Field types and storage").
std::string typeFault(const FieldDescriptor& f, bool visualFoxPro) {
  const std::string w = std::to_string(f.width);
  const std::string dec = std::to_string(f.decimals);
  auto noDecimals = [&](const char* what) -> std::string {
    return f.decimals == 0 ? std::string() : std::string(what) + " with " + dec + " decimals (none allowed)";
  };
  switch (f.type) {
    case 'C':
      // Non-VFP widths above 255 use the decimals byte (already folded in).
      if (f.width < 1) return "type C with width 0";
      if (visualFoxPro && f.width > 254) return "type C with width " + w + " (1 to 254)";
      return noDecimals("type C");
    case 'N':
    case 'F':
      if (f.width < 1 || f.width > 20) return std::string("type ") + f.type + " with width " + w + " (1 to 20)";
      if (f.decimals != 0 && f.decimals >= f.width)
        return std::string("type ") + f.type + "(" + w + ") with " + dec + " decimals (fewer than the width)";
      return std::string();
    case 'D':
      if (f.width != 8) return "type D with width " + w + " (always 8)";
      return noDecimals("type D");
    case 'L':
      if (f.width != 1) return "type L with width " + w + " (always 1)";
      return noDecimals("type L");
    case 'M':
    case 'G':
    case 'P':
      // Memo block numbers: 4 bytes binary (VFP, Harbour) or 10 ASCII digits.
      if (f.width != 4 && f.width != 10) return std::string("type ") + f.type + " with width " + w + " (4 or 10)";
      return noDecimals("a memo field");
    case 'W':
      if (!visualFoxPro) return "type W outside a Visual FoxPro table";
      if (f.width != 4) return "type W with width " + w + " (always 4)";
      return noDecimals("type W");
    case 'I':
      if (f.width != 4) return "type I with width " + w + " (always 4)";
      return noDecimals("type I");
    case 'Y':
      if (f.width != 8) return "type Y with width " + w + " (always 8)";
      if (f.decimals > 4) return "type Y with " + dec + " decimals (at most 4)";
      return std::string();
    case 'T':
      if (f.width != 8) return "type T with width " + w + " (always 8)";
      return noDecimals("type T");
    case 'B':
      // VFP: a double (8), or a binary memo (4) as this engine creates it.
      // dBASE: a binary memo, block number of 10 digits or 4 bytes.
      if (visualFoxPro) {
        if (f.width == 8) return f.decimals <= 18 ? std::string() : "type B with " + dec + " decimals (at most 18)";
        if (f.width == 4) return noDecimals("type B (binary memo)");
        return "type B with width " + w + " (8, or 4 for a binary memo)";
      }
      if (f.width != 10 && f.width != 4) return "type B with width " + w + " (a binary memo: 10 or 4)";
      return noDecimals("type B (binary memo)");
    case 'V':
    case 'Q':
      if (!visualFoxPro) return std::string("type ") + f.type + " outside a Visual FoxPro table";
      if (f.width < 1 || f.width > 254) return std::string("type ") + f.type + " with width " + w + " (1 to 254)";
      return noDecimals("a varchar field");
    case '0':
      if (!visualFoxPro) return "type 0 (null flags) outside a Visual FoxPro table";
      if (f.width < 1) return "type 0 (null flags) with width 0";
      return noDecimals("type 0 (null flags)");
    default: {
      const auto c = static_cast<std::uint8_t>(f.type);
      if (c >= 0x20 && c < 0x7F) return std::string("unknown type letter '") + f.type + "'";
      return "unknown type byte " + std::to_string(c);
    }
  }
}

}  // namespace

std::uint16_t DbfHeader::expectedHeaderLength(std::size_t fieldCount, bool visualFoxPro) {
  return static_cast<std::uint16_t>(32 + 32 * fieldCount + 1 + (visualFoxPro ? kBacklinkLength : 0));
}

Result<DbfHeader> DbfHeader::decode(const std::uint8_t* bytes, std::size_t length, const std::string& fileName,
                                    DecodeMode mode) {
  auto corrupt = [&](std::size_t offset, const std::string& what) {
    return Status::corruption(kErrData, fileName + ": " + what + " (header offset " + std::to_string(offset) + ")");
  };
  const bool strict = mode == DecodeMode::Strict;
  if (length < 32) return corrupt(0, "file too short for a table header");
  DbfHeader h;
  h.version = bytes[0];
  if (!knownVersion(h.version)) return corrupt(0, "not a table: unknown version byte " + std::to_string(h.version));
  h.updateYear = bytes[1];
  h.updateMonth = bytes[2];
  h.updateDay = bytes[3];
  h.recordCount = le32(bytes + 4);
  h.headerLength = le16(bytes + 8);
  h.recordLength = le16(bytes + 10);
  h.tableFlags = bytes[kTableFlagsOffset];
  h.codePageMark = bytes[29];
  if (h.headerLength < 33) return corrupt(8, "header length " + std::to_string(h.headerLength) + " too small");
  if (h.recordLength < 2) return corrupt(10, "record length " + std::to_string(h.recordLength) + " too small");
  if (h.headerLength > length) return corrupt(8, "header length " + std::to_string(h.headerLength) + " beyond the file");

  std::uint32_t offset = 1;
  std::size_t pos = 32;
  for (;;) {
    if (pos >= h.headerLength) return corrupt(pos, "field list has no terminator");
    if (bytes[pos] == 0x0D) break;
    if (pos + 32 > h.headerLength) return corrupt(pos, "field descriptor overruns the header");
    const std::uint8_t* d = bytes + pos;
    const std::size_t number = h.fields.size() + 1;
    FieldDescriptor f;
    std::size_t nameLen = 0;
    while (nameLen < 11 && d[nameLen] != 0) ++nameLen;
    f.name.assign(reinterpret_cast<const char*>(d), nameLen);
    while (!f.name.empty() && f.name.back() == ' ') f.name.pop_back();
    for (auto& c : f.name) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
    f.type = static_cast<char>(d[11]);
    f.width = d[16];
    f.decimals = d[17];
    f.flags = h.isVisualFoxPro() ? d[18] : 0;
    // FoxPro and Clipper store character widths above 255 in the decimals byte.
    if (f.type == 'C' && f.decimals != 0 && !h.isVisualFoxPro()) {
      f.width = static_cast<std::uint16_t>(d[16] | (d[17] << 8));
      f.decimals = 0;
    }
    // "field 3 (QTY)": the number counts from 1 in descriptor order.
    const std::string which = "field " + std::to_string(number) + " (" + shownName(d, std::min<std::size_t>(nameLen, 11)) + ")";
    if (strict) {
      std::string fault = nameFault(d);
      if (!fault.empty()) return corrupt(pos, which + " has " + fault);
      fault = typeFault(f, h.isVisualFoxPro());
      if (!fault.empty()) return corrupt(pos + 11, which + " has " + fault);
      for (std::size_t i = 0; i < h.fields.size(); ++i)
        if (h.fields[i].name == f.name)
          return corrupt(pos, which + " has the name of field " + std::to_string(i + 1));
      // VFP writes each field's displacement; dBASE III left garbage there.
      const std::uint32_t stored = le32(d + 12);
      if (h.isVisualFoxPro() && stored != 0 && stored != offset)
        return corrupt(pos + 12, which + " starts at byte " + std::to_string(stored) +
                                     " of the record, but the fields before it end at byte " + std::to_string(offset) +
                                     (stored < offset ? " (they overlap)" : " (a gap)"));
      if (offset + f.width > h.recordLength)
        return corrupt(pos + 16, which + " runs to byte " + std::to_string(offset + f.width) +
                                     ", past the record length " + std::to_string(h.recordLength));
    } else {
      if (f.name.empty()) return corrupt(pos, which + " has no name");
      if (f.width == 0) return corrupt(pos + 16, which + " has width 0");
    }
    f.offset = offset;
    offset += f.width;
    h.fields.push_back(std::move(f));
    pos += 32;
  }
  if (h.fields.empty()) return corrupt(32, "table has no fields");
  if (offset != h.recordLength)
    return corrupt(10, "record length " + std::to_string(h.recordLength) + " disagrees with the fields' total " +
                           std::to_string(offset));
  // A VFP header is exactly descriptors, terminator and backlink: any other
  // length would put every record at a shifted offset.
  if (strict && h.isVisualFoxPro() && h.headerLength != expectedHeaderLength(h.fields.size(), true))
    return corrupt(8, "header length " + std::to_string(h.headerLength) + " does not fit its " +
                          std::to_string(h.fields.size()) + " fields (a Visual FoxPro table's is " +
                          std::to_string(expectedHeaderLength(h.fields.size(), true)) + ")");
  return h;
}

std::vector<std::uint8_t> DbfHeader::encode() const {
  std::vector<std::uint8_t> out(headerLength, 0);
  out[0] = version;
  out[1] = updateYear;
  out[2] = updateMonth;
  out[3] = updateDay;
  put32(&out[4], recordCount);
  put16(&out[8], headerLength);
  put16(&out[10], recordLength);
  out[kTableFlagsOffset] = tableFlags;
  out[29] = codePageMark;
  std::size_t pos = 32;
  for (const auto& f : fields) {
    std::uint8_t* d = &out[pos];
    std::memcpy(d, f.name.data(), std::min<std::size_t>(f.name.size(), 10));
    d[11] = static_cast<std::uint8_t>(f.type);
    put32(d + 12, f.offset);
    if (f.width > 255) {
      d[16] = static_cast<std::uint8_t>(f.width & 0xFF);
      d[17] = static_cast<std::uint8_t>(f.width >> 8);
    } else {
      d[16] = static_cast<std::uint8_t>(f.width);
      d[17] = f.decimals;
    }
    d[18] = f.flags;
    pos += 32;
  }
  out[pos] = 0x0D;
  return out;
}

void DbfHeader::encodeCountAndDate(std::uint8_t out[8]) const {
  out[0] = version;
  out[1] = updateYear;
  out[2] = updateMonth;
  out[3] = updateDay;
  put32(out + 4, recordCount);
}

}  // namespace engine::dbf
