// obj_stru.h: ObjStru keeps the table state of a function that works on many
// tables: which tables are open, the tag each uses and where each stands,
// together with the caller's current-table and current-tag variables.
//
//   idle --saveData()--> saved --restoreData() / freeOrder()--> idle
//   saved: openNew() / closeNew() / resOrder() / selectCur() may be used.
//
// The destructor puts everything back (restoreData(1), then freeOrder()).
// Tables opened after the save are those not among the saved entries; they
// are closed when the state is restored or freed. The ObjStru must end
// before its Code4.
#pragma once

#include <string>
#include <vector>

#include "dbtool/legacy_types.h"
#include "dbtool/objects/code4.h"

class ObjStru {
 public:
  ObjStru() = default;
  ~ObjStru();
  ObjStru(const ObjStru&) = delete;
  ObjStru& operator=(const ObjStru&) = delete;

  // Remembers the handle, the caller's two variables and their values, and
  // for every open table its selected tag and record number (-2 at end of
  // file). Ignored when an argument is missing.
  void saveData(Code4* code, DATA4St** currentTable, TAG4St** currentTag);
  // Makes the table with that alias current, opening it (with its
  // production index, in the order of the tag named like the alias) when it
  // is not open yet. 0, or -1 when it could not be opened.
  int openNew(const char* alias);
  // Closes the tables opened since the save (with an alias only that one),
  // then gives the caller's variables their saved values back.
  void closeNew(const char* alias = nullptr);
  // With a saved state: closes the tables opened since the save, selects
  // the saved tags again and, with restorePositions 1, the saved positions
  // (a position beyond the table's records now leaves it where it stands),
  // restores the caller's variables and ends the saved state.
  void restoreData(int restorePositions);
  // Selects again the saved tag of the caller's current table.
  void resOrder();
  // Closes the tables opened since the save and ends the saved state
  // without restoring tags or positions.
  void freeOrder();
  // Selects the caller's current tag on the caller's current table.
  void selectCur();

  bool hasSavedState() const { return m_saved; }

 private:
  struct Entry {
    DATA4St* table;
    std::string path;  // tells a reopened table at a reused address apart
    TAG4St* tag;
    long position;
  };
  bool isSaved(const DATA4St* table) const;
  bool isOpen(const DATA4St* table) const;

  Code4* m_code = nullptr;
  DATA4St** m_currentTable = nullptr;
  TAG4St** m_currentTag = nullptr;
  DATA4St* m_savedTable = nullptr;
  TAG4St* m_savedTag = nullptr;
  std::vector<Entry> m_entries;
  bool m_saved = false;
};
