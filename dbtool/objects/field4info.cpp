// field4info.cpp: see dbtool/objects/field4info.h.
#include "dbtool/objects/field4info.h"

#include <strings.h>

#include "dbtool/objects/data4.h"

namespace {

// Linear search that compares names case-insensitively with strcasecmp. It returns the index of
// the first match, or -1 for a null name or no match, so callers can use it both as a duplicate
// check and as a lookup.
template <typename Entries>
int indexOfName(const Entries& entries, const char* name) {
  if (name == nullptr) return -1;
  for (std::size_t i = 0; i < entries.size(); ++i)
    if (::strcasecmp(entries[i].name.c_str(), name) == 0) return static_cast<int>(i);
  return -1;
}

}  // namespace

Field4info::Field4info(const Data4& data) {
  DATA4St* t = data.table();
  if (t == nullptr) return;
  // Engine fields are numbered from 1 through fieldCount inclusive, while the entries here are
  // indexed from 0.
  for (int i = 1; i <= t->fieldCount(); ++i) {
    const engine::Field* f = t->field(i);
    if (f->type() == '0') continue;
    // The nulls flag becomes 1 for any field that has a null bit (nullBit() >= 0) and 0 otherwise.
    m_entries.push_back({f->name(), f->type(), f->width(), f->decimals(), f->nullBit() >= 0 ? 1 : 0});
  }
}

int Field4info::add(const char* name, char type, int length, int decimals, int nulls) {
  // Returns -1 and leaves the list unchanged for a null or empty name, a name longer than 10
  // characters, or a duplicate. Duplicates are found case-insensitively, so "Name" is refused when
  // "NAME" is already present.
  if (name == nullptr || *name == '\0' || std::string(name).size() > 10 || indexOfName(m_entries, name) >= 0) return -1;
  m_entries.push_back({name, type, length, decimals, nulls});
  return 0;
}

int Field4info::del(int index) {
  if (index < 0 || index >= numFields()) return -1;
  m_entries.erase(m_entries.begin() + index);
  return 0;
}

// An unknown name gives -1 from indexOfName, and del(int) rejects that, so the call returns -1
// without changing anything.
int Field4info::del(const char* name) { return del(indexOfName(m_entries, name)); }

const FIELD4INFO* Field4info::fields() {
  // The array is rebuilt on every call and points into the strings in m_entries. It stays usable
  // only until the entries change or fields() is called again.
  m_array.clear();
  for (const Entry& e : m_entries)
    m_array.push_back({e.name.c_str(), static_cast<short>(e.type), static_cast<unsigned short>(e.length),
                       static_cast<unsigned short>(e.decimals), static_cast<unsigned short>(e.nulls)});
  // The all-null entry ends the list, which is how readers of these lists, such as fieldSpecs,
  // find its end.
  m_array.push_back({nullptr, 0, 0, 0, 0});
  return m_array.data();
}

Tag4info::Tag4info(const Data4& data) {
  DATA4St* t = data.table();
  if (t == nullptr) return;
  // Each tag's descending flag is stored as r4descending or 0, and its unique flag as 1 or 0.
  for (const TAG4St* tag : t->tags())
    m_entries.push_back({tag->name(), tag->expression(), tag->filter(), tag->unique() ? 1 : 0,
                         tag->descending() ? r4descending : 0u});
}

int Tag4info::add(const char* name, const char* expression, const char* filter, int unique, unsigned descending) {
  // A tag needs an expression but may have no filter. Names follow the same rules as field names:
  // 1 to 10 characters and no case-insensitive duplicate.
  if (name == nullptr || *name == '\0' || std::string(name).size() > 10 || expression == nullptr ||
      indexOfName(m_entries, name) >= 0)
    return -1;
  // A null filter is kept as an empty string, and tags() turns an empty filter back into nullptr.
  m_entries.push_back({name, expression, filter != nullptr ? filter : "", unique, descending});
  return 0;
}

int Tag4info::del(int index) {
  if (index < 0 || index >= numTags()) return -1;
  m_entries.erase(m_entries.begin() + index);
  return 0;
}

int Tag4info::del(const char* name) { return del(indexOfName(m_entries, name)); }

const TAG4INFO* Tag4info::tags() {
  m_array.clear();
  for (const Entry& e : m_entries)
    m_array.push_back({e.name.c_str(), e.expression.c_str(), e.filter.empty() ? nullptr : e.filter.c_str(),
                       static_cast<short>(e.unique), static_cast<unsigned short>(e.descending)});
  m_array.push_back({nullptr, nullptr, nullptr, 0, 0});
  return m_array.data();
}
