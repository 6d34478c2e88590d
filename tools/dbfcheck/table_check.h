// table_check.h: inspection of one table for dbfcheck: its header and fields
// as stored, its tags, and a check of every tag against the records (each
// record that passes a tag's filter appears exactly once, with the key its
// expression gives, keys in order, pages well formed).
#pragma once

#include <cstdio>
#include <string>

namespace dbfcheck {

// Prints the header, fields and tags of `path` to `out` and checks every tag.
// Returns 0 when the table and its index are consistent, 1 when an
// inconsistency was found, 2 when the table cannot be read at all.
int inspectTable(const std::string& path, std::FILE* out);

// Prints the keys of `tag` in index order, one "key<TAB>recno" line each.
// Returns 0, or 2 when the table or tag cannot be read.
int printKeys(const std::string& path, const std::string& tag, std::FILE* out);

}  // namespace dbfcheck
