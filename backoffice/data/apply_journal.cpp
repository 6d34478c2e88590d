// apply_journal.cpp: see apply_journal.h.
#include "backoffice/data/apply_journal.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <random>

#include "engine/engine.h"
#include "engine/table.h"

namespace backoffice::data {

namespace {

constexpr char kMagic[] = "QMTJNL01";
constexpr std::size_t kMagicLength = 8;
constexpr const char* kPrefix = "#APPLY_";
constexpr const char* kSuffix = ".JNL";
// The writer's lock: a living writer holds this byte exclusively.
constexpr std::uint64_t kOwnerLockOffset = 0;

std::string joinPath(const std::string& directory, const std::string& name) {
  return directory.empty() ? name : directory + "/" + name;
}

std::string baseName(const std::string& path) {
  const std::size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

void putU16(std::string& out, std::uint16_t v) {
  out.push_back(static_cast<char>(v & 0xFF));
  out.push_back(static_cast<char>(v >> 8));
}

void putU32(std::string& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

std::string entry(char kind, const std::string& tablePath, std::uint32_t recordNumber,
                  const std::vector<std::uint8_t>* before, const std::vector<std::uint8_t>& after) {
  std::string out(1, kind);
  const std::string name = baseName(tablePath);
  putU16(out, static_cast<std::uint16_t>(name.size()));
  out += name;
  putU32(out, recordNumber);
  putU32(out, static_cast<std::uint32_t>(after.size()));
  if (before != nullptr) out.append(before->begin(), before->end());
  out.append(after.begin(), after.end());
  return out;
}

struct Entry {
  char kind = 0;
  std::string table;
  std::uint32_t recordNumber = 0;
  std::vector<std::uint8_t> before;
  std::vector<std::uint8_t> after;
};

// The entries of a journal; a cut-short last entry (the writer died writing
// it, so its record was never written) is left out.
std::vector<Entry> readEntries(const std::string& bytes, bool* valid) {
  std::vector<Entry> out;
  *valid = bytes.size() >= kMagicLength && bytes.compare(0, kMagicLength, kMagic) == 0;
  if (!*valid) return out;
  std::size_t at = kMagicLength;
  auto u16 = [&](std::size_t p) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[p]) |
                                      (static_cast<unsigned char>(bytes[p + 1]) << 8));
  };
  auto u32 = [&](std::size_t p) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(bytes[p + static_cast<std::size_t>(i)]);
    return v;
  };
  while (at < bytes.size()) {
    Entry e;
    e.kind = bytes[at];
    if ((e.kind != 'U' && e.kind != 'A') || at + 3 > bytes.size()) break;
    const std::size_t nameLength = u16(at + 1);
    std::size_t p = at + 3;
    if (p + nameLength + 8 > bytes.size()) break;
    e.table = bytes.substr(p, nameLength);
    p += nameLength;
    e.recordNumber = u32(p);
    const std::size_t imageLength = u32(p + 4);
    p += 8;
    const std::size_t images = e.kind == 'U' ? 2 : 1;
    if (imageLength > (1u << 20) || p + images * imageLength > bytes.size()) break;
    if (e.kind == 'U') {
      e.before.assign(bytes.begin() + static_cast<std::ptrdiff_t>(p), bytes.begin() + static_cast<std::ptrdiff_t>(p + imageLength));
      p += imageLength;
    }
    e.after.assign(bytes.begin() + static_cast<std::ptrdiff_t>(p), bytes.begin() + static_cast<std::ptrdiff_t>(p + imageLength));
    p += imageLength;
    out.push_back(std::move(e));
    at = p;
  }
  return out;
}

// True when `file` is still the file named `path`: a journal its writer
// finished (or a recovery removed) is unlinked while locked, so one that a
// station opened just before and locked just after is no longer linked.
bool stillNamed(const engine::io::File& file, const std::string& path) {
  struct stat opened {};
  struct stat named {};
  return ::fstat(file.descriptor(), &opened) == 0 && opened.st_nlink > 0 && ::stat(path.c_str(), &named) == 0 &&
         named.st_dev == opened.st_dev && named.st_ino == opened.st_ino;
}

bool sameBytes(const engine::Table& table, const std::vector<std::uint8_t>& image) {
  return image.size() == static_cast<std::size_t>(table.recordLength()) &&
         std::memcmp(table.recordBuffer(), image.data(), image.size()) == 0;
}

}  // namespace

engine::Result<ApplyJournal> ApplyJournal::begin(const std::string& directory) {
  static std::mt19937_64 random{std::random_device{}() ^ static_cast<std::uint64_t>(::getpid())};
  ApplyJournal journal;
  for (int attempt = 0; attempt < 8; ++attempt) {
    char id[17];
    std::snprintf(id, sizeof id, "%016llx", static_cast<unsigned long long>(random()));
    journal.m_path = joinPath(directory, std::string(kPrefix) + id + kSuffix);
    auto created = engine::io::File::open(journal.m_path, engine::io::OpenMode::CreateNew);
    if (!created.ok()) continue;  // (an id already taken: another)
    engine::io::File file = std::move(*created);
    // Another station that finds the new, still empty file before this lock
    // takes it for abandoned and removes it: then another name.
    if (!file.lock(kOwnerLockOffset, 1, engine::io::LockKind::Exclusive, false).ok()) continue;
    if (!stillNamed(file, journal.m_path)) continue;
    journal.m_file = std::move(file);
    const engine::Status st = journal.m_file.writeAt(0, kMagic, kMagicLength);
    if (!st.ok()) {
      journal.finish();
      return st;
    }
    journal.m_size = kMagicLength;
    return journal;
  }
  return engine::Status::ioError(engine::kErrOpen, journal.m_path + ": cannot create the apply journal");
}

ApplyJournal::~ApplyJournal() { finish(); }

engine::Status ApplyJournal::append(const std::string& bytes) {
  // Written straight to the file: a killed process's writes stay, so the
  // journal is there for the next station before the record changes.
  engine::Status st = m_file.writeAt(m_size, bytes.data(), bytes.size());
  if (st.ok()) m_size += bytes.size();
  return st;
}

engine::Status ApplyJournal::willWrite(const std::string& tablePath, std::uint32_t recordNumber,
                                       const std::vector<std::uint8_t>& before, const std::vector<std::uint8_t>& after) {
  return append(entry('U', tablePath, recordNumber, &before, after));
}

engine::Status ApplyJournal::willAppend(const std::string& tablePath, std::uint32_t recordNumber,
                                        const std::vector<std::uint8_t>& after) {
  return append(entry('A', tablePath, recordNumber, nullptr, after));
}

void ApplyJournal::finish() {
  if (!m_file.isOpen()) return;
  // Removed while still locked: no other station can take it for abandoned.
  ::unlink(m_path.c_str());
  m_file.close();
}

void ApplyJournal::abandon() {
  // Closing releases the lock: the next station's recovery takes it over.
  m_file.close();
}

ApplyJournal::Recovery ApplyJournal::recoverAbandoned(engine::Engine& engine, const std::string& directory) {
  Recovery result;
  DIR* dir = ::opendir(directory.empty() ? "." : directory.c_str());
  if (dir == nullptr) return result;
  std::vector<std::string> names;
  while (dirent* e = ::readdir(dir)) {
    const std::string name = e->d_name;
    if (name.size() > std::strlen(kPrefix) + std::strlen(kSuffix) && name.rfind(kPrefix, 0) == 0 &&
        name.compare(name.size() - std::strlen(kSuffix), std::strlen(kSuffix), kSuffix) == 0)
      names.push_back(name);
  }
  ::closedir(dir);

  for (const std::string& name : names) {
    auto opened = engine::io::File::open(joinPath(directory, name), engine::io::OpenMode::ReadWrite);
    if (!opened.ok()) continue;  // removed meanwhile by its finished writer
    recoverOpened(engine, directory, name, std::move(*opened), result);
  }
  return result;
}

void ApplyJournal::recoverOpened(engine::Engine& engine, const std::string& directory, const std::string& name,
                                 engine::io::File file, Recovery& result) {
  const std::string path = joinPath(directory, name);
  if (!file.lock(kOwnerLockOffset, 1, engine::io::LockKind::Exclusive, false).ok()) return;  // its writer lives
  // Opened before its writer finished (or another station recovered it) and
  // locked after: the apply it names is complete, nothing to undo.
  if (!stillNamed(file, path)) return;
  auto size = file.size();
  if (!size.ok()) {
    result.problems.push_back(name + ": " + size.status().message());
    return;
  }
  if (*size == 0) {
    // Made and never written: its writer died before any record changed.
    ::unlink(path.c_str());
    return;
  }
  std::string bytes(*size, '\0');
  if (!file.readExact(0, bytes.data(), bytes.size()).ok()) {
    result.problems.push_back(name + ": cannot be read");
    return;
  }
  bool valid = false;
  const std::vector<Entry> entries = readEntries(bytes, &valid);
  if (!valid) {
    result.problems.push_back(name + ": not an apply journal (left as it is)");
    return;
  }
  // Every table first: one that takes no writes (an index the dead station
  // left half changed, a read-only file) would stop the undo half-way, so
  // the whole journal waits for file maintenance instead.
  std::vector<std::string> tables;
  for (const Entry& e : entries)
    if (std::find(tables.begin(), tables.end(), e.table) == tables.end()) tables.push_back(e.table);
  for (const std::string& tableName : tables) {
    auto table = engine.openTable(joinPath(directory, tableName));
    engine::Status st = table.ok() ? (*table)->checkWritable() : table.status();
    if (table.ok()) {
      (void)(*table)->close();
      engine.forget(*table);
    }
    if (!st.ok()) {
      result.problems.push_back(tableName + ": " + st.message() + " (" + name +
                                " is kept until file maintenance has rebuilt the indexes)");
      return;
    }
  }
  bool undone = true;
  // Newest first: a record journalled twice goes back to its first image.
  for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
    const std::string where = it->table + " record " + std::to_string(it->recordNumber);
    auto table = engine.openTable(joinPath(directory, it->table));
    if (!table.ok()) {
      result.problems.push_back(where + ": " + table.status().message());
      undone = false;
      continue;
    }
    engine::Table& t = **table;
    if (it->kind == 'A' && it->recordNumber > t.recordCount()) {
      // The append was never counted: nothing of it is in the table.
      (void)t.close();
      engine.forget(&t);
      continue;
    }
    engine::Status st = t.lockRecord(it->recordNumber);
    if (st.ok()) st = t.go(it->recordNumber);
    if (st.ok()) {
      if (it->kind == 'U' && sameBytes(t, it->before)) {
        // Never written: nothing to undo.
      } else if (sameBytes(t, it->after)) {
        if (it->kind == 'U')
          std::memcpy(t.mutableRecordBuffer(), it->before.data(), it->before.size());
        else
          t.markDeleted();
        st = t.write();
        if (st.ok()) ++result.recordsRestored;
      } else {
        result.leftAlone.push_back(where);
      }
    }
    if (!st.ok()) {
      (void)t.refreshRecord();
      result.problems.push_back(where + ": " + st.message());
      undone = false;
    }
    t.unlock();
    (void)t.close();
    engine.forget(&t);
  }
  if (undone) {
    ::unlink(path.c_str());
    ++result.journals;
  }
}

}  // namespace backoffice::data
