// legacy_open.cpp: engine handle set-up, opening and selecting tables,
// choosing the index order (legacy_tables.h).
#include <strings.h>
#include <unistd.h>

#include <string>

#include "dbtool/legacy_report.h"
#include "dbtool/legacy_settings.h"
#include "dbtool/legacy_tables.h"
#include "dbtool/record_count_repair.h"
#include "engine/file.h"
#include "tables/call_site.h"
#include "tables/table_helpers.h"

namespace {

// Source names the fault report shows for this part of the library.
constexpr const char* kOrderSource = "..\\p0order";
constexpr unsigned kTagNumberLine = 49;
constexpr unsigned kTagNameLine = 71;
constexpr unsigned kPositionLine = 106;

constexpr const char* kEngineErrorLog = "c4err.log";

}  // namespace

namespace dbtool {

TAG4St* defaultTag(DATA4St* table) {
  if (table == nullptr) return nullptr;
  return table->selected() != nullptr ? table->selected() : table->firstTag();
}

std::string withTableExtension(const std::string& name) {
  const auto slash = name.find_last_of('/');
  const auto dot = name.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return name + ".dbf";
  return name;
}

}  // namespace dbtool

void d0init(Code4& code) {
  (void)code.init();
  engine::Settings& s = code.engine().settings();
  s.autoOpen = false;
  s.accessMode = 0;
  s.readOnly = false;
  s.errOpen = true;
  s.fieldNameErrors = true;
  // Several stations share the tables: every lock request waits between
  // tries rather than spinning.
  s.lockDelayMs = 100;
  // The log is named once, at initialisation, in the directory current then.
  char cwd[4096];
  std::string log = kEngineErrorLog;
  if (::getcwd(cwd, sizeof cwd) != nullptr) log = std::string(cwd) + "/" + kEngineErrorLog;
  code.engine().setErrorLog(log);
  // This engine keeps no transaction log: there is nothing to switch off.
}

int d0initialize(Code4& code, int, int, int, int, long) {
  d0init(code);
  return 0;
}

int net_use1(Code4* code, DATA4St** data, TAG4St** tag, const char* name, const char* sourceFile, unsigned line) {
  if (code == nullptr || name == nullptr) return -1;
  engine::Settings& s = code->engine().settings();
  const int savedAttempts = s.lockAttempts;
  s.lockAttempts = -1;
  s.errOpen = false;
  dbtool::setDebugInfo(std::string("net_use(") + name + ")");
  dbtool::recordCallSite(sourceFile, line);

  const std::string path = dbtool::withTableExtension(name);
  if (engine::io::exists(engine::io::resolveCaseInsensitive(path))) (void)checkDbfHeader(*code, path.c_str());
  DATA4St* table = code->engine().open(path);
  if (table != nullptr) {
    (void)table->top();
    if (data != nullptr) *data = table;
    if (tag != nullptr) *tag = dbtool::defaultTag(table);
  }

  s.lockAttempts = savedAttempts;
  s.errOpen = true;
  dbtool::clearDebugInfo();
  return table != nullptr ? 0 : -1;
}

int d0use_excl(Code4* code, DATA4St** data, const char* name) {
  if (code == nullptr) return -1;
  engine::Settings& s = code->engine().settings();
  const bool savedErrOpen = s.errOpen;
  const int savedMode = s.accessMode;
  s.accessMode = 1;
  s.errOpen = false;
  DATA4St* table = name == nullptr ? nullptr : code->engine().open(name);
  if (data != nullptr) *data = table;
  s.errOpen = savedErrOpen;
  s.accessMode = savedMode;
  return table != nullptr ? 0 : -1;
}

void select1(Code4* code, DATA4St** data, TAG4St** tag, const char* alias, const char* sourceFile, unsigned line) {
  dbtool::recordCallSite(sourceFile, line);
  DATA4St* table = code == nullptr || alias == nullptr ? nullptr : code->engine().findAlias(alias);
  if (data != nullptr) *data = table;
  if (tag != nullptr) *tag = dbtool::defaultTag(table);
}

void select1(Code4* code, DATA4St** data, TAG4St** tag, int position, const char* sourceFile, unsigned line) {
  dbtool::recordCallSite(sourceFile, line);
  if (code == nullptr) return;
  const auto& open = code->engine().openTables();
  if (open.empty()) return;
  if (position < 1 || static_cast<std::size_t>(position) > open.size()) {
    dbtool::internalFault("l!=k", kOrderSource, kPositionLine);
    if (data != nullptr) *data = nullptr;
    if (tag != nullptr) *tag = nullptr;
    return;
  }
  DATA4St* table = open[static_cast<std::size_t>(position - 1)];
  if (data != nullptr) *data = table;
  if (tag != nullptr) *tag = dbtool::defaultTag(table);
}

TAG4St* order1(DATA4St* data, int tagNumber) {
  if (data == nullptr) return nullptr;
  if (tagNumber == 0) {
    data->select(nullptr);
    return nullptr;
  }
  const auto& tags = data->tags();
  if (tags.empty()) return nullptr;
  if (tagNumber < 0 || static_cast<std::size_t>(tagNumber) > tags.size()) {
    dbtool::internalFault("beg_tag==NULL", kOrderSource, kTagNumberLine);
    return nullptr;
  }
  TAG4St* tag = tags[static_cast<std::size_t>(tagNumber - 1)];
  data->select(tag);
  return tag;
}

TAG4St* order1(DATA4St* data, const char* tagName) {
  if (data == nullptr) return nullptr;
  TAG4St* tag = tagName == nullptr ? nullptr : data->tag(tagName);
  if (tag == nullptr) {
    dbtool::internalFault("tag == NULL", kOrderSource, kTagNameLine);
    return nullptr;
  }
  data->select(tag);
  return tag;
}

int get_are1(Code4* code, const char* alias) {
  if (code == nullptr || alias == nullptr) return -1;
  const auto& open = code->engine().openTables();
  for (std::size_t i = 0; i < open.size(); ++i)
    if (::strcasecmp(open[i]->alias().c_str(), alias) == 0) return static_cast<int>(i + 1);
  return -1;
}

int cal_open2(Code4* code) {
  if (code == nullptr) return 0;
  int files = 0;
  for (DATA4St* t : code->engine().openTables()) files += dbtool::defaultTag(t) != nullptr ? 2 : 1;
  return files;
}

short checkDbfHeader(Code4& code, const char* fileName) {
  if (fileName == nullptr) return 0;
  auto checked = dbtool::checkRecordCount(fileName, code.readOnly() != 0);
  if (!checked.ok()) {
    // A file that cannot be opened is left to the open that follows.
    if (checked.status().engineError() == engine::kErrOpen) return 0;
    return static_cast<short>(checked.status().engineError());
  }
  // Records missing from the file, or bytes cut from its end, go into the
  // engine's error log (the callers of this export show nothing); the
  // handle's error code stays as it was.
  const dbtool::RecordCountReport& r = *checked;
  if (r.countAfter < r.countBefore || !r.setAsidePath.empty()) {
    const int savedError = code.engine().errorCode();
    (void)code.engine().report(engine::Status::corruption(
        engine::kErrData,
        std::string(fileName) + ": record count " + std::to_string(r.countBefore) + " repaired to " +
            std::to_string(r.countAfter) +
            (r.setAsidePath.empty() ? std::string()
                                    : ", " + std::to_string(r.setAsideBytes) +
                                          " bytes after the records set aside in " + r.setAsidePath)));
    code.engine().setErrorCode(savedError);
  }
  // 1: the count disagrees and nothing (or not all) could be written, in
  // read-only mode or while another program has the table open.
  const dbtool::RecordCountCheck outcome = checked->outcome;
  return outcome == dbtool::RecordCountCheck::MismatchReadOnly || outcome == dbtool::RecordCountCheck::MismatchInUse
             ? 1
             : 0;
}
