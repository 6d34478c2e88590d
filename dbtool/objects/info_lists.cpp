// info_lists.cpp: see info_lists.h.
#include "objects/info_lists.h"

namespace dbtool {

std::vector<engine::FieldSpec> fieldSpecs(const FIELD4INFO* fields) {
  std::vector<engine::FieldSpec> definitions;
  // The walk stops at a null list or at the first entry with a null name, so a null list gives an
  // empty result. Any nonzero nulls value becomes true.
  for (const FIELD4INFO* f = fields; f != nullptr && f->name != nullptr; ++f)
    definitions.push_back({f->name, static_cast<char>(f->type), f->len, f->dec, f->nulls != 0});
  return definitions;
}

std::vector<engine::TagSpec> tagSpecs(const TAG4INFO* tags) {
  std::vector<engine::TagSpec> definitions;
  for (const TAG4INFO* t = tags; t != nullptr && t->name != nullptr; ++t)
    definitions.push_back({t->name, t->expression != nullptr ? t->expression : "", t->filter != nullptr ? t->filter : "",
                     t->unique != 0, t->descending != 0});
  return definitions;
}

}  // namespace dbtool
