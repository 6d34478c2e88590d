// table_fixture.h: small helpers shared by the table tests: a fresh data
// directory, a table of customers with a few tags, and record access by name.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/table.h"
#include "support/temp_dir.h"

namespace tabletest {

inline const std::vector<engine::FieldSpec>& customerFields() {
  static const std::vector<engine::FieldSpec> fields = {
      {"V_NO", 'C', 5, 0}, {"V_NAME", 'C', 14, 0}, {"V_OTEL", 'C', 10, 0}, {"AMOUNT", 'N', 8, 2}};
  return fields;
}

inline const std::vector<engine::TagSpec>& customerTags() {
  static const std::vector<engine::TagSpec> tags = {
      {"VND_MAST", "V_NO", ".NOT. DELETED()", false, false},
      {"VND_OTEL", "V_OTEL", ".NOT. DELETED()", false, false},
      {"VND_DESC", "V_NO", "", false, true}};
  return tags;
}

inline void addCustomer(engine::Table* t, const std::string& no, const std::string& name, const std::string& tel,
                        double amount = 0) {
  ASSERT_TRUE(t->appendStart().ok());
  t->blank();
  ASSERT_TRUE(t->field("V_NO")->assign(no).ok());
  ASSERT_TRUE(t->field("V_NAME")->assign(name).ok());
  ASSERT_TRUE(t->field("V_OTEL")->assign(tel).ok());
  ASSERT_TRUE(t->field("AMOUNT")->assignDouble(amount).ok());
  ASSERT_TRUE(t->append().ok());
}

inline std::string trimmed(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// Field values of every record reached by walking the selected order.
inline std::vector<std::string> walk(engine::Table* t, const char* field) {
  std::vector<std::string> out;
  EXPECT_TRUE(t->top().ok());
  while (!t->eof()) {
    out.push_back(trimmed(t->field(field)->str()));
    auto r = t->skip(1);
    EXPECT_TRUE(r.ok());
    if (!r.ok()) break;
  }
  return out;
}

}  // namespace tabletest
