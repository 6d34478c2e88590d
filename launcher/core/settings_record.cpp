// settings_record.cpp: see settings_record.h.
#include "launcher/core/settings_record.h"

#include <algorithm>
#include <optional>

#include "dbtool/legacy_settings.h"
#include "dbtool/legacy_tables.h"
#include "dbtool/startup_settings.h"
#include "dbtool/text/fixed_width.h"
#include "engine/file.h"
#include "engine/table.h"
#include "launcher/core/data_files.h"
#include "launcher/core/texts.h"
#include "schema/table_schema.h"

namespace launcher {

namespace {

namespace F = schema::fields;

constexpr const char* kSettingsKey = "001";
constexpr std::size_t kVersionWidth = 5;

engine::Status assignText(engine::Table& table, std::string_view fieldName, std::string_view text) {
  engine::Field* field = table.field(fieldName);
  if (field == nullptr) return engine::Status::notFound(engine::kErrFieldName, "no field " + std::string(fieldName));
  return field->assign(dbtool::text::fitToWidth(text, static_cast<std::size_t>(field->width())));
}

// A text field's value, or nothing when the table has no such field.
std::optional<std::string_view> fieldText(engine::Table& table, std::string_view fieldName) {
  const engine::Field* field = table.field(fieldName);
  if (field == nullptr) return std::nullopt;
  return field->raw();
}

// The first five characters of a version text, padded with blanks.
std::string versionKey(std::string_view text) {
  return dbtool::text::fitToWidth(text.substr(0, std::min(text.size(), kVersionWidth)), kVersionWidth);
}

bool sameVersion(std::optional<std::string_view> stored, std::string_view program) {
  return stored.has_value() && versionKey(program) == stored->substr(0, kVersionWidth);
}

}  // namespace

bool SettingsRecord::update(const InstallationTexts& installation) const {
  (void)files::changeDirectory(m_dataDirectory);
  Code4 code;  // the engine's own defaults: the production index opens with the table
  code.setCompatibility(30);
  // A station holding the record's lock must not hold up the end of a
  // maintenance run for ever (nor a script): after about ten seconds the
  // record keeps its old values, as with any failed write.
  const int delayMs = std::max(1, code.engine().settings().lockDelayMs);
  code.setLockAttempts(std::max(1, m_lockWaitMs / delayMs));
  const std::string customer(dbtool::text::withoutLeadingBlanks(dbtool::text::withoutTrailingBlanks(cus_str)));
  const std::string footer = customer + cpText("，詳背面說明。");
  const std::string header = cpText("97年度光明燈報名單");

  bool written = false;
  engine::Table* table =
      code.engine().open(files::resolve(m_dataDirectory, std::string(schema::kSettingsTable) + ".dbf"));
  engine::Tag* tag = table == nullptr ? nullptr : table->tag(schema::kSettingsTable);
  if (tag != nullptr) {
    table->select(tag);
    auto found = table->seek(kSettingsKey);
    const bool exists = found.ok() && *found == engine::SeekOutcome::Found;
    engine::Status st = exists ? engine::Status::success() : table->appendStart();
    if (st.ok()) {
      if (!exists) {
        table->blank();
        st = assignText(*table, F::kSequence, kSettingsKey);
      }
      if (st.ok()) st = assignText(*table, F::kDataVersion, version_no);
      if (st.ok()) st = assignText(*table, F::kDataBuild, private_no);
      if (st.ok()) st = assignText(*table, F::kTraceText, installation.traceText);
      if (st.ok()) st = assignText(*table, F::kCompanyName, cus_str);
      if (st.ok()) st = assignText(*table, F::kInstallationId, installation.installationId);
      for (const std::string_view field : {F::kPageHeader, F::kPageFooter}) {
        const auto current = fieldText(*table, field);
        if (st.ok() && !current)
          st = engine::Status::notFound(engine::kErrFieldName, "no field " + std::string(field));
        if (st.ok() && (!exists || dbtool::text::isBlank(*current)))
          st = assignText(*table, field, field == F::kPageHeader ? header : footer);
      }
      if (st.ok()) st = exists ? table->write() : table->append();
      written = st.ok();
    }
    // What could not be written is dropped here, so that closing the table
    // does not wait for the lock a second time (nor write half a record).
    if (!written) (void)table->refreshRecord();
  }
  (void)code.closeAll();
  (void)files::changeDirectory(m_dataDirectory);
  return written;
}

DataVersion SettingsRecord::checkDataVersion() const {
  const std::string name(schema::kSettingsTable);
  // Nothing can be done in a directory that takes no writes: saying that
  // the versions differ would send the user to a maintenance that fails.
  if (!dbtool::isReadWriteDirectory(m_dataDirectory)) return DataVersion::NotWritable;
  for (const char* extension : {".dbf", ".cdx"}) {
    const std::string path = files::resolve(m_dataDirectory, name + extension);
    if (engine::io::exists(path) && !engine::io::File::open(path, engine::io::OpenMode::ReadWrite).ok())
      return DataVersion::NotWritable;
  }

  Code4 code;
  d0init(code);
  code.setAutoOpen(1);
  (void)files::changeDirectory(m_dataDirectory);
  bool matches = false;
  if (!files::exists(m_dataDirectory, kUpgradeMark) && files::exists(m_dataDirectory, name + ".cdx")) {
    code.setErrOpen(0);
    engine::Table* table = code.engine().open(files::resolve(m_dataDirectory, name + ".dbf"));
    engine::Tag* tag = table == nullptr ? nullptr : table->tag(schema::kSettingsTable);
    if (tag != nullptr) {
      table->select(tag);
      if (table->top().ok() && !table->eof())
        matches = sameVersion(fieldText(*table, F::kDataVersion), version_no) &&
                  sameVersion(fieldText(*table, F::kDataBuild), private_no);
    }
  }
  (void)code.closeAll();
  (void)files::changeDirectory(m_dataDirectory);
  return matches ? DataVersion::Matches : DataVersion::Differs;
}

bool SettingsRecord::markUpgradeStarted() const {
  const std::string path = files::join(m_dataDirectory, kUpgradeMark);
  auto mark = engine::io::File::open(path, engine::io::OpenMode::CreateTruncate);
  if (!mark.ok() || !mark->sync().ok()) return false;
  mark->close();
  return files::syncDirectory(m_dataDirectory).ok();
}

bool SettingsRecord::markUpgradeCompleted() const {
  if (!engine::io::removeFile(files::resolve(m_dataDirectory, kUpgradeMark)).ok()) return false;
  (void)files::syncDirectory(m_dataDirectory);
  return !files::exists(m_dataDirectory, kUpgradeMark);
}

}  // namespace launcher
