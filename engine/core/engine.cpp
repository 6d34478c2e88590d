// engine.cpp: the engine handle (see engine/engine.h).
#include "engine/engine.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <strings.h>

#include "cdx/compound_index.h"
#include "dbf/dbf_header.h"
#include "engine/relation.h"
#include "engine/table.h"
#include "expr/expression.h"
#include "fpt/memo_file.h"
#include "io/file.h"

namespace engine {

namespace {

// Adds ".dbf" only when the last path component has no dot: "data/cust" and "a.b/cust" gain it,
// "cust.old" stays as given.
std::string withDbfExtension(const std::string& name) {
  auto slash = name.find_last_of('/');
  auto dot = name.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return name + ".dbf";
  return name;
}

// Cuts the extension of the last component only: "a.b/cust.dbf" gives "a.b/cust", and "a.b/cust"
// stays whole. It names the .fpt and .cdx beside a table.
std::string stem(const std::string& path) {
  auto slash = path.find_last_of('/');
  auto dot = path.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return path;
  return path.substr(0, dot);
}

}  // namespace

Engine::Engine() = default;

// The first close failure is discarded here, since a destructor cannot return it.
Engine::~Engine() { (void)closeAll(); }

// Success returns 0 and leaves the last error as it was. A failure becomes the last error code and
// message and, when a log path is set, is appended with a local time stamp. A log that cannot be
// opened is skipped silently.
int Engine::report(const Status& status) {
  if (status.ok()) return 0;
  m_errorCode = status.engineError();
  m_lastMessage = status.message();
  if (!m_errorLogPath.empty()) {
    if (FILE* f = std::fopen(m_errorLogPath.c_str(), "a")) {
      std::time_t now = std::time(nullptr);
      std::tm local {};
      localtime_r(&now, &local);
      char stamp[32];
      std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
      std::fprintf(f, "%s error %d: %s\n", stamp, status.engineError(), status.message().c_str());
      std::fclose(f);
    }
  }
  return status.engineError();
}

Result<Table*> Engine::openTable(const std::string& name) {
  const std::string path = withDbfExtension(name);
  auto table = Table::openFile(*this, path, m_settings.accessMode == 1, m_settings.readOnly);
  if (!table.ok()) {
    // With errOpen off the failure is still kept as the last error, but is not written to the
    // error log.
    if (m_settings.errOpen) {
      report(table.status());
    } else {
      m_errorCode = table.status().engineError();
      m_lastMessage = table.status().message();
    }
    return table.status();
  }
  // The raw pointer is taken before take() moves ownership into m_tables; m_tablesInOrder keeps
  // open order for findAlias, flushAll and closeAll.
  Table* raw = table->get();
  m_tables.push_back(table.take());
  m_tablesInOrder.push_back(raw);
  return raw;
}

// Returns nullptr on failure, with the reason left in the last error code and message.
Table* Engine::open(const std::string& name) {
  auto t = openTable(name);
  return t.ok() ? *t : nullptr;
}

Result<Table*> Engine::createTable(const std::string& name, const std::vector<FieldSpec>& fields,
                                   const std::vector<TagSpec>& tags) {
  const std::string path = withDbfExtension(name);
  auto fail = [&](Status st) -> Result<Table*> {
    report(st);
    return st;
  };
  // Every refusal below goes through fail, so it is logged as well as returned.
  if (fields.empty()) return fail(Status::invalid(kErrData, path + ": a table needs at least one field"));
  // With safety on, an existing file is refused here and the open below uses CreateNew; with it
  // off, an existing file is truncated.
  if (m_settings.safety && io::exists(path)) return fail(Status::invalid(kErrOpen, path + " exists already"));

  dbf::DbfHeader h;
  h.version = dbf::kVersionVisualFoxPro;
  h.codePageMark = dbf::codePageMark(m_settings.codePage);
  // Offset 1 leaves byte 0 of each record for the delete mark.
  std::uint32_t offset = 1;
  bool anyMemo = false, anyNullable = false;
  for (const auto& wanted : fields) {
    dbf::FieldDescriptor d;
    d.name = wanted.name;
    // Names are raised to upper case before the length and duplicate checks, so "name" and "NAME"
    // collide.
    for (auto& c : d.name) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
    if (d.name.empty() || d.name.size() > 10)
      return fail(Status::invalid(kErrFieldName, path + ": field name \"" + wanted.name + "\" must have 1 to 10 characters"));
    for (const auto& existing : h.fields)
      if (existing.name == d.name) return fail(Status::invalid(kErrFieldName, path + ": field " + d.name + " twice"));
    d.type = static_cast<char>(wanted.type >= 'a' && wanted.type <= 'z' ? wanted.type - 32 : wanted.type);
    int width = wanted.width;
    int decimals = 0;
    switch (d.type) {
      case 'C':
        if (width < 1 || width > 254) return fail(Status::invalid(kErrData, path + ": field " + d.name + " width must be 1..254"));
        break;
      case 'N':
      case 'F':
        if (width < 1 || width > 20) return fail(Status::invalid(kErrData, path + ": field " + d.name + " width must be 1..20"));
        decimals = wanted.decimals;
        // Decimals need room for the point and one digit before it: a width of 5 allows at most 3.
        if (decimals < 0 || (decimals > 0 && decimals > width - 2))
          return fail(Status::invalid(kErrData, path + ": field " + d.name + " has too many decimals"));
        break;
      case 'D': width = 8; break;
      case 'L': width = 1; break;
      // Memo and general fields hold a 4-byte block pointer, and any of them makes the table need
      // a .fpt file.
      case 'M': case 'G': width = 4; d.flags = d.type == 'G' ? 0x04 : 0; anyMemo = true; break;
      case 'I': width = 4; d.flags = 0x04; break;
      case 'Y': case 'T': width = 8; d.flags = 0x04; decimals = d.type == 'Y' ? 4 : 0; break;
      case 'B':
        // A double in this format; as a binary memo it takes a memo pointer.
        if (wanted.width == 4 || wanted.width == 10) { width = 4; anyMemo = true; d.flags = 0x04; }
        else { width = 8; decimals = wanted.decimals; }
        break;
      default:
        return fail(Status::invalid(kErrData, path + ": field " + d.name + " has unknown type " + std::string(1, d.type)));
    }
    if (wanted.nullable) {
      d.flags |= 0x02;
      anyNullable = true;
    }
    d.width = static_cast<std::uint16_t>(width);
    d.decimals = static_cast<std::uint8_t>(decimals);
    d.offset = offset;
    offset += static_cast<std::uint32_t>(width);
    h.fields.push_back(std::move(d));
  }
  // Each nullable field takes one bit of a hidden trailing _NULLFLAGS field: three nullable fields
  // need (3+7)/8 = 1 byte, nine need 2.
  if (anyNullable) {
    int bits = 0;
    for (const auto& d : h.fields) bits += (d.flags & 0x02) ? 1 : 0;
    dbf::FieldDescriptor nf;
    nf.name = "_NULLFLAGS";
    nf.type = '0';
    nf.width = static_cast<std::uint16_t>((bits + 7) / 8);
    nf.flags = 0x05;
    nf.offset = offset;
    offset += nf.width;
    h.fields.push_back(std::move(nf));
  }
  // The record length is stored in 16 bits, so a longer layout is refused before any file is
  // written.
  if (offset > 65535) return fail(Status::invalid(kErrData, path + ": record longer than 65535 bytes"));
  h.recordLength = static_cast<std::uint16_t>(offset);
  // A 32-byte header, 32 bytes per descriptor (the _NULLFLAGS one included), one more byte, then
  // kBacklinkLength bytes.
  h.headerLength = static_cast<std::uint16_t>(32 + 32 * h.fields.size() + 1 + dbf::kBacklinkLength);
  h.tableFlags = anyMemo ? dbf::kFlagMemo : 0;
  {
    std::time_t now = std::time(nullptr);
    std::tm local {};
    localtime_r(&now, &local);
    // The header keeps only the year modulo 100 and a 1-based month.
    h.updateYear = static_cast<std::uint8_t>(local.tm_year % 100);
    h.updateMonth = static_cast<std::uint8_t>(local.tm_mon + 1);
    h.updateDay = static_cast<std::uint8_t>(local.tm_mday);
  }

  auto file = io::File::open(path, m_settings.safety ? io::OpenMode::CreateNew : io::OpenMode::CreateTruncate);
  if (!file.ok()) return fail(file.status());
  std::vector<std::uint8_t> bytes = h.encode();
  // The new file holds the header and the end-of-file byte, with no records, and is synced before
  // the memo file is made.
  bytes.push_back(dbf::kEndOfFile);
  Status st = file->writeAt(0, bytes.data(), bytes.size());
  if (st.ok()) st = file->sync();
  file->close();
  const std::string memoPath = stem(path) + ".fpt";
  if (st.ok() && anyMemo) {
    auto memo = fpt::MemoFile::create(memoPath, 64, !m_settings.safety);
    if (!memo.ok()) st = memo.status();
  }
  // After the file was made, any failure removes the .dbf and, for memo tables, the .fpt path, so
  // the name is free again.
  if (!st.ok()) {
    (void)io::removeFile(path);
    if (anyMemo) (void)io::removeFile(memoPath);
    return fail(st);
  }
  // A stale index of an earlier table by this name must not be taken for ours.
  const std::string indexPath = stem(path) + ".cdx";
  if (!m_settings.safety) (void)io::removeFile(indexPath);

  // autoOpen is off only for this one open and is restored even when the open fails.
  bool savedAuto = m_settings.autoOpen;
  m_settings.autoOpen = false;
  auto opened = openTable(path);
  m_settings.autoOpen = savedAuto;
  // openTable has already recorded this failure, so it is returned without going through fail.
  if (!opened.ok()) return opened.status();
  Table* table = *opened;
  if (!tags.empty()) {
    auto index = table->createIndex(tags);
    // A failed index build closes and forgets the table before its files are removed, so the
    // engine keeps no pointer to it.
    if (!index.ok()) {
      (void)table->close();
      forget(table);
      (void)io::removeFile(path);
      if (anyMemo) (void)io::removeFile(memoPath);
      return fail(index.status());
    }
  }
  return table;
}

Table* Engine::create(const std::string& name, const std::vector<FieldSpec>& fields, const std::vector<TagSpec>& tags) {
  auto t = createTable(name, fields, tags);
  return t.ok() ? *t : nullptr;
}

// Relations are dropped first; tables then close newest first, and each is forgotten even when its
// close fails. Only the first failing code is returned, 0 when every close succeeds.
int Engine::closeAll() {
  int first = 0;
  m_relations.clear();
  while (!m_tablesInOrder.empty()) {
    Table* t = m_tablesInOrder.back();
    Status st = t->close();
    if (!st.ok() && first == 0) first = st.engineError();
    forget(t);
  }
  return first;
}

// Removes the top-level relations mastered by the table, its place in the open order and finally
// the owning pointer; after this the pointer dangles.
void Engine::forget(Table* table) {
  m_relations.erase(std::remove_if(m_relations.begin(), m_relations.end(),
                                   [table](const auto& r) { return &r->master() == table; }),
                    m_relations.end());
  m_tablesInOrder.erase(std::remove(m_tablesInOrder.begin(), m_tablesInOrder.end(), table), m_tablesInOrder.end());
  m_tables.erase(std::remove_if(m_tables.begin(), m_tables.end(), [table](const auto& t) { return t.get() == table; }),
                 m_tables.end());
}

// Compares the whole alias without regard to case, in open order, so when two tables share an
// alias the earlier one is found.
Table* Engine::findAlias(std::string_view alias) const {
  for (Table* t : m_tablesInOrder)
    if (t->alias().size() == alias.size() && ::strncasecmp(t->alias().data(), alias.data(), alias.size()) == 0) return t;
  return nullptr;
}

void Engine::unlockAll() {
  for (Table* t : m_tablesInOrder) t->unlock();
}

// Every table is flushed even after a failure; the first failing code is returned, 0 when all
// succeed.
int Engine::flushAll() {
  int first = 0;
  for (Table* t : m_tablesInOrder) {
    Status st = t->flush();  // reported by the table (table.h, "Failures")
    if (!st.ok() && first == 0) first = st.engineError();
  }
  return first;
}

// m_relations owns the relation; the returned pointer stays valid until Relation::free, forget of
// its master, or closeAll.
Relation* Engine::createRelation(Table* master) {
  auto rel = std::unique_ptr<Relation>(new Relation());
  rel->m_engine = this;
  rel->m_master = master;
  Relation* raw = rel.get();
  m_relations.push_back(std::move(rel));
  return raw;
}

}  // namespace engine
