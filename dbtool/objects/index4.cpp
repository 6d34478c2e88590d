// index4.cpp: see dbtool/objects/index4.h.
#include "dbtool/objects/index4.h"

#include <strings.h>

#include <string>

#include "objects/info_lists.h"
#include "objects/legacy_codes.h"

namespace {

// Strips the directory (after the last '/') and the last extension: "/data/cust.dbf" gives "cust",
// and "a.b.c" gives "a.b".
std::string stemOf(const std::string& path) {
  auto slash = path.find_last_of('/');
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  auto dot = name.find_last_of('.');
  return dot == std::string::npos ? name : name.substr(0, dot);
}

}  // namespace

int Index4::open(Data4& data, const char* name) {
  m_index = nullptr;
  if (!data.isValid()) return engine::kErrParameter;
  DATA4St* t = data.table();
  // Without a name, the index named after the table's stem is opened.
  auto opened = t->openIndex(name != nullptr ? std::string(name) : stemOf(t->path()));
  if (!opened.ok()) return dbtool::legacy::fromStatus(t->engine(), opened.status());
  m_index = *opened;
  return 0;
}

int Index4::create(Data4& data, const char* name, const TAG4INFO* tags) {
  m_index = nullptr;
  if (!data.isValid()) return engine::kErrParameter;
  DATA4St* t = data.table();
  // A given name must have the same stem as the table, ignoring case. Table "/x/Cust.dbf" accepts
  // "CUST.cdx" but not "orders.cdx", which gives kErrIndex.
  if (name != nullptr && ::strcasecmp(stemOf(name).c_str(), stemOf(t->path()).c_str()) != 0) return engine::kErrIndex;
  auto created = t->createIndex(dbtool::tagSpecs(tags));
  if (!created.ok()) return dbtool::legacy::fromStatus(t->engine(), created.status());
  m_index = *created;
  return 0;
}

int Index4::close() {
  // Only the pointer is dropped; nothing is closed in the engine.
  m_index = nullptr;
  return 0;
}

int Index4::reindex() {
  if (m_index == nullptr) return engine::kErrParameter;
  DATA4St& t = m_index->table();
  // The rebuild is requested from the owning table, not from this index object.
  return dbtool::legacy::fromStatus(t.engine(), t.reindex());
}

// Returns "" when no index is open; otherwise the pointer refers to the index's own path string.
const char* Index4::fileName() const { return m_index == nullptr ? "" : m_index->path().c_str(); }

Tag4 Index4::tag(const char* name) const {
  if (m_index == nullptr || name == nullptr) return Tag4();
  for (TAG4St* t : m_index->tags())
    if (::strcasecmp(t->name().c_str(), name) == 0) return Tag4(t);
  return Tag4();
}
