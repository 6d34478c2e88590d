// engine.h: the engine handle: settings shared by every table it opens, the
// list of open tables in opening order, the last error and the error log.
// One handle per working unit (a launcher operation, a back-office run).
// Invariants: every table opened or created through a handle is listed by
// openTables() until it is closed; closeAll() and the destructor close every
// one of them (writing what is pending).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/code_page.h"
#include "engine/status.h"

namespace engine {

class Table;
class Relation;

// One field of a table to create.
struct FieldSpec {
  std::string name;   // at most 10 characters; stored upper case
  char type = 'C';    // C N F D L M G B I Y T
  int width = 0;      // ignored for D (8), L (1), M/G (4), I (4), Y/T/B (8)
  int decimals = 0;
  bool nullable = false;
};

// One tag of a production index to create.
struct TagSpec {
  std::string name;        // at most 10 characters
  std::string expression;  // key expression
  std::string filter;      // empty = none
  bool unique = false;
  bool descending = false;
};

struct Settings {
  int accessMode = 0;           // 0 shared, 1 exclusive: how tables are opened
  bool autoOpen = true;         // opening a table opens its production index too
  bool errOpen = true;          // a failed open is reported (error code and log)
  bool fieldNameErrors = true;  // an unknown field name is reported
  bool safety = true;           // overwrite protection: create fails on an existing file
  int lockAttempts = -1;        // tries per lock request; -1 = wait for ever
  int lockDelayMs = 100;        // pause between two tries
  bool readOnly = false;        // tables are opened read-only
  int compatibility = 30;       // file format level of created tables (30 = Visual FoxPro)
  int codePage = processCodePage();  // code page of created tables: 950 Big5 or 936 GBK (the process locale's)
  std::size_t indexCacheBytes = 8u << 20;  // page cache bound per index file
};

class Engine {
 public:
  Engine();
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  Settings& settings() { return m_settings; }
  const Settings& settings() const { return m_settings; }

  // The last error value (0 when none since the last reset).
  int errorCode() const { return m_errorCode; }
  void setErrorCode(int code) { m_errorCode = code; }
  const std::string& lastErrorMessage() const { return m_lastMessage; }
  // Names the error log; every reported error appends one line to it.
  void setErrorLog(const std::string& path) { m_errorLogPath = path; }
  const std::string& errorLog() const { return m_errorLogPath; }
  // Records a failure: sets errorCode() and writes the log line. Returns the
  // status's engine error value.
  int report(const Status& status);

  // Opens the table `name` (".dbf" added when the name has no extension;
  // letter case of the file name need not match) in settings().accessMode.
  // With autoOpen the production index (same name, ".cdx") is opened too when
  // the header says there is one. Null on failure, with the error reported
  // when errOpen is on (errorCode() is set either way).
  Table* open(const std::string& name);
  Result<Table*> openTable(const std::string& name);
  // Creates a table (and, with tags, its production index) as a Visual
  // FoxPro table marked with settings().codePage, and opens it in
  // settings().accessMode. With safety on, an existing file makes it fail.
  // Null on failure; nothing is left behind.
  Table* create(const std::string& name, const std::vector<FieldSpec>& fields, const std::vector<TagSpec>& tags = {});
  Result<Table*> createTable(const std::string& name, const std::vector<FieldSpec>& fields,
                             const std::vector<TagSpec>& tags = {});

  // Closes every table; returns the first failure's value or 0.
  int closeAll();
  // Open tables in opening order.
  const std::vector<Table*>& openTables() const { return m_tablesInOrder; }
  // Case-insensitive alias look-up; null when no open table has it.
  Table* findAlias(std::string_view alias) const;
  // Releases every lock held by every table of this handle.
  void unlockAll();
  // Writes what is pending in every table.
  int flushAll();

  // Relations whose master is `master`; owned by the engine, released with
  // Relation::free() or when the master closes.
  Relation* createRelation(Table* master);

  // Internal: a table announces its closing.
  void forget(Table* table);

 private:
  Settings m_settings;
  int m_errorCode = 0;
  std::string m_lastMessage;
  std::string m_errorLogPath;
  std::vector<std::unique_ptr<Table>> m_tables;
  std::vector<Table*> m_tablesInOrder;
  std::vector<std::unique_ptr<Relation>> m_relations;
  friend class Relation;
};

}  // namespace engine
