// index4.h: Index4, an index file open on a table (an INDEX4St*, owned by
// its table until the table closes). This engine writes compound indexes
// only, and creates an index only as the table's production index (the
// table's name with the index extension).
#pragma once

#include "dbtool/legacy_types.h"
#include "dbtool/objects/data4.h"
#include "dbtool/objects/tag4.h"

class Index4 {
 public:
  Index4() = default;
  explicit Index4(INDEX4St* index) : m_index(index) {}

  INDEX4St* index() const { return m_index; }
  bool isValid() const { return m_index != nullptr; }

  // Opens an index file of the table (null name = the production index).
  int open(Data4& data, const char* name = nullptr);
  // Creates the production index from `tags`; `name` must be null or the
  // table's own name (else the index error, -310).
  int create(Data4& data, const char* name, const TAG4INFO* tags);
  // The index stays open with its table; the object lets go of it.
  int close();
  // Rebuilds every index of the table (the table must be open exclusively).
  int reindex();
  // Tags cannot be added to an existing compound index by this engine: -1.
  int tagAdd(const TAG4INFO*) { return -1; }
  const char* fileName() const;
  Tag4 tag(const char* name) const;

 private:
  INDEX4St* m_index = nullptr;
};
