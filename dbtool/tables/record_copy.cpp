// record_copy.cpp: see dbtool/record_copy.h.
#include "dbtool/record_copy.h"

#include <algorithm>

namespace dbtool {

// Memo fields are copied through their contents. When reading the memo fails, that status is
// returned and target is left unassigned.
engine::Status copyField(engine::Field& target, const engine::Field& source) {
  if (source.isMemo()) {
    auto contents = source.memo();
    if (!contents.ok()) return contents.status();
    return target.assign(*contents);
  }
  return target.assignField(source);
}

// Source fields are numbered from 1 and looked up in target by name, where 0 means target has no
// such field. Exclusions are compared with target's field name, case included. A failed copy is
// reported and the loop goes on to the next field.
void copyFieldsByName(engine::Table& target, engine::Table& source, const std::vector<std::string>& excluded) {
  for (int i = 1; i <= source.fieldCount(); ++i) {
    const engine::Field* from = source.field(i);
    if (from->type() == '0') continue;  // the hidden null-flag field belongs to its own table
    const int number = target.fieldNumber(from->name());
    if (number == 0) continue;
    engine::Field* to = target.field(number);
    if (std::find(excluded.begin(), excluded.end(), to->name()) != excluded.end()) continue;
    engine::Status st = copyField(*to, *from);
    if (!st.ok()) (void)target.engine().report(st);
  }
}

}  // namespace dbtool
