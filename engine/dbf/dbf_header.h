// dbf_header.h: the header of a DBF data file (table header and field
// descriptors), decoded and encoded.
// Invariants after decode(): fields hold consecutive offsets starting at 1
// (byte 0 of a record is the deletion flag), recordLength = 1 + sum of widths,
// headerLength >= 32 + 32 * fields + 1 (= 32 + 32 * fields + 1 + 263 in Visual
// FoxPro tables); after a strict decode every field's width is the one its
// type takes (I 4, Y/T 8, B 8 or a memo pointer of 4/10, D 8, L 1, ...).
// Byte layout: docs/formats/dbf.md ("Header", "Field descriptors").
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/status.h"

namespace engine::dbf {

inline constexpr std::uint8_t kVersionFoxBase = 0x02;
inline constexpr std::uint8_t kVersionDbase3 = 0x03;
inline constexpr std::uint8_t kVersionVisualFoxPro = 0x30;
inline constexpr std::uint8_t kVersionVisualFoxProAuto = 0x31;
inline constexpr std::uint8_t kVersionVisualFoxPro9 = 0x32;
inline constexpr std::uint8_t kVersionDbase3Memo = 0x83;
inline constexpr std::uint8_t kVersionDbase4Memo = 0x8B;
inline constexpr std::uint8_t kVersionFoxPro2Memo = 0xF5;

// The header byte holding DbfHeader::tableFlags, and its bits.
inline constexpr std::size_t kTableFlagsOffset = 28;
inline constexpr std::uint8_t kFlagStructuralIndex = 0x01;
inline constexpr std::uint8_t kFlagMemo = 0x02;

inline constexpr std::uint8_t kCodePageMarkBig5 = 0x78;  // code page 950
inline constexpr std::uint8_t kCodePageMarkGbk = 0x7A;   // code page 936

inline constexpr std::size_t kBacklinkLength = 263;
inline constexpr std::uint8_t kDeletedMark = 0x2A;  // '*'
inline constexpr std::uint8_t kLiveMark = 0x20;
inline constexpr std::uint8_t kEndOfFile = 0x1A;

struct FieldDescriptor {
  std::string name;  // upper case, at most 10 characters
  char type = 'C';
  std::uint32_t offset = 0;  // from the start of the record
  std::uint16_t width = 0;   // bytes in the record (C fields may exceed 255 via the decimals byte)
  std::uint8_t decimals = 0;
  std::uint8_t flags = 0;    // VFP field flags (0x01 system, 0x02 nullable, 0x04 binary)
  bool isMemo() const;       // a memo block pointer (M, G, P, W, and B in its 10-byte form)
};

struct DbfHeader {
  std::uint8_t version = kVersionVisualFoxPro;
  std::uint8_t updateYear = 0, updateMonth = 0, updateDay = 0;
  std::uint32_t recordCount = 0;
  std::uint16_t headerLength = 0;
  std::uint16_t recordLength = 0;
  std::uint8_t tableFlags = 0;
  std::uint8_t codePageMark = 0;
  std::vector<FieldDescriptor> fields;

  bool isVisualFoxPro() const;
  bool hasMemoFile() const;
  // Memo pointers of this table are 4-byte binary (VFP) rather than 10 ASCII digits.
  bool binaryMemoPointers() const;
  // Code page 950 or 936 from the mark, 0 when the mark says neither.
  int codePage() const;

  // Strict: every descriptor must be one a writer could have made (the
  // engine's open). Inspect: only the faults that stop decoding (dbfcheck
  // prints a damaged header before the engine refuses it).
  enum class DecodeMode { Strict, Inspect };
  // Decodes the first `length` bytes of a file. Errors: Corruption with
  // kErrData naming the file, the field (number from 1, and name) and the
  // header offset of the fault. Strict refuses (docs/formats/dbf.md,
  // "Invariants a reader relies on"): an unknown or lower-case type letter; a
  // width or decimals the type cannot have; a name that is not a field name;
  // two fields of one name; in VFP tables a stored displacement that
  // overlaps or leaves a gap, and a header length other than
  // expectedHeaderLength(); fields running past the record length.
  static Result<DbfHeader> decode(const std::uint8_t* bytes, std::size_t length, const std::string& fileName,
                                  DecodeMode mode = DecodeMode::Strict);
  // 32 + 32 n + 1, plus the 263-byte backlink in Visual FoxPro tables.
  static std::uint16_t expectedHeaderLength(std::size_t fieldCount, bool visualFoxPro);
  // The full header bytes (headerLength of them).
  std::vector<std::uint8_t> encode() const;
  // Writes the 32-byte fixed part's mutable bytes (date and count) into `out`.
  void encodeCountAndDate(std::uint8_t out[8]) const;
};

// Code page mark for a code page number (950 -> 0x78, 936 -> 0x7A, 1252 -> 0x03, else 0).
std::uint8_t codePageMark(int codePage);
// Code page of a mark, accepting the dBASE language-driver ids as well; 0 if unknown.
int codePageOfMark(std::uint8_t mark);

}  // namespace engine::dbf
