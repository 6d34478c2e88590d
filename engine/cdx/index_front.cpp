// index_front.cpp: see index_front.h. The directory's size depends on the
// header offsets it stores (wider record numbers need wider entries) and the
// offsets depend on the directory's size, so the plan is repeated until the
// page count stops changing.
#include "cdx/index_front.h"

#include <algorithm>
#include <cctype>

#include "cdx/cdx_layout.h"
#include "cdx/tag_header.h"
#include "cdx/tree_builder.h"

namespace engine::cdx {

namespace {

std::string upper(std::string s) {
  // Casting to unsigned char keeps toupper's argument in range for bytes above 0x7F.
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

// Names are upper-cased in place before the checks, so the repeat test ignores case. The first
// invalid tag stops the loop; tags before it stay upper-cased.
Status validateTagDefinitions(std::vector<TagDefinition>* tags) {
  for (std::size_t i = 0; i < tags->size(); ++i) {
    TagDefinition& tag = (*tags)[i];
    tag.name = upper(tag.name);
    if (tag.name.empty() || tag.name.size() > kDirectoryKeyLength) {
      return Status::invalid(kErrIndex, "tag name \"" + tag.name + "\" must have 1 to 10 characters");
    }
    // The explicit length keeps the NUL in the character set; a plain literal would end at it.
    if (tag.name.find_first_of(std::string(" \0", 2)) != std::string::npos) {
      return Status::invalid(kErrIndex, "tag name \"" + tag.name + "\" contains a blank or NUL");
    }
    // Each name is compared with every earlier one, so the check is quadratic in the tag count.
    for (std::size_t j = 0; j < i; ++j) {
      if ((*tags)[j].name == tag.name) return Status::invalid(kErrIndex, "tag name " + tag.name + " repeated");
    }
    if (tag.keyLength == 0 || tag.keyLength > kMaxKeyLength) {
      return Status::invalid(kErrIndex, "tag " + tag.name + ": key length " + std::to_string(tag.keyLength) +
                                            " outside 1..240");
    }
    if (!expressionsFitPool(tag.keyExpression, tag.filterExpression)) {
      return Status::invalid(kErrIndex, "tag " + tag.name + ": expressions do not fit the 512-byte pool");
    }
  }
  return Status::success();
}

std::uint8_t tagOptions(const TagDefinition& tag) {
  // Compact and compound are always set. The descending flag is not an option bit here; writeFront
  // passes it separately.
  std::uint8_t options = kOptionCompact | kOptionCompound;
  if (!tag.filterExpression.empty()) options |= kOptionFilter;
  if (tag.unique) options |= kOptionUnique;
  return options;
}

Result<FrontLayout> planFront(const std::vector<TagDefinition>& tags, const std::string& besidePath,
                              bool rootAfterEachHeader) {
  // The directory is fed in name order, while the headers are placed in tag order, so ascending
  // header offset follows creation order.
  std::vector<std::size_t> byName(tags.size());
  for (std::size_t i = 0; i < tags.size(); ++i) byName[i] = i;
  std::sort(byName.begin(), byName.end(), [&](std::size_t a, std::size_t b) { return tags[a].name < tags[b].name; });
  // Example with 1024-byte headers, two tags, one directory page and reserved roots: first=1536,
  // stride=1536, offsets 1536 and 3072, end=4608.
  const std::uint32_t stride = kHeaderBytes + (rootAfterEachHeader ? kPageSize : 0);

  // Starts from a guess of one page and rebuilds until the built directory's page count matches
  // the guess used for the offsets, giving up after 16 rounds.
  std::uint32_t directoryPages = 1;
  for (int attempt = 0; attempt < 16; ++attempt) {
    FrontLayout layout;
    const std::uint64_t first = kHeaderBytes + static_cast<std::uint64_t>(directoryPages) * kPageSize;
    // The arithmetic is 64-bit so the bound test cannot wrap; every offset must stay within
    // kNoPage.
    if (first + static_cast<std::uint64_t>(stride) * tags.size() > kNoPage) {
      return Status::invalid(kErrIndex, "too many tags");
    }
    for (std::size_t i = 0; i < tags.size(); ++i) {
      layout.headerOffsets.push_back(static_cast<std::uint32_t>(first + static_cast<std::uint64_t>(stride) * i));
    }
    // With no file, the pages collect in memory placed as from kHeaderBytes, where writeFront
    // later writes them.
    PageWriter memory(nullptr, kHeaderBytes);
    TreeBuilder directory(memory, besidePath, kDirectoryKeyLength, kCharacterPad, true);
    for (std::size_t i : byName) {
      std::uint8_t key[kDirectoryKeyLength];
      // The key is blank padded to the directory key length; validation keeps names within it.
      std::memset(key, ' ', sizeof key);
      std::memcpy(key, tags[i].name.data(), tags[i].name.size());
      ENGINE_RETURN_IF_ERROR(directory.add(key, layout.headerOffsets[i]));
    }
    Result<std::uint32_t> root = directory.finish();
    if (!root.ok()) return root.status();
    std::uint32_t pages = static_cast<std::uint32_t>(memory.memory().size() / kPageSize);
    if (pages == directoryPages) {
      layout.directoryRoot = *root;
      layout.directoryPages = memory.memory();
      // The end is the first byte after the last header and its reserved root page, if any.
      layout.end = static_cast<std::uint32_t>(first + static_cast<std::uint64_t>(stride) * tags.size());
      return layout;
    }
    directoryPages = pages;
  }
  return Status::invalid(kErrIndex, "tag directory layout does not settle");
}

Status writeFront(io::File& file, const FrontLayout& layout, const std::vector<TagDefinition>& tags,
                  const std::vector<std::uint32_t>& roots, const std::uint8_t counter[4]) {
  // One buffer serves the file header and then every tag header.
  std::vector<std::uint8_t> header(kHeaderBytes);
  TagHeaderFields fileFields;
  fileFields.rootOffset = layout.directoryRoot;
  fileFields.keyLength = kDirectoryKeyLength;
  // The file header is encoded as the directory's tag header, pointing at its root.
  fileFields.options = kOptionCompact | kOptionCompound | kOptionDirectory;
  fileFields.signature = kSignature;
  encodeTagHeader(fileFields, header.data());
  // The counter bytes are copied after encoding, so encodeTagHeader cannot overwrite them.
  std::memcpy(header.data() + kHeaderCounter, counter, 4);
  ENGINE_RETURN_IF_ERROR(file.writeAt(0, header.data(), header.size()));
  ENGINE_RETURN_IF_ERROR(file.writeAt(kHeaderBytes, layout.directoryPages.data(), layout.directoryPages.size()));
  for (std::size_t i = 0; i < tags.size(); ++i) {
    TagHeaderFields fields;
    fields.rootOffset = roots[i];
    fields.keyLength = tags[i].keyLength;
    fields.options = tagOptions(tags[i]);
    fields.signature = kSignature;
    fields.descending = tags[i].descending;
    fields.keyExpression = tags[i].keyExpression;
    fields.filterExpression = tags[i].filterExpression;
    encodeTagHeader(fields, header.data());
    // Each header goes to its planned offset and points at roots[i]; roots needs one entry per
    // tag.
    ENGINE_RETURN_IF_ERROR(file.writeAt(layout.headerOffsets[i], header.data(), header.size()));
  }
  return Status::success();
}

}  // namespace engine::cdx
