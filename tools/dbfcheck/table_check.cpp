// table_check.cpp: see table_check.h. Terms follow docs/formats/dbf.md and
// docs/formats/cdx.md.
#include "dbfcheck/table_check.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "cdx/compound_index.h"
#include "dbf/dbf_header.h"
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

void printHeader(const std::string& path, std::FILE* out, bool* ok) {
  auto file = engine::io::File::open(path, engine::io::OpenMode::ReadOnly);
  if (!file.ok()) return;
  std::vector<std::uint8_t> bytes(65536);
  std::size_t got = 0;
  if (!file->readAt(0, bytes.data(), bytes.size(), &got).ok()) return;
  auto header = engine::dbf::DbfHeader::decode(bytes.data(), got, path);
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
  if (size.ok()) {
    const std::uint64_t expected = h.headerLength + static_cast<std::uint64_t>(h.recordCount) * h.recordLength;
    std::fprintf(out, "  file size      %llu\n", static_cast<unsigned long long>(*size));
    if (*size != expected && *size != expected + 1) {
      std::fprintf(out, "  PROBLEM: the file size %llu disagrees with the header (%llu + end mark)\n",
                   static_cast<unsigned long long>(*size), static_cast<unsigned long long>(expected));
      *ok = false;
    }
  }
  std::fprintf(out, "Fields\n  %-3s %-10s %-4s %5s %3s %6s\n", "#", "name", "type", "width", "dec", "offset");
  int n = 1;
  for (const auto& f : h.fields)
    std::fprintf(out, "  %-3d %-10s %-4c %5u %3u %6u\n", n++, f.name.c_str(), f.type, f.width, f.decimals, f.offset);
}

}  // namespace

int inspectTable(const std::string& path, std::FILE* out) {
  bool ok = true;
  printHeader(path, out, &ok);

  engine::Engine e;
  e.settings().readOnly = true;
  e.settings().autoOpen = true;
  e.settings().errOpen = false;
  auto opened = e.openTable(path);
  if (!opened.ok()) {
    std::fprintf(out, "ERROR: %s (engine error %d)\n", opened.status().message().c_str(), opened.status().engineError());
    return 2;
  }
  engine::Table* t = *opened;
  const std::uint32_t count = t->recordCount();
  std::uint32_t deletedCount = 0;

  // Expected entries of every tag, from the records.
  std::vector<std::vector<Entry>> expected(t->tags().size());
  for (std::uint32_t r = 1; r <= count; ++r) {
    if (!t->go(r).ok()) {
      std::fprintf(out, "ERROR: record %u cannot be read\n", r);
      return 2;
    }
    if (t->deleted()) ++deletedCount;
    for (std::size_t i = 0; i < t->tags().size(); ++i) {
      engine::Tag* tag = t->tags()[i];
      if (tag->currentPassesFilter()) expected[i].emplace_back(tag->currentKey(), r);
    }
  }
  std::fprintf(out, "Records: %u (%u marked deleted)\n", count, deletedCount);
  if (t->indexes().empty()) std::fprintf(out, "No index\n");
  std::size_t problems = 0;
  for (const auto& index : t->indexes()) {
    std::fprintf(out, "Index %s\n", index->path().c_str());
    auto file = engine::cdx::CompoundIndex::open(index->path(), engine::cdx::OpenOptions{false, true, 4u << 20});
    if (!file.ok()) {
      std::fprintf(out, "  ERROR: %s\n", file.status().message().c_str());
      return 2;
    }
    // The file does not record whether a tag's keys are text or numbers; the
    // table's key expressions do.
    for (std::size_t ti = 0; ti < (*file)->tags().size(); ++ti)
      if (engine::Tag* known = t->tag((*file)->tags()[ti].definition.name))
        (void)(*file)->setCharacterKey(static_cast<int>(ti), known->characterKey());
    for (std::size_t ti = 0; ti < (*file)->tags().size(); ++ti) {
      const auto& info = (*file)->tags()[ti];
      const auto& d = info.definition;
      std::fprintf(out, "  Tag %-10s key \"%s\" filter \"%s\"%s%s key length %u options 0x%02X header @%u root @%u\n",
                   d.name.c_str(), d.keyExpression.c_str(), d.filterExpression.c_str(), d.unique ? " unique" : "",
                   d.descending ? " descending" : "", d.keyLength, info.options, info.headerOffset, info.rootOffset);
      engine::Tag* tag = t->tag(d.name);
      std::size_t tagIndexInTable = 0;
      for (; tagIndexInTable < t->tags().size(); ++tagIndexInTable)
        if (t->tags()[tagIndexInTable] == tag) break;
      std::vector<Entry> actual;
      engine::cdx::TagCheckReport report;
      if (!(*file)->beginRead().ok()) return 2;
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
      if (tag == nullptr || tagIndexInTable >= expected.size()) continue;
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
          ++problems;
        }
        for (std::size_t i = 0; i < std::min(distinct.size(), actual.size()) && shown < 10; ++i) {
          if (distinct[i].first != actual[i].first ||
              !std::binary_search(want.begin(), want.end(), actual[i])) {
            std::fprintf(out, "    PROBLEM: entry %zu (record %u) does not match the records\n", i + 1, actual[i].second);
            ++problems;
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
      problems += missing.size() + extra.size();
    }
  }
  if (!ok) ++problems;
  if (problems == 0) {
    std::fprintf(out, "OK: %zu tags consistent with %u records\n", t->tags().size(), count);
    return 0;
  }
  std::fprintf(out, "FAILED: %zu problems\n", problems);
  return 1;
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
