// tag4.h: Tag4, one tag of a table's open indexes (a TAG4St*, owned by its
// index). Tags run in index order: first, next, previous, last.
#pragma once

#include "dbtool/legacy_types.h"
#include "dbtool/objects/data4.h"

class Tag4 {
 public:
  Tag4() = default;
  explicit Tag4(TAG4St* tag) : m_tag(tag) {}
  // The tag by name, or the table's default tag when the name is null.
  Tag4(Data4& data, const char* name) { init(data, name); }

  TAG4St* tag() const { return m_tag; }
  bool isValid() const { return m_tag != nullptr; }

  void init(Data4& data, const char* name = nullptr);
  void initFirst(Data4& data);
  void initLast(Data4& data);
  void initSelected(Data4& data);
  // Next / previous tag of the same table; invalid after the last / first.
  void initNext();
  void initPrev();

  const char* alias() const;       // the tag's name
  const char* expr() const;        // its key expression
  const char* filter() const;      // its filter expression ("" when none)
  int unique() const;              // 1 for a unique tag
  int descending() const;          // r4descending or 0
  Data4 data() const;

  // Selects this tag on its table and seeks there (the table moves, as a
  // seek of the table in this order would). Results as Data4::seek.
  int seek(const char* key);
  int seek(const char* key, int length);
  // Tags cannot be removed from a compound index by this engine: -1.
  int remove() { return -1; }

 private:
  TAG4St* m_tag = nullptr;
};
