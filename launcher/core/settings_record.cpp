// settings_record.cpp: see settings_record.h.
#include "launcher/core/settings_record.h"

#include "dbtool/legacy_settings.h"
#include "dbtool/legacy_tables.h"
#include "dbtool/text/fixed_width.h"
#include "engine/table.h"
#include "launcher/core/data_files.h"
#include "launcher/core/texts.h"
#include "schema/table_schema.h"

namespace launcher {

namespace {

constexpr const char* kSettingsKey = "001";
constexpr std::size_t kVersionWidth = 5;
constexpr int kLockAttempts = 100;  // x the engine's pause between tries (100 ms)

engine::Status assignText(engine::Table& table, const char* fieldName, std::string_view text) {
  engine::Field* field = table.field(fieldName);
  if (field == nullptr) return engine::Status::notFound(engine::kErrFieldName, std::string("no field ") + fieldName);
  return field->assign(dbtool::text::fitToWidth(text, static_cast<std::size_t>(field->width())));
}

// The first five characters of a version text, padded with blanks.
std::string versionKey(std::string_view text) {
  return dbtool::text::fitToWidth(text.substr(0, std::min(text.size(), kVersionWidth)), kVersionWidth);
}

}  // namespace

bool SettingsRecord::update(const InstallationTexts& installation) const {
  (void)files::changeDirectory(m_dataDirectory);
  Code4 code;  // the engine's own defaults: the production index opens with the table
  code.setCompatibility(30);
  // A station holding the record's lock must not hold up the end of a
  // maintenance run for ever (nor a script): after about ten seconds the
  // record keeps its old values, as with any failed write.
  code.setLockAttempts(kLockAttempts);
  const std::string customer(dbtool::text::withoutLeadingBlanks(dbtool::text::withoutTrailingBlanks(cus_str)));
  const std::string footer = customer + cpText("，詳背面說明。");
  const std::string header = cpText("97年度光明燈報名單");

  bool written = false;
  engine::Table* table = code.engine().open(files::resolve(m_dataDirectory, std::string(schema::kSettingsTable) + ".dbf"));
  engine::Tag* tag = table == nullptr ? nullptr : table->tag(schema::kSettingsTable);
  if (tag != nullptr) {
    table->select(tag);
    auto found = table->seek(kSettingsKey);
    const bool exists = found.ok() && *found == engine::SeekOutcome::Found;
    engine::Status st = exists ? engine::Status::success() : table->appendStart();
    if (st.ok()) {
      if (!exists) {
        table->blank();
        st = assignText(*table, "SEQ_NO", kSettingsKey);
      }
      if (st.ok()) st = assignText(*table, "ELS_VER", version_no);
      if (st.ok()) st = assignText(*table, "PRI_VER", private_no);
      if (st.ok()) st = assignText(*table, "TRACE_STR", installation.traceText);
      if (st.ok()) st = assignText(*table, "CUS_STR", cus_str);
      if (st.ok()) st = assignText(*table, "MASTER_ID", installation.installationId);
      if (st.ok() && (!exists || dbtool::text::isBlank(table->field("PAGE_HDR")->raw())))
        st = assignText(*table, "PAGE_HDR", header);
      if (st.ok() && (!exists || dbtool::text::isBlank(table->field("PAGE_FTR")->raw())))
        st = assignText(*table, "PAGE_FTR", footer);
      if (st.ok()) st = exists ? table->write() : table->append();
      written = st.ok();
    }
  }
  (void)code.closeAll();
  (void)files::changeDirectory(m_dataDirectory);
  return written;
}

bool SettingsRecord::dataVersionMatches() const {
  Code4 code;
  d0init(code);
  code.setAutoOpen(1);
  (void)files::changeDirectory(m_dataDirectory);
  bool matches = false;
  const std::string name(schema::kSettingsTable);
  if (files::exists(m_dataDirectory, name + ".cdx")) {
    code.setErrOpen(0);
    engine::Table* table = code.engine().open(files::resolve(m_dataDirectory, name + ".dbf"));
    engine::Tag* tag = table == nullptr ? nullptr : table->tag(schema::kSettingsTable);
    if (tag != nullptr) {
      table->select(tag);
      if (table->top().ok() && !table->eof()) {
        matches = versionKey(version_no) == table->field("ELS_VER")->raw().substr(0, kVersionWidth) &&
                  versionKey(private_no) == table->field("PRI_VER")->raw().substr(0, kVersionWidth);
      }
    }
  }
  (void)code.closeAll();
  (void)files::changeDirectory(m_dataDirectory);
  return matches;
}

}  // namespace launcher
