// launcher_fixture.h: common ground of the launcher work tests: a fresh data
// directory made current, the launcher's version block and library settings,
// a scripted message box, a progress display that records every status (and
// presses "取消" on a chosen status), scripted questions, the table register,
// helpers to build tables in old layouts and read files back, and to run the
// built programs (qmt-admin, dbfcheck).
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <deque>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <memory>
#include <string>
#include <vector>

#include "dbtool/code_page.h"
#include "dbtool/legacy_exports.h"
#include "dbtool/message_box.h"
#include "support/scripted_prompts.h"
#include "engine/engine.h"
#include "engine/table.h"
#include "launcher/core/file_maintenance.h"
#include "launcher/core/progress_sink.h"
#include "launcher/core/table_register.h"
#include "launcher/core/version_block.h"
#include "schema/table_schema.h"
#include "support/temp_dir.h"
#include "support/current_directory.h"

namespace launchertest {

struct FatalExit : std::runtime_error {
  explicit FatalExit(int) : std::runtime_error("fatal exit") {}
};
inline void throwOnFatalExit(int code) { throw FatalExit(code); }

// Every status of every display made, in UTF-8; cancel pressed when the
// n-th status containing a chosen text is shown.
class RecordingProgress;

class RecordingProgressFactory : public launcher::ProgressFactory {
 public:
  std::unique_ptr<launcher::ProgressSink> create(const std::string& caption) override;

  void pressCancelOn(std::string utf8Text, int occurrence = 1) {
    m_cancelText = std::move(utf8Text);
    m_cancelOccurrence = occurrence;
    m_seen = 0;
    m_pressed = false;
  }
  bool sawStatus(const std::string& utf8Part) const {
    for (const auto& s : statuses)
      if (s.find(utf8Part) != std::string::npos) return true;
    return false;
  }

  std::vector<std::string> captions;
  std::vector<std::string> statuses;
  int alerts = 0;
  int openDisplays = 0;

 private:
  friend class RecordingProgress;
  std::string m_cancelText;
  int m_cancelOccurrence = 0;
  int m_seen = 0;
  bool m_pressed = false;
};

class RecordingProgress : public launcher::ProgressSink {
 public:
  explicit RecordingProgress(RecordingProgressFactory& owner) : m_owner(owner) { ++m_owner.openDisplays; }
  ~RecordingProgress() override { --m_owner.openDisplays; }
  void status(const std::string& text) override {
    const std::string utf8 = dbtool::toUtf8(text);
    m_owner.statuses.push_back(utf8);
    if (!m_owner.m_cancelText.empty() && utf8.find(m_owner.m_cancelText) != std::string::npos &&
        ++m_owner.m_seen == m_owner.m_cancelOccurrence)
      m_owner.m_pressed = true;
  }
  void setRange(long, long) override {}
  void setPosition(long) override {}
  bool cancelRequested() override {
    const bool pressed = m_owner.m_pressed;
    m_owner.m_pressed = false;
    return pressed;
  }
  void alert() override { ++m_owner.alerts; }

 private:
  RecordingProgressFactory& m_owner;
};

inline std::unique_ptr<launcher::ProgressSink> RecordingProgressFactory::create(const std::string& caption) {
  captions.push_back(dbtool::toUtf8(caption));
  return std::make_unique<RecordingProgress>(*this);
}


inline std::string fileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

inline void writeBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

inline std::string trimmed(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  std::size_t b = 0;
  while (b < s.size() && s[b] == ' ') ++b;
  return s.substr(b);
}

// One record: deleted mark and trimmed field values by name.
struct Row {
  bool deleted = false;
  std::map<std::string, std::string> values;
  bool operator==(const Row&) const = default;
};

inline void PrintTo(const Row& row, std::ostream* os) {
  *os << (row.deleted ? "*{" : "{");
  for (const auto& [name, value] : row.values) *os << name << "=" << value << " ";
  *os << "}";
}

// Creates `path` with the given fields, tags and rows (a missing value stays
// blank), then closes it.
inline void makeTable(const std::string& path, const std::vector<engine::FieldSpec>& fields,
                      const std::vector<engine::TagSpec>& tags, const std::vector<Row>& rows) {
  engine::Engine e;
  e.settings().safety = false;
  engine::Table* t = e.create(path, fields, tags);
  ASSERT_NE(t, nullptr) << e.lastErrorMessage();
  for (const Row& row : rows) {
    ASSERT_TRUE(t->appendStart().ok());
    t->blank();
    for (const auto& [name, value] : row.values) ASSERT_TRUE(t->field(name)->assign(value).ok()) << name;
    if (row.deleted) t->markDeleted();
    ASSERT_TRUE(t->append().ok());
  }
  ASSERT_EQ(e.closeAll(), 0);
}

// Every record in record order.
inline std::vector<Row> readRows(const std::string& path) {
  std::vector<Row> rows;
  engine::Engine e;
  e.settings().autoOpen = false;
  engine::Table* t = e.open(path);
  if (t == nullptr) {
    ADD_FAILURE() << "cannot open " << path << ": " << e.lastErrorMessage();
    return rows;
  }
  for (std::uint32_t r = 1; r <= t->recordCount(); ++r) {
    EXPECT_TRUE(t->go(r).ok());
    Row row;
    row.deleted = t->deleted();
    for (int i = 1; i <= t->fieldCount(); ++i) row.values[t->field(i)->name()] = trimmed(t->field(i)->str());
    rows.push_back(std::move(row));
  }
  (void)e.closeAll();
  return rows;
}

// The tags of a table's production index as "NAME|key|filter|d" (d: 1 when
// descending), in index order; empty when it cannot be opened.
inline std::vector<std::string> tagSummary(const std::string& dataPath) {
  std::vector<std::string> out;
  engine::Engine e;
  e.settings().readOnly = true;
  engine::Table* t = e.open(dataPath);
  if (t == nullptr) return out;
  for (const engine::Tag* tag : t->tags())
    out.push_back(tag->name() + "|" + tag->expression() + "|" + tag->filter() + "|" + (tag->descending() ? "1" : "0"));
  (void)e.closeAll();
  return out;
}

inline std::vector<std::string> schemaTagSummary(std::string_view table) {
  std::vector<std::string> out;
  for (const auto& tag : schema::findTable(table)->tags)
    out.push_back(tag.name + "|" + tag.expression + "|" + tag.filter + "|" + (tag.descending ? "1" : "0"));
  return out;
}

// Number of keys in each tag, walking it in order; -1 when the index cannot
// be opened with its table.
inline std::vector<long> keysPerTag(const std::string& dataPath) {
  std::vector<long> out;
  engine::Engine e;
  e.settings().readOnly = true;
  engine::Table* t = e.open(dataPath);
  if (t == nullptr) return {-1};
  for (engine::Tag* tag : t->tags()) {
    t->select(tag);
    long n = 0;
    for (engine::Status st = t->top(); st.ok() && !t->eof(); ++n) {
      auto moved = t->skip(1);
      if (!moved.ok()) return {-1};
    }
    out.push_back(n);
  }
  (void)e.closeAll();
  return out;
}

// One run of a built program (qmt-admin, dbfcheck): exit status and what it
// printed on standard output and error.
struct ProgramRun {
  int exitCode = -1;
  std::string output;
  bool says(const std::string& text) const { return output.find(text) != std::string::npos; }
};

// Runs build/bin/`program` with `arguments` (a shell command line; standard
// input from /dev/null, so nothing waits for an answer).
inline ProgramRun runProgram(const std::string& program, const std::string& arguments) {
  ProgramRun r;
  const std::string command = testsupport::binDir() + "/" + program + " " + arguments + " 2>&1 </dev/null";
  FILE* p = ::popen(command.c_str(), "r");
  if (p == nullptr) return r;
  char buf[4096];
  while (std::size_t n = std::fread(buf, 1, sizeof buf, p)) r.output.append(buf, n);
  const int status = ::pclose(p);
  r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

// dbfcheck's exit status for a table: 0 sound, 1 inconsistent, 2 unreadable.
inline int dbfcheckStatus(const std::string& tablePath) { return runProgram("dbfcheck", tablePath).exitCode; }

inline long liveRecords(const std::vector<Row>& rows) {
  long n = 0;
  for (const Row& r : rows) n += r.deleted ? 0 : 1;
  return n;
}

class LauncherTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_inDataDirectory = std::make_unique<testsupport::CurrentDirectory>(dir.path());
    dbtool::setMessageBox(&box);
    dbtool::setFatalExitHook(&throwOnFatalExit);
    dbtool::resetFaultCount();
    launcher::loadVersionBlock();
    prc_init1(".\\MOR_VAT", 96);
    box.clear();
    tables.registerTables(dir.path());
  }
  void TearDown() override {
    dbtool::resetFaultCount();
    dbtool::setFatalExitHook(nullptr);
    dbtool::setMessageBox(nullptr);
    m_inDataDirectory.reset();
  }

  launcher::MaintenanceOutcome maintain(launcher::MaintenanceOption option) {
    launcher::FileMaintenance maintenance(dir.path(), tables, progress, questions);
    maintenance.setPauseMs(0);
    return maintenance.run(option);
  }

  // UTF-8 texts of the boxes shown so far.
  std::vector<std::string> shownTexts() const {
    std::vector<std::string> out;
    for (const auto& m : box.shown()) out.push_back(m.text);
    return out;
  }
  bool shown(const std::string& utf8Part) const {
    for (const auto& m : box.shown())
      if (m.text.find(utf8Part) != std::string::npos) return true;
    return false;
  }
  std::string table(const std::string& name) const { return dir.file(name + ".dbf"); }
  std::string index(const std::string& name) const { return dir.file(name + ".cdx"); }

  // Every file of the data directory (not TEMP) and its bytes.
  std::map<std::string, std::string> snapshot() const {
    std::map<std::string, std::string> files;
    for (const auto& def : schema::allTables())
      for (const char* ext : {".dbf", ".cdx"}) {
        const std::string path = dir.file(std::string(def.name) + ext);
        if (::access(path.c_str(), F_OK) == 0) files[std::string(def.name) + ext] = fileBytes(path);
      }
    return files;
  }

  testsupport::TempDir dir;
  testsupport::ScriptedPrompts box;
  RecordingProgressFactory progress;
  // The work's questions, apart from the boxes of msg(): their own answers.
  testsupport::ScriptedPrompts questions;
  launcher::TableRegister tables;

 private:
  std::unique_ptr<testsupport::CurrentDirectory> m_inDataDirectory;
};

}  // namespace launchertest
