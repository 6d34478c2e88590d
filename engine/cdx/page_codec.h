// page_codec.h: conversion between the 512 bytes of a CDX node and CdxPage.
// Decoding accepts every valid layout (each leaf states its own entry widths:
// any record/duplicate/trailing bit counts in 1..8-byte entries, as VFP
// and other writers lay them out) and rejects, with Corruption naming the file
// and page, whatever would make it read outside the page. Encoding writes the
// layout VFP writes: the bit-width rule of writerLeafLayout, the exact free
// byte count, zeros in unused space, first entry of a node with no duplicate
// bytes.
// Byte layout: docs/formats/cdx.md ("Nodes", "Interior nodes", "Leaf entries").
#pragma once

#include <cstdint>
#include <string>

#include "cdx/cdx_page.h"

namespace engine::cdx {

// Decodes the node `raw` read at `offset` of index `path` into *page (whose
// previous content is replaced). keyLength and padByte come from the tag.
Status decodePage(const std::uint8_t* raw, std::uint32_t offset, std::uint16_t keyLength, std::uint8_t padByte,
                  const std::string& path, CdxPage* page);

// Encodes `page` (leaf or interior) into 512 bytes at `out`. The root and
// leaf attributes follow page.root and page.leaf. False (and `out` left
// partly written, never beyond its 512 bytes) when the entries do not fit,
// which the tree code prevents for pages it changes; a page of a damaged or
// foreign file that only had a pointer changed may still get here.
[[nodiscard]] bool encodePage(const CdxPage& page, std::uint8_t* out);

// Encodes a leaf with the given entry widths instead of the writer's rule
// (other writers' layouts, for tests of the decoder). The widths must hold
// every record number, duplicate and trailing count of the page. False
// when the entries do not fit.
[[nodiscard]] bool encodeLeafWithLayout(const CdxPage& page, const LeafLayout& layout, std::uint8_t* out);

}  // namespace engine::cdx
