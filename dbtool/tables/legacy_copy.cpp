// legacy_copy.cpp: appending and overwriting records with copies of another
// table's current record (legacy_tables.h, dbtool/record_copy.h).
#include <cstdarg>
#include <string>
#include <vector>

#include "dbtool/legacy_tables.h"
#include "dbtool/record_copy.h"
#include "objects/legacy_codes.h"

// Appends a new record to target and fills it from source's current record, matching fields by
// name. Field-name errors are switched off for the whole append and the saved setting is put back
// on every path past the null check.
void apd_rec2(Code4* code, DATA4St* target, DATA4St* source) {
  if (code == nullptr || target == nullptr || source == nullptr) return;
  engine::Settings& s = code->engine().settings();
  const bool savedFieldErrors = s.fieldNameErrors;
  s.fieldNameErrors = false;
  // When the append cannot start, the blank and copy steps are skipped and only the failure is
  // reported below.
  engine::Status st = target->appendStart();
  if (st.ok()) {
    // Blanking first means target fields with no same-named source field stay empty instead of
    // holding whatever the buffer had before.
    target->blank();
    dbtool::copyFieldsByName(*target, *source);
    st = target->append();
  }
  if (!st.ok()) (void)dbtool::legacy::fromStatus(code->engine(), st);
  s.fieldNameErrors = savedFieldErrors;
}

// Overwrites target's current record in place with no append. The field-name error setting is used
// as it stands.
void rep_rec2(Code4* code, DATA4St* target, DATA4St* source) {
  if (code == nullptr || target == nullptr || source == nullptr) return;
  dbtool::copyFieldsByName(*target, *source);
}

void rep_rec2(Code4* code, DATA4St* target, DATA4St* source, const char* excluded, ...) {
  std::vector<std::string> names;
  va_list args;
  va_start(args, excluded);
  // The name list ends at the first null pointer, so a null excluded gives an empty list. Example:
  // rep_rec2(c, t, s, "ID", "STAMP", nullptr) copies every matching field except ID and STAMP.
  for (const char* n = excluded; n != nullptr; n = va_arg(args, const char*)) names.emplace_back(n);
  va_end(args);
  if (code == nullptr || target == nullptr || source == nullptr) return;
  dbtool::copyFieldsByName(*target, *source, names);
}

void rep_fid2(DATA4St* target, DATA4St* source, const char* sourceField, const char* targetField) {
  if (target == nullptr || source == nullptr || sourceField == nullptr) return;
  // Field-name errors stay on: a missing field is reported by the engine.
  engine::Field* from = source->field(std::string_view(sourceField));
  // A null targetField means the target field has the same name as the source field.
  engine::Field* to = target->field(std::string_view(targetField != nullptr ? targetField : sourceField));
  if (from == nullptr || to == nullptr) return;
  engine::Status st = dbtool::copyField(*to, *from);
  if (!st.ok()) (void)dbtool::legacy::fromStatus(target->engine(), st);
}
