// table_check.cpp: see table_check.h. Terms follow docs/formats/dbf.md and
// docs/formats/cdx.md.
#include "dbfcheck/table_check.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <strings.h>
#include <thread>
#include <utility>
#include <vector>

#include "cdx/compound_index.h"
#include "dbf/dbf_header.h"
#include "engine/data_file.h"
#include "engine/engine.h"
#include "engine/table.h"
#include "expr/expression.h"
#include "io/file.h"

namespace dbfcheck {

namespace {

using Entry = std::pair<std::string, std::uint32_t>;

const char* versionName(std::uint8_t v) {
  switch (v) {
    case 0x02: return "FoxBASE";
    case 0x03: return "dBASE III / FoxPro, no memo";
    case 0x30: return "Visual FoxPro";
    case 0x31: return "Visual FoxPro, autoincrement";
    case 0x32: return "Visual FoxPro 9, varchar";
    case 0x83: return "dBASE III with memo (DBT)";
    case 0x8B: return "dBASE IV with memo";
    case 0xF5: return "FoxPro 2.x with memo (FPT)";
    default: return "other";
  }
}

// Printable form of a key: character keys as stored; other keys as hex.
std::string showKey(const std::string& key, bool character) {
  if (character) return key;
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : key) {
    out.push_back(hex[c >> 4]);
    out.push_back(hex[c & 15]);
  }
  return out;
}

std::string showNumberKey(const std::string& key) {
  if (key.size() != 8) return showKey(key, false);
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.10g", engine::expr::decodeNumberKey(reinterpret_cast<const std::uint8_t*>(key.data())));
  return buf;
}

// Prints the header and fields as stored; a header the engine refuses is
// still printed as far as it can be decoded.
void printHeader(const std::string& path, std::FILE* out) {
  auto file = engine::io::File::open(engine::io::resolveCaseInsensitive(path), engine::io::OpenMode::ReadOnly);
  if (!file.ok()) return;
  std::vector<std::uint8_t> bytes(65536);
  std::size_t got = 0;
  if (!file->readAt(0, bytes.data(), bytes.size(), &got).ok()) return;
  auto header = engine::dbf::DbfHeader::decode(bytes.data(), got, path, engine::dbf::DbfHeader::DecodeMode::Inspect);
  if (!header.ok()) return;
  auto size = file->size();
  const auto& h = *header;
  std::fprintf(out, "Table %s\n", path.c_str());
  std::fprintf(out, "  version        0x%02X (%s)\n", h.version, versionName(h.version));
  int year = h.updateYear < 80 ? 2000 + h.updateYear : (h.updateYear < 100 ? 1900 + h.updateYear : 1900 + h.updateYear);
  std::fprintf(out, "  last update    %04d-%02d-%02d\n", year, h.updateMonth, h.updateDay);
  std::fprintf(out, "  records        %u\n", h.recordCount);
  std::fprintf(out, "  header length  %u\n", h.headerLength);
  std::fprintf(out, "  record length  %u\n", h.recordLength);
  std::fprintf(out, "  table flags    0x%02X%s%s\n", h.tableFlags,
               (h.tableFlags & engine::dbf::kFlagStructuralIndex) ? " structural-index" : "",
               (h.tableFlags & engine::dbf::kFlagMemo) ? " memo" : "");
  std::fprintf(out, "  code page      %d (mark 0x%02X)\n", h.codePage(), h.codePageMark);
  if (size.ok()) std::fprintf(out, "  file size      %llu\n", static_cast<unsigned long long>(*size));
  std::fprintf(out, "Fields\n  %-3s %-10s %-4s %5s %3s %6s\n", "#", "name", "type", "width", "dec", "offset");
  int n = 1;
  for (const auto& f : h.fields) {
    std::string name;
    for (char c : f.name) name.push_back(static_cast<unsigned char>(c) < 0x20 || c == 0x7F ? '?' : c);
    const char type = static_cast<unsigned char>(f.type) < 0x20 || f.type == 0x7F ? '?' : f.type;
    std::fprintf(out, "  %-3d %-10s %-4c %5u %3u %6u\n", n++, name.c_str(), type, f.width, f.decimals, f.offset);
  }
}

// Where the records end (engine/data_file.h): the header's count against the
// records the file holds, and bytes after them. Returns the problems found.
std::size_t checkExtent(const engine::io::File& file, std::FILE* out) {
  auto extent = engine::measureDataFile(file);
  if (!extent.ok()) {
    std::fprintf(out, "PROBLEM: %s\n", extent.status().message().c_str());
    return 1;
  }
  const auto& e = *extent;
  std::size_t problems = 0;
  // Every finding here starts "PROBLEM: the file size N disagrees with the
  // header:" (tests and scripts tell them from index findings by that).
  const unsigned long long size = e.fileSize;
  if (e.records > e.headerCount) {
    std::fprintf(out,
                 "PROBLEM: the file size %llu disagrees with the header: the file holds %llu records after the %u "
                 "the header counts (records %u to %llu)\n",
                 size, static_cast<unsigned long long>(e.records - e.headerCount), e.headerCount, e.headerCount + 1,
                 static_cast<unsigned long long>(e.records));
    ++problems;
  } else if (e.records < e.headerCount) {
    std::fprintf(out,
                 "PROBLEM: the file size %llu disagrees with the header: it counts %u records, the file holds %llu\n",
                 size, e.headerCount, static_cast<unsigned long long>(e.records));
    ++problems;
  }
  if (e.trailingBytes > 0) {
    std::fprintf(out,
                 "PROBLEM: the file size %llu disagrees with the header: %llu bytes after the last record%s, "
                 "at offset %llu (%s)\n",
                 size, static_cast<unsigned long long>(e.trailingBytes), e.endMark ? " and its end mark" : "",
                 static_cast<unsigned long long>(e.trailingOffset),
                 e.trailingBytes < e.recordLength && !e.endMark ? "a partial record" : "not records");
    ++problems;
  }
  return problems;
}

// A tag name as the directory gives it: printable, other bytes as \xNN.
std::string shownTagName(const std::string& name) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : name) {
    if (c >= 0x20 && c < 0x7F) {
      out.push_back(static_cast<char>(c));
    } else {
      out += "\\x";
      out.push_back(hex[c >> 4]);
      out.push_back(hex[c & 15]);
    }
  }
  return out;
}

// What is wrong with a tag name read from the tag directory, or empty: 1 to
// 10 characters, a letter or "_" first, then letters, digits and "_"
// (docs/formats/cdx.md: names are stored upper case; lower case is accepted).
std::string tagNameFault(const std::string& name) {
  auto letter = [](unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; };
  auto digit = [](unsigned char c) { return c >= '0' && c <= '9'; };
  if (name.empty()) return "has no name";
  if (name.size() > 10) return "has a name longer than 10 characters";
  for (unsigned char c : name)
    if (c < 0x20 || c == 0x7F) return "has a name with control bytes";
  if (!letter(static_cast<unsigned char>(name[0]))) return "has a name that does not start with a letter";
  for (unsigned char c : name)
    if (!letter(c) && !digit(c)) return "has a name with a character no tag name holds";
  return std::string();
}

// The whole-table lock range of docs/formats/locking.md: every record lock
// and the append lock lie inside it. dbfcheck takes it shared: writers (who
// lock a record, or the append byte, for each change and keep it until the
// change's keys are in the index) wait, other readers do not.
constexpr std::uint64_t kTableLockOffset = 0x40000000ull;
constexpr std::uint64_t kTableLockLength = 0x3FFFFFFFull;

// Tries for `waitMs` to take the table lock shared on `file`.
bool lockTableShared(engine::io::File& file, int waitMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
  for (;;) {
    engine::Status st = file.lock(kTableLockOffset, kTableLockLength, engine::io::LockKind::Shared, false);
    if (st.ok()) return true;
    if (!st.isLocked() || std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

}  // namespace

int inspectTable(const std::string& path, std::FILE* out, const CheckOptions& options) {
  printHeader(path, out);

  engine::Engine e;
  e.settings().readOnly = true;
  e.settings().autoOpen = true;
  e.settings().errOpen = false;
  auto opened = e.openTable(path);
  if (!opened.ok()) {
    std::fprintf(out, "ERROR: %s (engine error %d)\n", opened.status().message().c_str(), opened.status().engineError());
    if (opened.status().isLocked()) {
      std::fprintf(out, "IN USE: another station has the table open exclusively; it was not checked\n");
      return kExitInUse;
    }
    return kExitUnreadable;
  }
  // A consistent view: no station changes a record or appends while the
  // records are read and the tags walked (a lock handle of its own; the
  // table's reads take no lock).
  auto lockHandle = engine::io::File::open((*opened)->path(), engine::io::OpenMode::ReadOnly);
  if (!lockHandle.ok()) {
    std::fprintf(out, "ERROR: %s\n", lockHandle.status().message().c_str());
    return kExitUnreadable;
  }
  const bool consistentView = lockTableShared(*lockHandle, options.lockWaitMs);
  if (!consistentView)
    std::fprintf(out,
                 "IN USE: other stations hold locks on the table (a record being changed, an append, or the whole "
                 "table) for more than %d ms; the check runs without a consistent view and its findings about "
                 "records and keys may be stale\n",
                 options.lockWaitMs);
  // Problems a writer cannot cause (tag directory, page structure) and those
  // that a change made during an unlocked check can (records against keys,
  // count against the file).
  std::size_t problems = 0;
  std::size_t viewProblems = checkExtent(*lockHandle, out);
  engine::Table* t = *opened;
  const std::uint32_t count = t->recordCount();
  std::uint32_t deletedCount = 0;

  // Expected entries of every tag, from the records.
  std::vector<std::vector<Entry>> expected(t->tags().size());
  for (std::uint32_t r = 1; r <= count; ++r) {
    if (!t->go(r).ok()) {
      std::fprintf(out, "ERROR: record %u cannot be read\n", r);
      return kExitUnreadable;
    }
    if (t->deleted()) ++deletedCount;
    for (std::size_t i = 0; i < t->tags().size(); ++i) {
      engine::Tag* tag = t->tags()[i];
      if (tag->currentPassesFilter()) expected[i].emplace_back(tag->currentKey(), r);
    }
  }
  std::fprintf(out, "Records: %u (%u marked deleted)\n", count, deletedCount);
  if (t->indexes().empty()) std::fprintf(out, "No index\n");
  for (const auto& index : t->indexes()) {
    std::fprintf(out, "Index %s\n", index->path().c_str());
    auto file = engine::cdx::CompoundIndex::open(index->path(), engine::cdx::OpenOptions{false, true, 4u << 20});
    if (!file.ok()) {
      std::fprintf(out, "  ERROR: %s\n", file.status().message().c_str());
      return kExitUnreadable;
    }
    // The file does not record whether a tag's keys are text or numbers; the
    // table's key expressions do.
    for (std::size_t ti = 0; ti < (*file)->tags().size(); ++ti)
      if (engine::Tag* known = t->tag((*file)->tags()[ti].definition.name))
        (void)(*file)->setCharacterKey(static_cast<int>(ti), known->characterKey());
    // The tag directory: every name a tag name, none twice.
    for (std::size_t ti = 0; ti < (*file)->tags().size(); ++ti) {
      const std::string& name = (*file)->tags()[ti].definition.name;
      std::string fault = tagNameFault(name);
      for (std::size_t tj = 0; fault.empty() && tj < ti; ++tj)
        if (::strcasecmp((*file)->tags()[tj].definition.name.c_str(), name.c_str()) == 0)
          fault = "has the name of tag " + std::to_string(tj + 1);
      if (!fault.empty()) {
        std::fprintf(out, "  PROBLEM: tag %zu (\"%s\") in the tag directory %s\n", ti + 1, shownTagName(name).c_str(),
                     fault.c_str());
        ++problems;
      }
    }
    for (std::size_t ti = 0; ti < (*file)->tags().size(); ++ti) {
      const auto& info = (*file)->tags()[ti];
      const auto& d = info.definition;
      std::fprintf(out, "  Tag %-10s key \"%s\" filter \"%s\"%s%s key length %u options 0x%02X header @%u root @%u\n",
                   shownTagName(d.name).c_str(), d.keyExpression.c_str(), d.filterExpression.c_str(), d.unique ? " unique" : "",
                   d.descending ? " descending" : "", d.keyLength, info.options, info.headerOffset, info.rootOffset);
      engine::Tag* tag = t->tag(d.name);
      std::size_t tagIndexInTable = 0;
      for (; tagIndexInTable < t->tags().size(); ++tagIndexInTable)
        if (t->tags()[tagIndexInTable] == tag) break;
      std::vector<Entry> actual;
      engine::cdx::TagCheckReport report;
      if (!(*file)->beginRead().ok()) return kExitUnreadable;
      engine::Status st = (*file)->check(static_cast<int>(ti), [&](const std::uint8_t* key, std::uint32_t recno) {
        actual.emplace_back(std::string(reinterpret_cast<const char*>(key), d.keyLength), recno);
      }, &report);
      (*file)->endRead();
      std::fprintf(out, "    %llu keys, %d levels, %llu leaf pages, %llu interior pages\n",
                   static_cast<unsigned long long>(report.keys), report.levels,
                   static_cast<unsigned long long>(report.leafPages),
                   static_cast<unsigned long long>(report.interiorPages));
      for (const auto& p : report.problems) {
        std::fprintf(out, "    PROBLEM: %s\n", p.c_str());
        ++problems;
      }
      if (!st.ok()) {
        std::fprintf(out, "    PROBLEM: %s\n", st.message().c_str());
        ++problems;
        continue;
      }
      if (tag == nullptr || tagIndexInTable >= expected.size()) {
        std::fprintf(out, "    PROBLEM: the table has no tag of this name, so its keys were not compared\n");
        ++problems;
        continue;
      }
      std::vector<Entry>& want = expected[tagIndexInTable];
      std::sort(want.begin(), want.end());
      if (d.unique) {
        // One entry per distinct key; it may name any record holding that key.
        std::vector<Entry> distinct;
        for (const auto& w : want)
          if (distinct.empty() || distinct.back().first != w.first) distinct.push_back(w);
        std::size_t shown = 0;
        if (distinct.size() != actual.size()) {
          std::fprintf(out, "    PROBLEM: %zu distinct keys in the records, %zu in the tag\n", distinct.size(), actual.size());
          ++viewProblems;
        }
        for (std::size_t i = 0; i < std::min(distinct.size(), actual.size()) && shown < 10; ++i) {
          if (distinct[i].first != actual[i].first ||
              !std::binary_search(want.begin(), want.end(), actual[i])) {
            std::fprintf(out, "    PROBLEM: entry %zu (record %u) does not match the records\n", i + 1, actual[i].second);
            ++viewProblems;
            ++shown;
          }
        }
        continue;
      }
      // Entries in the tag must be exactly the expected ones, in order.
      std::size_t shown = 0;
      for (std::size_t i = 1; i < actual.size(); ++i) {
        if (actual[i] < actual[i - 1] && shown < 10) {
          std::fprintf(out, "    PROBLEM: keys out of order at entry %zu (record %u)\n", i + 1, actual[i].second);
          ++problems;
          ++shown;
        }
      }
      std::vector<Entry> sortedActual = actual;
      std::sort(sortedActual.begin(), sortedActual.end());
      std::vector<Entry> missing, extra;
      std::set_difference(want.begin(), want.end(), sortedActual.begin(), sortedActual.end(), std::back_inserter(missing));
      std::set_difference(sortedActual.begin(), sortedActual.end(), want.begin(), want.end(), std::back_inserter(extra));
      for (std::size_t i = 0; i < missing.size() && i < 10; ++i)
        std::fprintf(out, "    PROBLEM: record %u (key \"%s\") is missing from the tag\n", missing[i].second,
                     showKey(missing[i].first, d.characterKey).c_str());
      for (std::size_t i = 0; i < extra.size() && i < 10; ++i)
        std::fprintf(out, "    PROBLEM: the tag holds record %u with key \"%s\" that the records do not give\n",
                     extra[i].second, showKey(extra[i].first, d.characterKey).c_str());
      viewProblems += missing.size() + extra.size();
    }
  }
  lockHandle->close();  // releases the table lock
  if (problems == 0 && viewProblems == 0) {
    std::fprintf(out, "OK: %zu tags consistent with %u records\n", t->tags().size(), count);
    return consistentView ? kExitConsistent : kExitInUse;
  }
  if (problems == 0 && !consistentView) {
    std::fprintf(out, "IN USE: %zu differences between records and keys, seen while other stations were writing: "
                      "run dbfcheck again when the table is idle\n", viewProblems);
    return kExitInUse;
  }
  std::fprintf(out, "FAILED: %zu problems\n", problems + viewProblems);
  return kExitInconsistent;
}

int printKeys(const std::string& path, const std::string& tagName, std::FILE* out) {
  std::string stem = path;
  auto dot = stem.find_last_of('.');
  if (dot != std::string::npos && stem.find('/', dot) == std::string::npos) stem.resize(dot);
  const std::string indexPath = engine::io::resolveCaseInsensitive(stem + ".cdx");
  auto file = engine::cdx::CompoundIndex::open(indexPath, engine::cdx::OpenOptions{false, true, 4u << 20});
  if (!file.ok()) {
    std::fprintf(stderr, "dbfcheck: %s\n", file.status().message().c_str());
    return 2;
  }
  int tagIndex = (*file)->findTag(tagName);
  if (tagIndex < 0) {
    std::fprintf(stderr, "dbfcheck: %s has no tag %s\n", indexPath.c_str(), tagName.c_str());
    return 2;
  }
  {
    // Whether the keys are text or numbers comes from the table's key expression.
    engine::Engine e;
    e.settings().readOnly = true;
    e.settings().errOpen = false;
    auto opened = e.openTable(path);
    if (opened.ok())
      if (engine::Tag* known = (*opened)->tag(tagName))
        (void)(*file)->setCharacterKey(tagIndex, known->characterKey());
  }
  const auto& d = (*file)->tags()[static_cast<std::size_t>(tagIndex)].definition;
  if (!(*file)->beginRead().ok()) return 2;
  auto cursor = (*file)->cursor(tagIndex);
  bool positioned = false;
  engine::Status st = cursor->first(&positioned);
  while (st.ok() && positioned) {
    std::string key(reinterpret_cast<const char*>(cursor->key()), d.keyLength);
    std::fprintf(out, "%s\t%u\n", d.characterKey ? key.c_str() : showNumberKey(key).c_str(), cursor->recordNumber());
    st = cursor->next(&positioned);
  }
  (*file)->endRead();
  if (!st.ok()) {
    std::fprintf(stderr, "dbfcheck: %s\n", st.message().c_str());
    return 2;
  }
  return 0;
}

}  // namespace dbfcheck
