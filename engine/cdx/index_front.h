// index_front.h: the front of an index file as we write it: the file header
// at 0, the tag directory from 0x400 (a tree of tag names, blank padded to 10
// bytes and sorted, whose record numbers are the tag header offsets), then
// one 1024-byte header per tag in tag order, so that ascending header offset
// gives the tags in creation order.
// A new file (create) follows each tag header with that tag's empty root
// leaf, as VFP lays out a new file; a rebuilt file puts every header first
// and the trees after them.
// Byte layout: docs/formats/cdx.md ("Overall structure", "File and tag headers").
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "cdx/compound_index.h"
#include "io/file.h"

namespace engine::cdx {

struct FrontLayout {
  std::uint32_t directoryRoot = 0;
  std::vector<std::uint8_t> directoryPages;  // pages from kHeaderBytes on
  std::vector<std::uint32_t> headerOffsets;   // per tag, in tag order
  std::uint32_t end = 0;                      // first byte after the front
};

// Checks the definitions (names 1..10 characters and distinct ignoring case,
// key length 1..240, expressions that fit the pool) and stores names upper case.
Status validateTagDefinitions(std::vector<TagDefinition>* tags);

// Decides where directory and headers go; rootAfterEachHeader reserves one
// page after each header for the tag's root (the layout of a new file).
Result<FrontLayout> planFront(const std::vector<TagDefinition>& tags, const std::string& besidePath,
                              bool rootAfterEachHeader);

// Options byte of a tag header.
std::uint8_t tagOptions(const TagDefinition& tag);

// Writes the file header (with the given change counter bytes), the directory
// and the tag headers pointing at `roots`.
Status writeFront(io::File& file, const FrontLayout& layout, const std::vector<TagDefinition>& tags,
                  const std::vector<std::uint32_t>& roots, const std::uint8_t counter[4]);

}  // namespace engine::cdx
