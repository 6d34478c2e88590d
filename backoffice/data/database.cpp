// database.cpp: see database.h.
#include "backoffice/data/database.h"

namespace backoffice::data {

// Lock retries are set on the engine before the directory is set, so every table later opened
// through this engine uses them.
Database::Database(std::string directory) : m_engine(std::make_unique<engine::Engine>()) {
  m_engine->settings().lockAttempts = kDefaultLockAttempts;
  setDirectory(std::move(directory));
}

Database::~Database() = default;

void Database::setDirectory(std::string directory) {
  while (directory.size() > 1 && (directory.back() == '/' || directory.back() == '\\')) directory.pop_back();
  m_directory = std::move(directory);
}

std::string Database::tablePath(std::string_view tableName) const {
  if (m_directory.empty()) return std::string(tableName);
  return m_directory + "/" + std::string(tableName);
}

}  // namespace backoffice::data
