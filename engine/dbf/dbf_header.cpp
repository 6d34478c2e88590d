// dbf_header.cpp: decoding and encoding of DBF headers (docs/formats/dbf.md).
#include "dbf/dbf_header.h"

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

Result<DbfHeader> DbfHeader::decode(const std::uint8_t* bytes, std::size_t length, const std::string& fileName) {
  auto corrupt = [&](std::size_t offset, const std::string& what) {
    return Status::corruption(kErrData, fileName + ": " + what + " (header offset " + std::to_string(offset) + ")");
  };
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
  h.tableFlags = bytes[28];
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
    if (f.name.empty()) return corrupt(pos, "field without a name");
    if (f.width == 0) return corrupt(pos + 16, "field " + f.name + " has width 0");
    f.offset = offset;
    offset += f.width;
    h.fields.push_back(std::move(f));
    pos += 32;
  }
  if (h.fields.empty()) return corrupt(32, "table has no fields");
  if (offset != h.recordLength)
    return corrupt(10, "record length " + std::to_string(h.recordLength) + " disagrees with the fields' total " +
                           std::to_string(offset));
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
  out[28] = tableFlags;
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
