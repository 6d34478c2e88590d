// data_fixture.h: a data directory for the data-layer tests: the suite's
// tables made with the schema in a fresh temporary directory, filled
// through a plain engine handle (so the code under test never writes its
// own fixtures), and a few readers that look at the files the same way.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include <QString>

#include "backoffice/data/text_codec.h"
#include "engine/engine.h"
#include "engine/table.h"
#include "schema/table_schema.h"
#include "support/temp_dir.h"

namespace datatest {

using Values = std::vector<std::pair<std::string, QString>>;

// Big5 bytes of a UTF-8 source text.
inline std::string big5(const QString& text) { return *backoffice::data::TextCodec(950).encode(text); }

class DataDir {
 public:
  explicit DataDir(std::vector<std::string_view> tables) {
    engine::Engine e;
    for (auto name : tables) {
      const schema::TableDefinition* def = schema::findTable(name);
      engine::Table* t = e.create(m_dir.file(std::string(name)), def->fields, def->tags);
      if (t == nullptr) ADD_FAILURE() << e.lastErrorMessage();
    }
    (void)e.closeAll();
  }

  const std::string& path() const { return m_dir.path(); }
  std::string table(std::string_view name) const { return m_dir.file(std::string(name)); }

  // Appends one record; text values go in as Big5.
  void add(std::string_view tableName, const Values& values) const {
    engine::Engine e;
    engine::Table* t = e.open(table(tableName));
    ASSERT_NE(t, nullptr) << e.lastErrorMessage();
    ASSERT_TRUE(t->appendStart().ok());
    t->blank();
    for (const auto& [field, value] : values) {
      engine::Field* f = t->field(field);
      ASSERT_NE(f, nullptr) << field;
      ASSERT_TRUE(f->assign(big5(value)).ok()) << field;
    }
    ASSERT_TRUE(t->append().ok());
    (void)e.closeAll();
  }

  // Every live record in record order, each as field -> trimmed text (decoded).
  std::vector<std::map<std::string, QString>> rows(std::string_view tableName) const {
    std::vector<std::map<std::string, QString>> out;
    engine::Engine e;
    engine::Table* t = e.open(table(tableName));
    if (t == nullptr) {
      ADD_FAILURE() << e.lastErrorMessage();
      return out;
    }
    backoffice::data::TextCodec codec(950);
    for (std::uint32_t r = 1; r <= t->recordCount(); ++r) {
      if (!t->go(r).ok() || t->deleted()) continue;
      std::map<std::string, QString> row;
      for (int i = 1; i <= t->fieldCount(); ++i) {
        std::string raw(t->field(i)->raw());
        while (!raw.empty() && raw.back() == ' ') raw.pop_back();
        while (!raw.empty() && raw.front() == ' ') raw.erase(raw.begin());
        row[t->field(i)->name()] = codec.decode(raw);
      }
      out.push_back(std::move(row));
    }
    (void)e.closeAll();
    return out;
  }

  // One field of every record in the order of `tagName` (the index as stored).
  std::vector<QString> walk(std::string_view tableName, std::string_view tagName, std::string_view field) const {
    std::vector<QString> out;
    engine::Engine e;
    engine::Table* t = e.open(table(tableName));
    if (t == nullptr) return out;
    t->select(t->tag(tagName));
    backoffice::data::TextCodec codec(950);
    for (bool ok = t->top().ok(); ok && !t->eof(); ok = t->skip(1).ok()) {
      std::string raw(t->field(field)->raw());
      while (!raw.empty() && raw.back() == ' ') raw.pop_back();
      out.push_back(codec.decode(raw));
    }
    (void)e.closeAll();
    return out;
  }

  // The whole data file, for "unchanged" checks.
  std::string bytes(std::string_view tableName) const {
    std::string out;
    if (FILE* f = std::fopen((table(tableName) + ".dbf").c_str(), "rb")) {
      char buf[4096];
      while (std::size_t n = std::fread(buf, 1, sizeof buf, f)) out.append(buf, n);
      std::fclose(f);
    }
    return out;
  }

 private:
  testsupport::TempDir m_dir;
};

}  // namespace datatest
