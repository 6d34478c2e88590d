// check_host.h: what a table check procedure (check_procedures.h) is given by
// its caller: the engine handle whose settings it changes, two result slots
// that keep mode fills with the open table and its selected tag, and the
// announce / clear notifications for whoever shows the check's progress.
// The file-maintenance worker implements both notifications as doing nothing;
// other hosts may show them (texts in the active code page).
#pragma once

#include <string>

#include "dbtool/legacy_types.h"
#include "dbtool/objects/code4.h"

namespace launcher {

class CheckHost {
 public:
  explicit CheckHost(Code4& code) : m_code(code) {}
  virtual ~CheckHost() = default;
  CheckHost(const CheckHost&) = delete;
  CheckHost& operator=(const CheckHost&) = delete;

  Code4& code() { return m_code; }

  // Shows `text` (e.g. "檢查 AUT_MAST "); clear() removes what was shown.
  virtual void announce(const std::string& text) { (void)text; }
  virtual void clear() {}

  // Result slots, filled by keep mode: the table (open exclusively, its
  // production index open) and the tag the engine left selected. The table
  // belongs to the engine handle; the host closes it (or all tables).
  DATA4St* keptTable() const { return m_keptTable; }
  TAG4St* keptTag() const { return m_keptTag; }
  void keep(DATA4St* table, TAG4St* tag) {
    m_keptTable = table;
    m_keptTag = tag;
  }

 private:
  Code4& m_code;
  DATA4St* m_keptTable = nullptr;
  TAG4St* m_keptTag = nullptr;
};

}  // namespace launcher
