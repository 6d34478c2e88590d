// field4info.h: Field4info and Tag4info, growable definition lists for the
// create calls. Each keeps its own copies of the texts; fields() and tags()
// give the FIELD4INFO / TAG4INFO array ending with a null name, valid until
// the list next changes.
#pragma once

#include <string>
#include <vector>

#include "dbtool/legacy_types.h"

class Data4;

class Field4info {
 public:
  Field4info() = default;
  // The fields of an open table (the hidden null-flag field left out).
  explicit Field4info(const Data4& data);
  Field4info(const Field4info&) = delete;
  Field4info& operator=(const Field4info&) = delete;

  // 0, or -1 for a name that is empty, longer than 10 characters or present.
  int add(const char* name, char type, int length = 0, int decimals = 0, int nulls = 0);
  // Removes the entry at `index` (0-based) or by name; 0 or -1.
  int del(int index);
  int del(const char* name);
  int numFields() const { return static_cast<int>(m_entries.size()); }
  const FIELD4INFO* fields();

 private:
  struct Entry {
    std::string name;
    char type;
    int length, decimals, nulls;
  };
  std::vector<Entry> m_entries;
  std::vector<FIELD4INFO> m_array;
};

class Tag4info {
 public:
  Tag4info() = default;
  // The tags of a table's open indexes.
  explicit Tag4info(const Data4& data);
  Tag4info(const Tag4info&) = delete;
  Tag4info& operator=(const Tag4info&) = delete;

  int add(const char* name, const char* expression, const char* filter = nullptr, int unique = 0,
          unsigned descending = 0);
  int del(int index);
  int del(const char* name);
  int numTags() const { return static_cast<int>(m_entries.size()); }
  const TAG4INFO* tags();

 private:
  struct Entry {
    std::string name, expression, filter;
    int unique;
    unsigned descending;
  };
  std::vector<Entry> m_entries;
  std::vector<TAG4INFO> m_array;
};
