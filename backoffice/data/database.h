// database.h: the back office's database connection: one engine handle and
// the data directory its table cursors open their tables in. The data
// module owns one for the whole run; tests open two to play two stations.
// Invariants: the engine handle lives as long as the Database; every table
// cursor naming this Database must be closed or destroyed before it.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "engine/engine.h"

namespace backoffice::data {

class Database {
 public:
  // Lock requests are tried kDefaultLockAttempts times, 100 ms apart, before
  // "locked by another user" is reported: a window must not hang on a lock.
  static constexpr int kDefaultLockAttempts = 20;

  explicit Database(std::string directory = {});
  ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  engine::Engine& engine() { return *m_engine; }
  // The data directory without a trailing separator; empty = the current directory.
  const std::string& directory() const { return m_directory; }
  void setDirectory(std::string directory);
  // The path a table of the data directory is opened by.
  std::string tablePath(std::string_view tableName) const;

 private:
  std::unique_ptr<engine::Engine> m_engine;
  std::string m_directory;
};

}  // namespace backoffice::data
