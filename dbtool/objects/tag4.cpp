// tag4.cpp: see dbtool/objects/tag4.h.
#include "dbtool/objects/tag4.h"

#include <algorithm>

// A null name picks the data's default tag; invalid data leaves m_tag null, so every accessor
// below returns its empty value.
void Tag4::init(Data4& data, const char* name) {
  m_tag = nullptr;
  if (!data.isValid()) return;
  m_tag = name == nullptr ? data.tagDefault() : data.table()->tag(name);
}

void Tag4::initFirst(Data4& data) { m_tag = data.isValid() ? data.table()->firstTag() : nullptr; }

void Tag4::initLast(Data4& data) {
  // Emptiness is checked before back(), so a table without tags gives null.
  m_tag = data.isValid() && !data.table()->tags().empty() ? data.table()->tags().back() : nullptr;
}

void Tag4::initSelected(Data4& data) { m_tag = data.tagSelected(); }

void Tag4::initNext() {
  if (m_tag != nullptr) m_tag = m_tag->index().table().nextTag(m_tag);
}

// Searches the tag's own table for m_tag and steps back one; the first tag, or a tag no longer in
// the list, gives null.
void Tag4::initPrev() {
  if (m_tag == nullptr) return;
  const auto& tags = m_tag->index().table().tags();
  auto it = std::find(tags.begin(), tags.end(), m_tag);
  m_tag = (it == tags.end() || it == tags.begin()) ? nullptr : *(it - 1);
}

const char* Tag4::alias() const { return m_tag == nullptr ? "" : m_tag->name().c_str(); }
const char* Tag4::expr() const { return m_tag == nullptr ? "" : m_tag->expression().c_str(); }
const char* Tag4::filter() const { return m_tag == nullptr ? "" : m_tag->filter().c_str(); }
int Tag4::unique() const { return m_tag != nullptr && m_tag->unique() ? 1 : 0; }
// Gives r4descending rather than 1 when set, and 0 for an ascending tag or no tag.
int Tag4::descending() const { return m_tag != nullptr && m_tag->descending() ? r4descending : 0; }

Data4 Tag4::data() const { return Data4(m_tag == nullptr ? nullptr : &m_tag->index().table()); }

// Selects this tag on a Data4 over the tag's table before seeking, so the key is looked up in this
// tag's order.
int Tag4::seek(const char* key) {
  if (m_tag == nullptr) return engine::kErrTagName;
  Data4 d = data();
  d.select(m_tag);
  return d.seek(key);
}

int Tag4::seek(const char* key, int length) {
  if (m_tag == nullptr) return engine::kErrTagName;
  Data4 d = data();
  d.select(m_tag);
  return d.seek(key, length);
}
