// tmp_mak.cpp: see dbtool/state/tmp_mak.h.
#include "dbtool/state/tmp_mak.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "dbtool/legacy_report.h"
#include "dbtool/legacy_settings.h"
#include "dbtool/temporary_names.h"
#include "objects/info_lists.h"
#include "objects/legacy_codes.h"

namespace {

constexpr const char* kTempSource = "..\\P0tmpmk";
constexpr unsigned kNoTempLine = 136;
constexpr const char* kTempPrefix = "##";

std::string workingDirectory() {
  char cwd[4096];
  return ::getcwd(cwd, sizeof cwd) != nullptr ? std::string(cwd) : std::string(".");
}

// tmpfile_dir as a whole path; the working directory while it is unset.
std::string temporaryDirectory() {
  // strnlen is used because the buffer may be full with no terminator; trailing blanks are
  // dropped, and a relative setting is joined to the working directory.
  std::string dir(tmpfile_dir, strnlen(tmpfile_dir, sizeof tmpfile_dir));
  while (!dir.empty() && dir.back() == ' ') dir.pop_back();
  if (dir.empty()) return workingDirectory();
  if (dir.front() != '/') dir = workingDirectory() + "/" + dir;
  return dir;
}

}  // namespace

// Nothing is removed unless a tmpfile call was made. Files are closed; a table is closed and
// forgotten only while still open, and then its .dbf, .fpt and .cdx files are removed. Each bare
// path is removed, then every index made by addTag.
TmpMak::~TmpMak() {
  if (!m_madeFiles) return;
  for (const MadeFile& f : m_files) {
    if (f.file != nullptr) {
      std::fclose(f.file);
    } else if (f.table != nullptr && m_code != nullptr) {
      const auto& open = m_code->engine().openTables();
      if (std::find(open.begin(), open.end(), f.table) != open.end()) {
        engine::Engine& handle = m_code->engine();
        (void)f.table->close();
        handle.forget(f.table);
      }
      for (const char* ext : {".dbf", ".fpt", ".cdx"}) std::remove((f.path + ext).c_str());
    }
    std::remove(f.path.c_str());
  }
  for (const std::string& path : m_indexPaths) std::remove(path.c_str());
}

// Reserving the name already creates the empty file, which is reopened read-write; if fopen fails,
// the reserved file is removed. The stream and its descriptor are kept in m_lastFile and
// m_lastDescriptor.
std::FILE* TmpMak::tmpfile() {
  m_madeFiles = true;
  const std::string dir = temporaryDirectory();
  auto name = dbtool::reserveTemporaryName(dir, kTempPrefix);
  if (!name) return nullptr;
  const std::string path = dir + "/" + *name;
  std::FILE* f = std::fopen(path.c_str(), "w+b");
  if (f == nullptr) {
    std::remove(path.c_str());
    return nullptr;
  }
  m_files.push_back({f, nullptr, path});
  m_lastFile = f;
  m_lastDescriptor = ::fileno(f);
  return f;
}

// The table goes in the working directory rather than tmpfile_dir. m_madeFiles is set before any
// check, and the reserved empty file is removed if creation fails.
DATA4St* TmpMak::tmpfile(const FIELD4INFO* fields) {
  m_madeFiles = true;
  if (m_code == nullptr || fields == nullptr) return nullptr;
  const std::string dir = workingDirectory();
  auto name = dbtool::reserveTemporaryName(dir, kTempPrefix);
  if (!name) return nullptr;
  const std::string path = dir + "/" + *name;
  DATA4St* table = m_code->engine().create(path, dbtool::fieldSpecs(fields));
  if (table == nullptr) {
    std::remove(path.c_str());
    return nullptr;
  }
  m_files.push_back({nullptr, table, path});
  m_table = table;
  return table;
}

// Needs a prior tmpfile call and indexes only the last table made, and only while it is open; each
// index path is kept so that the destructor removes it.
INDEX4St* TmpMak::addTag(const TAG4INFO* tags) {
  if (!m_madeFiles) {
    dbtool::internalFault("has_tmp !=1", kTempSource, kNoTempLine);
    return nullptr;
  }
  if (m_table == nullptr || m_code == nullptr) return nullptr;
  const auto& open = m_code->engine().openTables();
  if (std::find(open.begin(), open.end(), m_table) == open.end()) return nullptr;
  auto index = m_table->createIndex(dbtool::tagSpecs(tags));
  if (!index.ok()) {
    (void)dbtool::legacy::fromStatus(m_code->engine(), index.status());
    return nullptr;
  }
  m_indexPaths.push_back((*index)->path());
  m_lastIndex = *index;
  return m_lastIndex;
}
