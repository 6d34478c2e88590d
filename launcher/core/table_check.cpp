// table_check.cpp: see table_check.h.
#include "launcher/core/table_check.h"

#include "dbtool/code_page.h"
#include "dbtool/legacy_tables.h"
#include "launcher/core/data_files.h"
#include "launcher/core/production_index_flag.h"
#include "launcher/core/texts.h"

namespace launcher {

namespace {

// Unlike the closeTable in structure_upgrade.cpp, this leaves the caller's pointer as it was, so
// callers reset it themselves where they reuse it.
void closeTable(Code4& code, DATA4St* table) {
  if (table == nullptr) return;
  (void)table->close();
  code.engine().forget(table);
}

}  // namespace

int TableCheck::run(int mode, CheckHost& host) const {
  // The access mode is reset to shared after every runSteps outcome, including its early -1
  // returns. Keep mode and table creation switch it to exclusive.
  const int result = runSteps(mode, host);
  host.code().setAccessMode(0);
  return result;
}

int TableCheck::createIndexOver(DATA4St* table, CheckHost& host) const {
  // The flag goes back on only when the engine has the complete index in
  // place (see production_index_flag.h).
  if (!clearProductionIndexFlag(table->path()).ok()) return -1;
  auto index = table->createIndex(m_table.tags);
  if (!index.ok()) {
    host.code().engine().report(index.status());
    return -1;
  }
  return 0;
}

int TableCheck::runSteps(int mode, CheckHost& host) const {
  Code4& code = host.code();
  const std::string name(m_table.name);
  if (mode == kKeepOpen) code.setAccessMode(1);
  host.announce(cpText("檢查 ") + name + " ");

  if (!files::exists(".", name + ".dbf")) {
    host.clear();
    host.announce(cpText("資料檔  ") + name + cpText(".DBF 產生中!"));
    code.setAccessMode(1);
    // The new data file takes the active code page.
    code.engine().settings().codePage = dbtool::activeCodePage();
    DATA4St* table = code.engine().create(name + ".dbf", m_table.fields);
    if (table == nullptr) return -1;
    // An index file of that name left without its table is replaced.
    const int savedSafety = code.safety();
    // Safety is turned off only for this build, so an index file left without its table is
    // overwritten. It is restored whether or not the build succeeds.
    code.setSafety(0);
    auto index = table->createIndex(m_table.tags);
    code.setSafety(savedSafety);
    if (!index.ok()) {
      code.engine().report(index.status());
      return -1;
    }
    host.clear();
    host.clear();
    closeTable(code, table);
  } else {
    DATA4St* table = nullptr;
    TAG4St* tag = nullptr;
    // A negative net_use1 result is a failed open. The site's unit and line are passed for its
    // fault report.
    if (net_use1(&code, &table, &tag, name.c_str(), m_site.sourceUnit, m_site.firstOpenLine) < 0) return -1;
    if (!files::exists(".", name + ".cdx")) {
      closeTable(code, table);
      // The table is opened again, exclusively, before the missing index is built.
      code.setAccessMode(1);
      table = nullptr;
      if (net_use1(&code, &table, &tag, name.c_str(), m_site.sourceUnit, m_site.indexReopenLine) < 0) return -1;
      host.clear();
      host.announce(cpText("索引檔  ") + name + cpText(".CDX 產生中!"));
      if (createIndexOver(table, host) != 0) return -1;
      host.clear();
    }
    host.clear();
    closeTable(code, table);
  }

  if (mode == kKeepOpen) {
    // The table is opened again after every earlier close, with autoOpen set so its production
    // index opens with it. Both settings are reset before the null check.
    code.setAutoOpen(1);
    code.setAccessMode(1);
    DATA4St* table = code.engine().open(files::resolve(".", name + ".dbf"));
    code.setAutoOpen(0);
    code.setAccessMode(0);
    if (table == nullptr) return -1;
    host.keep(table, table->selected());
  }
  return 0;
}

}  // namespace launcher
