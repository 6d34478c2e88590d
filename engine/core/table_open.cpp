// table_open.cpp: a table's life from openFile() to close(), and its catalog:
// the fields made from the header's descriptors, the tags of every open index
// with their key and filter expressions, look-ups by name, attaching,
// opening and creating index files.
// Invariants: the open-mode lock is taken before the header is read and held
// until close; a table is handed out only with a header that decoded and a
// record count the file holds; every tag's key expression parsed against
// this table's fields and gives the key length its index file states;
// m_tags lists the tags of m_indexes in index order.
// Header and descriptors: docs/formats/dbf.md ("Header", "Field
// descriptors"); tags: docs/formats/cdx.md ("File and tag headers"); the
// open-mode lock: docs/formats/locking.md.
#include <strings.h>

#include <algorithm>

#include "cdx/compound_index.h"
#include "dbf/dbf_header.h"
#include "dbf/record_store.h"
#include "engine/table.h"
#include "expr/expression.h"
#include "fpt/memo_file.h"
#include "io/file.h"
#include "io/lock_offsets.h"

namespace engine {

namespace {

bool equalsNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && ::strncasecmp(a.data(), b.data(), a.size()) == 0;
}

std::string upper(std::string s) {
  for (auto& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return s;
}

// The file name without directory and extension: the table's alias.
std::string baseName(const std::string& path) {
  auto slash = path.find_last_of('/');
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  auto dot = name.find_last_of('.');
  return dot == std::string::npos ? name : name.substr(0, dot);
}

// The path without the extension of its file name (a dot in a directory
// name is no extension).
std::string withoutExtension(const std::string& path) {
  auto slash = path.find_last_of('/');
  auto dot = path.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return path;
  return path.substr(0, dot);
}

}  // namespace

// The fields as the expression module sees them: name, type and place in
// the record buffer.
class Table::Catalog : public expr::FieldCatalog {
 public:
  explicit Catalog(const std::vector<std::unique_ptr<Field>>& fields) {
    for (const auto& f : fields) {
      expr::FieldInfo info;
      info.name = f->name();
      info.type = f->type();
      info.offset = f->m_offset;
      info.width = static_cast<std::uint16_t>(f->width());
      info.decimals = static_cast<std::uint8_t>(f->decimals());
      m_infos.push_back(std::move(info));
    }
  }
  const expr::FieldInfo* findField(std::string_view name) const override {
    for (const auto& i : m_infos)
      if (equalsNoCase(i.name, name)) return &i;
    return nullptr;
  }

 private:
  std::vector<expr::FieldInfo> m_infos;
};

// ---------------------------------------------------------------- tags and indexes

std::string Tag::currentKeyText() const {
  const Table& t = m_index->table();
  return m_key->asText(expr::RecordView{t.m_record.data(), t.m_recordNumber});
}

std::string Tag::currentKey() const {
  const Table& t = m_index->table();
  std::string out(static_cast<std::size_t>(m_keyLength), '\0');
  m_key->makeKey(expr::RecordView{t.m_record.data(), t.m_recordNumber}, reinterpret_cast<std::uint8_t*>(out.data()));
  return out;
}

bool Tag::currentPassesFilter() const {
  if (!m_filterExpr) return true;
  const Table& t = m_index->table();
  return m_filterExpr->isTrue(expr::RecordView{t.m_record.data(), t.m_recordNumber});
}

Index::~Index() = default;
const std::string& Index::path() const { return m_file->path(); }

// ---------------------------------------------------------------- opening and closing

Table::Table(Engine& engine) : m_engine(&engine) {}

Table::~Table() {
  // close() reports failures; a destructor can only try.
  if (m_store) (void)close();
}

std::uint8_t Table::version() const { return m_store->header().version; }
int Table::codePage() const { return m_store->header().codePage(); }
int Table::recordLength() const { return m_store->header().recordLength; }
int Table::headerLength() const { return m_store->header().headerLength; }

Result<std::unique_ptr<Table>> Table::openFile(Engine& engine, const std::string& requested, bool exclusive,
                                               bool readOnly) {
  std::string path = io::resolveCaseInsensitive(requested);
  auto file = io::File::open(path, readOnly ? io::OpenMode::ReadOnly : io::OpenMode::ReadWrite);
  if (!file.ok()) return file.status();
  io::File f = file.take();
  Status st = f.lock(io::kOpenModeLockOffset, 1,
                     exclusive && !readOnly ? io::LockKind::Exclusive : io::LockKind::Shared, false);
  if (!st.ok())
    return Status(StatusCode::Locked, kErrOpen,
                  path + (exclusive ? " is in use by another user" : " is opened exclusively by another user"));

  std::uint8_t fixed[32];
  std::size_t got = 0;
  ENGINE_RETURN_IF_ERROR(f.readAt(0, fixed, sizeof fixed, &got));
  if (got < 32) return Status::corruption(kErrData, path + ": file too short for a table header (" +
                                                        std::to_string(got) + " bytes)");
  std::size_t headerLength = static_cast<std::size_t>(fixed[8] | (fixed[9] << 8));
  std::vector<std::uint8_t> headerBytes(std::max<std::size_t>(headerLength, 32));
  ENGINE_RETURN_IF_ERROR(f.readAt(0, headerBytes.data(), headerBytes.size(), &got));
  auto header = dbf::DbfHeader::decode(headerBytes.data(), got, path);
  if (!header.ok()) return header.status();
  // The size after the header: a station appending meanwhile writes its record
  // before the count, so the file then holds at least what the header counts.
  auto size = f.size();
  if (!size.ok()) return size.status();
  const std::uint64_t needed = header->headerLength + static_cast<std::uint64_t>(header->recordCount) * header->recordLength;
  if (needed > *size)
    return Status::corruption(kErrData, path + ": header says " + std::to_string(header->recordCount) +
                                            " records but the file holds " +
                                            std::to_string((*size - std::min<std::uint64_t>(*size, header->headerLength)) /
                                                           header->recordLength) +
                                            " (file size " + std::to_string(*size) + ")");

  auto table = std::unique_ptr<Table>(new Table(engine));
  Table& t = *table;
  t.m_path = path;
  t.m_alias = upper(baseName(path));
  t.m_exclusive = exclusive;
  t.m_readOnly = readOnly;
  bool anyMemo = false;
  int number = 1;
  int nullBits = 0;
  for (const auto& d : header->fields) {
    auto field = std::make_unique<Field>();
    field->m_table = &t;
    field->m_name = d.name;
    field->m_type = d.type;
    field->m_width = d.width;
    field->m_decimals = d.decimals;
    field->m_offset = d.offset;
    field->m_number = number++;
    field->m_memo = d.isMemo();
    // _NullFlags bits go in field order: a V/Q field first takes its length
    // bit, then a nullable field its null bit (docs/formats/dbf.md).
    if (header->isVisualFoxPro() && d.type != '0') {
      if (d.type == 'V' || d.type == 'Q') ++nullBits;
      if ((d.flags & 0x02) != 0) field->m_nullBit = nullBits++;
    }
    anyMemo = anyMemo || field->m_memo;
    t.m_fields.push_back(std::move(field));
  }
  // Pending memos are kept per field number (1-based): slot 0 stays unused.
  t.m_pendingMemos.resize(t.m_fields.size() + 1);
  t.m_memoAssigned.assign(t.m_fields.size() + 1, false);
  t.m_catalog = std::make_unique<Catalog>(t.m_fields);
  t.m_record.assign(header->recordLength, ' ');
  t.m_scratch.assign(header->recordLength, ' ');
  // In a Visual FoxPro table its memo fields say that the memo file exists,
  // whatever the header's memo flag says.
  const bool memoFile = anyMemo && (header->hasMemoFile() || header->isVisualFoxPro());
  const bool dbt = header->version == dbf::kVersionDbase3Memo || header->version == dbf::kVersionDbase4Memo;
  t.m_store = std::make_unique<dbf::RecordStore>(std::move(f), header.take(), exclusive, readOnly);
  if (memoFile) {
    std::string memoPath = io::resolveCaseInsensitive(withoutExtension(path) + (dbt ? ".dbt" : ".fpt"));
    auto memo = fpt::MemoFile::open(memoPath, dbt ? fpt::MemoKind::Dbt : fpt::MemoKind::Fpt, exclusive, readOnly);
    if (!memo.ok()) return Status(memo.status().code(), kErrOpen, path + ": memo file " + memoPath + " cannot be opened");
    t.m_memo = std::make_unique<fpt::MemoFile>(memo.take());
  }
  if (engine.settings().autoOpen && (t.m_store->header().tableFlags & dbf::kFlagStructuralIndex) != 0) {
    std::string indexPath = io::resolveCaseInsensitive(withoutExtension(path) + ".cdx");
    cdx::OpenOptions options;
    options.exclusive = exclusive;
    options.readOnly = readOnly;
    options.cacheBytes = engine.settings().indexCacheBytes;
    auto index = cdx::CompoundIndex::open(indexPath, options);
    if (!index.ok()) return index.status();
    ENGINE_RETURN_IF_ERROR(t.attachIndex(index.take()));
  }
  ENGINE_RETURN_IF_ERROR(t.top());
  return table;
}

Status Table::close() {
  if (!m_store) return Status::success();
  Status first;
  if (!m_readOnly) {
    if (m_changed && !m_eof && !m_appending) first = writePending();
    Status st = m_store->flush(true);
    if (first.ok()) first = st;
    for (auto& idx : m_indexes) {
      st = idx->m_file->flush(true);
      if (first.ok()) first = st;
    }
  }
  // Everything was written above (or failed and is reported below): the
  // locks go without another write.
  releaseLocks();
  m_cursor.reset();
  m_selected = nullptr;
  m_tags.clear();
  m_indexes.clear();
  m_memo.reset();
  m_store.reset();
  return reportFailure(first);
}

// ---------------------------------------------------------------- the catalog

Field* Table::field(int number) {
  if (number < 1 || number > fieldCount()) return nullptr;
  return m_fields[static_cast<std::size_t>(number - 1)].get();
}

Field* Table::field(std::string_view name) {
  for (auto& f : m_fields)
    if (equalsNoCase(f->name(), name)) return f.get();
  if (m_engine->settings().fieldNameErrors)
    m_engine->report(Status::notFound(kErrFieldName, m_alias + ": no field named " + std::string(name)));
  return nullptr;
}

int Table::fieldNumber(std::string_view name) const {
  for (const auto& f : m_fields)
    if (equalsNoCase(f->name(), name)) return f->number();
  return 0;
}

Tag* Table::tag(std::string_view name) {
  // Names come blank padded to the 10 bytes of the tag directory from
  // callers that read them there; the padding is no part of the name.
  std::string_view n = name;
  while (!n.empty() && n.back() == ' ') n.remove_suffix(1);
  for (Tag* t : m_tags)
    if (equalsNoCase(t->name(), n)) return t;
  m_engine->report(Status::notFound(kErrTagName, m_alias + ": no tag named " + std::string(name)));
  return nullptr;
}

Tag* Table::firstTag() const { return m_tags.empty() ? nullptr : m_tags.front(); }

Tag* Table::nextTag(const Tag* tag) const {
  if (tag == nullptr) return firstTag();
  auto it = std::find(m_tags.begin(), m_tags.end(), tag);
  if (it == m_tags.end() || ++it == m_tags.end()) return nullptr;
  return *it;
}

void Table::select(Tag* tag) {
  if (tag == m_selected) return;
  m_selected = tag;
  m_cursor.reset();
  m_cursorOnCurrent = false;
  if (tag != nullptr) m_cursor = tag->m_index->m_file->cursor(tag->m_tagIndex);
}

Result<std::unique_ptr<expr::Expression>> Table::parseExpression(std::string_view text) const {
  auto e = expr::Expression::parse(text, *m_catalog);
  if (!e.ok()) return e.status();
  return std::make_unique<expr::Expression>(e.take());
}

Status Table::attachIndex(std::unique_ptr<cdx::CompoundIndex> file) {
  auto index = std::make_unique<Index>();
  index->m_table = this;
  const auto& infos = file->tags();
  for (std::size_t i = 0; i < infos.size(); ++i) {
    const auto& def = infos[i].definition;
    auto tag = std::make_unique<Tag>();
    tag->m_index = index.get();
    tag->m_tagIndex = static_cast<int>(i);
    tag->m_name = def.name;
    tag->m_expression = def.keyExpression;
    tag->m_filter = def.filterExpression;
    tag->m_unique = def.unique;
    tag->m_descending = def.descending;
    auto key = expr::Expression::parse(def.keyExpression, *m_catalog);
    if (!key.ok())
      return Status(key.status().code(), key.status().engineError(),
                    file->path() + ": tag " + def.name + ": " + key.status().message());
    if (key->keyLength() != def.keyLength)
      return Status::corruption(kErrIndex, file->path() + ": tag " + def.name + " has key length " +
                                               std::to_string(def.keyLength) + " but its expression gives " +
                                               std::to_string(key->keyLength()) + " (index of another table?)");
    tag->m_keyLength = def.keyLength;
    // The file does not say whether keys are padded with blanks (character
    // keys) or zeros (numbers, dates): the key expression does.
    tag->m_characterKey = key->type() == expr::ValueType::Character;
    ENGINE_RETURN_IF_ERROR(file->setCharacterKey(static_cast<int>(i), tag->m_characterKey));
    tag->m_key = std::make_unique<expr::Expression>(key.take());
    if (!def.filterExpression.empty()) {
      auto filter = expr::Expression::parse(def.filterExpression, *m_catalog);
      if (!filter.ok())
        return Status(filter.status().code(), filter.status().engineError(),
                      file->path() + ": tag " + def.name + " filter: " + filter.status().message());
      tag->m_filterExpr = std::make_unique<expr::Expression>(filter.take());
    }
    index->m_tagList.push_back(tag.get());
    index->m_tags.push_back(std::move(tag));
  }
  index->m_file = std::move(file);
  for (Tag* tag : index->m_tagList) m_tags.push_back(tag);
  m_indexes.push_back(std::move(index));
  return Status::success();
}

Result<Index*> Table::openIndex(const std::string& name) {
  std::string path = withoutExtension(name) == name ? name + ".cdx" : name;
  // A bare file name is looked for beside the table, not in the working directory.
  if (path.find('/') == std::string::npos) {
    auto slash = m_path.find_last_of('/');
    if (slash != std::string::npos) path = m_path.substr(0, slash + 1) + path;
  }
  path = io::resolveCaseInsensitive(path);
  for (const auto& idx : m_indexes)
    if (idx->path() == path) return idx.get();
  cdx::OpenOptions options;
  options.exclusive = m_exclusive;
  options.readOnly = m_readOnly;
  options.cacheBytes = m_engine->settings().indexCacheBytes;
  auto file = cdx::CompoundIndex::open(path, options);
  if (!file.ok()) return file.status();
  ENGINE_RETURN_IF_ERROR(attachIndex(file.take()));
  return m_indexes.back().get();
}

Index* Table::productionIndex() const {
  std::string production = withoutExtension(m_path) + ".cdx";
  for (const auto& idx : m_indexes)
    if (equalsNoCase(idx->path(), production)) return idx.get();
  return nullptr;
}

Result<Index*> Table::createIndex(const std::vector<TagSpec>& wanted) {
  if (m_readOnly) return Status::invalid(kErrWrite, m_path + " is open read-only");
  if (productionIndex() != nullptr) return Status::invalid(kErrIndex, m_path + " already has its production index open");
  if (wanted.empty()) return Status::invalid(kErrIndex, m_path + ": an index needs at least one tag");
  ENGINE_RETURN_IF_ERROR(flush());
  std::vector<cdx::TagDefinition> defs;
  for (const auto& s : wanted) {
    auto key = expr::Expression::parse(s.expression, *m_catalog);
    if (!key.ok()) return Status(key.status().code(), key.status().engineError(), "tag " + s.name + ": " + key.status().message());
    if (!s.filter.empty()) {
      auto filter = expr::Expression::parse(s.filter, *m_catalog);
      if (!filter.ok())
        return Status(filter.status().code(), filter.status().engineError(),
                      "tag " + s.name + " filter: " + filter.status().message());
      if (filter->type() != expr::ValueType::Logical)
        return Status::invalid(kErrIndex, "tag " + s.name + ": filter \"" + s.filter + "\" is not a logical expression");
    }
    if (key->keyLength() < 1 || key->keyLength() > cdx::kMaxKeyLength)
      return Status::invalid(kErrIndex, "tag " + s.name + ": key length " + std::to_string(key->keyLength()) +
                                            " outside 1.." + std::to_string(cdx::kMaxKeyLength));
    cdx::TagDefinition d;
    d.name = upper(s.name);
    d.keyExpression = s.expression;
    d.filterExpression = s.filter;
    d.keyLength = static_cast<std::uint16_t>(key->keyLength());
    d.unique = s.unique;
    d.descending = s.descending;
    d.characterKey = key->type() == expr::ValueType::Character;
    defs.push_back(std::move(d));
  }
  const std::string path = withoutExtension(m_path) + ".cdx";
  cdx::OpenOptions build;
  build.exclusive = true;
  build.cacheBytes = m_engine->settings().indexCacheBytes;
  {
    // Created and closed again at once; the table opens it below in its own
    // mode (shared or exclusive).
    auto created = cdx::CompoundIndex::create(path, defs, build, !m_engine->settings().safety);
    if (!created.ok()) return created.status();
  }
  cdx::OpenOptions options;
  options.exclusive = m_exclusive;
  options.readOnly = m_readOnly;
  options.cacheBytes = m_engine->settings().indexCacheBytes;
  auto opened = cdx::CompoundIndex::open(path, options);
  if (!opened.ok()) return opened.status();
  Status st = attachIndex(opened.take());
  if (!st.ok()) {
    (void)io::removeFile(path);  // a file nobody can use; the attach failure is what the caller needs
    return st;
  }
  Index* index = m_indexes.back().get();
  // Filled from the records before the header names it: until then no other
  // station looks for it.
  if (m_store->count() > 0) ENGINE_RETURN_IF_ERROR(buildIndexKeys(*index));
  auto& header = m_store->mutableHeader();
  header.tableFlags |= dbf::kFlagStructuralIndex;
  ENGINE_RETURN_IF_ERROR(m_store->file().writeAt(dbf::kTableFlagsOffset, &header.tableFlags, 1));
  m_cursor.reset();
  m_cursorOnCurrent = false;
  return index;
}

}  // namespace engine
