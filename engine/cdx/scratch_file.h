// scratch_file.h: a temporary file beside an index ("#" + random hex +
// ".tmp" in the index's directory), written by appending through a buffer and
// read back at explicit offsets. Used for sorted runs, spooled tree levels
// and the file a rebuild writes before it is renamed over the index.
// Invariants: the file is removed when the object dies unless release() was
// called; appended bytes are readable once flushAppends() ran (readAt does it).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "io/file.h"

namespace engine::cdx {

// A fresh name for a temporary file in the directory of `besidePath`.
std::string scratchPathBeside(const std::string& besidePath);

class ScratchFile {
 public:
  static Result<std::unique_ptr<ScratchFile>> create(const std::string& besidePath);
  ~ScratchFile();
  ScratchFile(const ScratchFile&) = delete;
  ScratchFile& operator=(const ScratchFile&) = delete;

  Status append(const void* data, std::size_t length);
  Status flushAppends();
  // Bytes appended so far.
  std::uint64_t size() const { return m_size; }
  Status readAt(std::uint64_t offset, void* buffer, std::size_t length);

  io::File& file() { return m_file; }
  const std::string& path() const { return m_path; }
  // Keeps the file when the object dies (it was renamed).
  void release() { m_keep = true; }

 private:
  ScratchFile(io::File file, std::string path) : m_file(std::move(file)), m_path(std::move(path)) {}

  io::File m_file;
  std::string m_path;
  std::vector<std::uint8_t> m_buffer;
  std::uint64_t m_size = 0;
  std::uint64_t m_flushed = 0;
  bool m_keep = false;
};

}  // namespace engine::cdx
