// table.cpp: the open table: record buffer, positioning through tags,
// writes that keep every open index up to date, locks, pack/zap/reindex.
// Lock offsets: docs/formats/locking.md. Record layout: docs/formats/dbf.md.
#include "engine/table.h"

#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <limits>
#include <thread>

#include "cdx/compound_index.h"
#include "dbf/dbf_header.h"
#include "engine/date.h"
#include "dbf/record_store.h"
#include "expr/expression.h"
#include "fpt/memo_file.h"
#include "io/file.h"

namespace engine {

namespace {

// Lock bytes on the data file (docs/formats/locking.md). Never change: other
// stations running this engine rely on them.
constexpr std::uint64_t kAppendLockOffset = 0x7FFFFFFEull;
constexpr std::uint64_t kFileLockOffset = 0x40000000ull;
constexpr std::uint64_t kFileLockLength = 0x3FFFFFFFull;  // up to and including the append byte
constexpr std::uint64_t kOpenModeOffset = 0x7FFFFFFFull;  // shared lock = open shared, exclusive = open exclusive
std::uint64_t recordLockOffset(std::uint32_t recordNumber) { return kAppendLockOffset - recordNumber; }

bool equalsNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && ::strncasecmp(a.data(), b.data(), a.size()) == 0;
}

std::string upper(std::string s) {
  for (auto& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return s;
}

std::string baseName(const std::string& path) {
  auto slash = path.find_last_of('/');
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  auto dot = name.find_last_of('.');
  return dot == std::string::npos ? name : name.substr(0, dot);
}

std::string withoutExtension(const std::string& path) {
  auto slash = path.find_last_of('/');
  auto dot = path.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return path;
  return path.substr(0, dot);
}

// Formats `value` right-aligned in `width` with `decimals`, rounded half away
// from zero as dBASE does; '*' filled when too wide.
std::string formatNumber(double value, int width, int decimals) {
  if (width < 1) return std::string();
  if (decimals < 0) decimals = 0;
  const std::string stars(static_cast<std::size_t>(width), '*');
  if (!std::isfinite(value)) return stars;
  double scale = 1;
  for (int i = 0; i < decimals; ++i) scale *= 10;
  // A few ulps of nudge so that 2.675 (stored as 2.67499...) rounds up as typed.
  const double scaled = std::round(value * scale * (1 + 8 * std::numeric_limits<double>::epsilon()));
  if (std::fabs(scaled) >= 9.2e18) return stars;
  long long v = static_cast<long long>(scaled);
  const bool negative = v < 0;
  unsigned long long u = negative ? static_cast<unsigned long long>(-v) : static_cast<unsigned long long>(v);
  char digits[32];
  int pos = 32;
  int written = 0;
  do {
    digits[--pos] = static_cast<char>('0' + u % 10);
    u /= 10;
    if (++written == decimals) digits[--pos] = '.';
  } while (u != 0 || written < decimals);
  if (decimals > 0 && digits[pos] == '.') digits[--pos] = '0';
  if (negative) digits[--pos] = '-';
  const int len = 32 - pos;
  if (len > width) return stars;
  std::string s(static_cast<std::size_t>(width - len), ' ');
  s.append(digits + pos, static_cast<std::size_t>(len));
  return s;
}

double parseNumber(std::string_view text) {
  std::string t(text);
  for (auto& c : t)
    if (c == ',') c = ' ';
  char* end = nullptr;
  double v = std::strtod(t.c_str(), &end);
  return end == t.c_str() ? 0.0 : v;
}

}  // namespace

// ---------------------------------------------------------------- catalog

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

// ---------------------------------------------------------------- field

std::string_view Field::raw() const {
  return std::string_view(reinterpret_cast<const char*>(m_table->m_record.data()) + m_offset,
                          static_cast<std::size_t>(m_width));
}

std::string Field::str() const {
  if (m_memo) {
    auto text = memo();
    return text.ok() ? text.take() : std::string();
  }
  return std::string(raw());
}

double Field::asDouble() const {
  std::string_view r = raw();
  // Binary types read their fixed width only when the field has it (the open
  // refuses other widths; this is the second line of defence).
  if ((m_type == 'I' && m_width != 4) || ((m_type == 'Y' || m_type == 'T') && m_width != 8)) return 0;
  switch (m_type) {
    case 'I': {
      std::int32_t v;
      std::memcpy(&v, r.data(), 4);
      return v;
    }
    case 'B':
      if (m_width == 8) {
        double d;
        std::memcpy(&d, r.data(), 8);
        return d;
      }
      return 0;
    case 'Y': {
      std::int64_t v;
      std::memcpy(&v, r.data(), 8);
      return static_cast<double>(v) / 10000.0;
    }
    case 'D': {
      auto j = date::dayNumber(r);
      return j > 0 ? j : 0;
    }
    case 'L':
      return asBool() ? 1 : 0;
    default:
      return parseNumber(r);
  }
}

long long Field::asLong() const {
  double d = asDouble();
  // Out of range (a damaged or huge number): the nearest value that exists.
  if (std::isnan(d)) return 0;
  if (d >= 9.2e18) return std::numeric_limits<long long>::max();
  if (d <= -9.2e18) return std::numeric_limits<long long>::min();
  return static_cast<long long>(d < 0 ? d - 0.5 * 0 : d);
}

bool Field::asBool() const {
  if (m_width < 1) return false;
  char c = raw()[0];
  return c == 'T' || c == 't' || c == 'Y' || c == 'y';
}

Status Field::assign(std::string_view text) {
  Table& t = *m_table;
  if (m_memo) return assignMemo(text);
  std::uint8_t* dst = t.m_record.data() + m_offset;
  switch (m_type) {
    case 'N':
    case 'F': {
      std::string_view trimmed = text;
      while (!trimmed.empty() && trimmed.front() == ' ') trimmed.remove_prefix(1);
      while (!trimmed.empty() && trimmed.back() == ' ') trimmed.remove_suffix(1);
      std::string s = trimmed.empty() ? std::string(static_cast<std::size_t>(m_width), ' ')
                                       : formatNumber(parseNumber(trimmed), m_width, m_decimals);
      std::memcpy(dst, s.data(), static_cast<std::size_t>(m_width));
      break;
    }
    case 'D': {
      if (m_width != 8) return Status::invalid(kErrParameter, "field " + m_name + ": a date field needs width 8");
      std::string s(8, ' ');
      std::string_view v = text.substr(0, std::min<std::size_t>(8, text.size()));
      bool blank = std::all_of(v.begin(), v.end(), [](char c) { return c == ' '; });
      if (!blank) {
        if (!date::isValid(v)) {
          Status bad = Status::invalid(kErrParameter, "field " + m_name + ": \"" + std::string(text) +
                                                          "\" is not a CCYYMMDD date");
          t.m_engine->report(bad);
          return bad;
        }
        s.assign(v);
      }
      std::memcpy(dst, s.data(), 8);
      break;
    }
    case 'L': {
      char c = text.empty() ? ' ' : text[0];
      dst[0] = static_cast<std::uint8_t>((c == 'T' || c == 't' || c == 'Y' || c == 'y') ? 'T'
                                         : (c == ' ' || c == '?')                         ? ' '
                                                                                          : 'F');
      break;
    }
    case 'I':
    case 'Y':
    case 'B':
      return assignDouble(parseNumber(text));
    default: {
      std::size_t n = std::min<std::size_t>(text.size(), static_cast<std::size_t>(m_width));
      std::memcpy(dst, text.data(), n);
      std::memset(dst + n, ' ', static_cast<std::size_t>(m_width) - n);
      break;
    }
  }
  t.m_changed = true;
  return Status::success();
}

Status Field::assignDouble(double value) {
  Table& t = *m_table;
  std::uint8_t* dst = t.m_record.data() + m_offset;
  switch (m_type) {
    case 'N':
    case 'F': {
      std::string s = formatNumber(value, m_width, m_decimals);
      std::memcpy(dst, s.data(), static_cast<std::size_t>(m_width));
      break;
    }
    case 'I': {
      if (m_width != 4) return Status::invalid(kErrParameter, "field " + m_name + ": an integer field needs width 4");
      if (!(value > -2147483648.5 && value < 2147483647.5))
        return Status::invalid(kErrParameter, "field " + m_name + ": " + std::to_string(value) + " does not fit an integer");
      auto v = static_cast<std::int32_t>(value < 0 ? value - 0.5 : value + 0.5);
      std::memcpy(dst, &v, 4);
      break;
    }
    case 'Y': {
      if (m_width != 8) return Status::invalid(kErrParameter, "field " + m_name + ": a currency field needs width 8");
      if (!(std::fabs(value) < 9.2e14))
        return Status::invalid(kErrParameter, "field " + m_name + ": " + std::to_string(value) + " does not fit a currency");
      auto v = static_cast<std::int64_t>(value * 10000.0 + (value < 0 ? -0.5 : 0.5));
      std::memcpy(dst, &v, 8);
      break;
    }
    case 'B':
      if (m_width == 8) {
        std::memcpy(dst, &value, 8);
        break;
      }
      return Status::invalid(kErrParameter, "field " + m_name + " holds no number");
    case 'D':
      if (!(value > -2147483648.0 && value < 2147483647.0))
        return Status::invalid(kErrParameter, "field " + m_name + ": " + std::to_string(value) + " is no day number");
      return assign(date::fromDayNumber(static_cast<std::int32_t>(value)));
    case 'L':
      dst[0] = value != 0 ? 'T' : 'F';
      break;
    default: {
      std::string s = formatNumber(value, m_width, m_decimals);
      return assign(s);
    }
  }
  t.m_changed = true;
  return Status::success();
}

Status Field::assignLong(long long value) { return assignDouble(static_cast<double>(value)); }

Status Field::assignField(const Field& source) {
  if (m_memo || source.m_memo) return source.m_memo ? assign(source.str()) : assign(source.raw());
  switch (m_type) {
    case 'N':
    case 'F':
    case 'I':
    case 'Y':
    case 'B':
      if (source.m_type == 'C') return assign(source.raw());
      return assignDouble(source.asDouble());
    case 'D':
      return assign(source.raw());
    case 'L':
      return assign(source.m_type == 'L' ? source.raw() : std::string_view(source.raw()).substr(0, 1));
    default:
      if (source.m_type == 'N' || source.m_type == 'F' || source.m_type == 'C' || source.m_type == 'D' ||
          source.m_type == 'L')
        return assign(source.raw());
      return assign(formatNumber(source.asDouble(), m_width, 0));
  }
}

Result<std::string> Field::memo() const {
  const Table& t = *m_table;
  if (!m_memo) return Status::invalid(kErrParameter, "field " + m_name + " is not a memo field");
  if (t.m_memoAssigned[static_cast<std::size_t>(m_number)]) return t.m_pendingMemos[static_cast<std::size_t>(m_number)];
  if (!t.m_memo || t.m_eof) return std::string();
  std::string_view r = raw();
  std::uint32_t block = 0;
  if (m_width == 4) {
    std::memcpy(&block, r.data(), 4);
  } else {
    block = static_cast<std::uint32_t>(parseNumber(r));
  }
  return t.m_memo->read(block);
}

Status Field::assignMemo(std::string_view bytes) {
  Table& t = *m_table;
  if (!m_memo) return Status::invalid(kErrParameter, "field " + m_name + " is not a memo field");
  t.m_pendingMemos[static_cast<std::size_t>(m_number)].assign(bytes);
  t.m_memoAssigned[static_cast<std::size_t>(m_number)] = true;
  t.m_changed = true;
  return Status::success();
}

// ---------------------------------------------------------------- tag and index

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

// ---------------------------------------------------------------- table: opening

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
  Status st = f.lock(kOpenModeOffset, 1, exclusive && !readOnly ? io::LockKind::Exclusive : io::LockKind::Shared, false);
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
    // bit, then a nullable field its null bit (docs: xbase-formats 1.7).
    if (header->isVisualFoxPro() && d.type != '0') {
      if (d.type == 'V' || d.type == 'Q') ++nullBits;
      if ((d.flags & 0x02) != 0) field->m_nullBit = nullBits++;
    }
    anyMemo = anyMemo || field->m_memo;
    t.m_fields.push_back(std::move(field));
  }
  t.m_pendingMemos.resize(t.m_fields.size() + 1);
  t.m_memoAssigned.assign(t.m_fields.size() + 1, false);
  t.m_catalog = std::make_unique<Catalog>(t.m_fields);
  t.m_record.assign(header->recordLength, ' ');
  t.m_scratch.assign(header->recordLength, ' ');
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
    tag->m_characterKey = def.characterKey;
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
  std::string path = name;
  if (baseName(name) == name.substr(name.find_last_of('/') == std::string::npos ? 0 : name.find_last_of('/') + 1) &&
      name.find('.') == std::string::npos)
    path += ".cdx";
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
    (void)io::removeFile(path);
    return st;
  }
  Index* index = m_indexes.back().get();
  if (m_store->count() > 0) {
    // Fill the new index from the records while nobody else can know of it yet.
    bool wasExclusive = m_exclusive;
    st = buildIndexKeys(*index);
    m_exclusive = wasExclusive;
    if (!st.ok()) return st;
  }
  auto& header = m_store->mutableHeader();
  header.tableFlags |= dbf::kFlagStructuralIndex;
  ENGINE_RETURN_IF_ERROR(m_store->file().writeAt(28, &header.tableFlags, 1));
  m_cursor.reset();
  m_cursorOnCurrent = false;
  return index;
}

// ---------------------------------------------------------------- fields and tags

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

// ---------------------------------------------------------------- positioning

std::uint32_t Table::recordCount() {
  if (!m_exclusive) (void)m_store->refreshCount();
  return m_store->count();
}

Status Table::prepareMove() {
  if (m_appending) {
    // An append that was started and not finished is dropped: the buffer
    // holds the new record, never the one the table stands on.
    m_appending = false;
    m_changed = false;
  } else if (m_changed) {
    if (!m_eof) ENGINE_RETURN_IF_ERROR(write());
    m_changed = false;
  }
  return m_store->refreshCount();
}

Status Table::loadCurrent(std::uint32_t recordNumber) {
  ENGINE_RETURN_IF_ERROR(m_store->read(recordNumber, m_record.data()));
  m_recordNumber = recordNumber;
  m_eof = false;
  m_changed = false;
  std::fill(m_memoAssigned.begin(), m_memoAssigned.end(), false);
  return Status::success();
}

void Table::setEof() {
  m_recordNumber = m_store->count() + 1;
  m_eof = true;
  m_changed = false;
  m_cursorOnCurrent = false;
  std::fill(m_record.begin(), m_record.end(), ' ');
  std::fill(m_memoAssigned.begin(), m_memoAssigned.end(), false);
}

void Table::blank() {
  std::fill(m_record.begin() + 1, m_record.end(), ' ');
  for (const auto& f : m_fields) {
    char t = f->type();
    bool binary = t == 'I' || t == 'Y' || t == 'T' || (t == 'B' && f->width() == 8) ||
                  (f->isMemo() && f->width() == 4);
    if (binary) std::memset(m_record.data() + f->m_offset, 0, static_cast<std::size_t>(f->width()));
  }
  for (std::size_t i = 0; i < m_pendingMemos.size(); ++i) {
    if (m_fields.size() >= i && i > 0 && m_fields[i - 1]->isMemo()) {
      m_pendingMemos[i].clear();
      m_memoAssigned[i] = true;
    }
  }
  m_changed = true;
}

Status Table::beginReadAll() {
  if (m_selected != nullptr) return m_selected->m_index->m_file->beginRead();
  return Status::success();
}

void Table::endReadAll() {
  if (m_selected != nullptr) m_selected->m_index->m_file->endRead();
}

Status Table::positionFromCursor(bool positioned) {
  if (!positioned) {
    setEof();
    return Status::success();
  }
  ENGINE_RETURN_IF_ERROR(loadCurrent(m_cursor->recordNumber()));
  m_cursorOnCurrent = true;
  return Status::success();
}

Status Table::top() { return goToEnd(true); }

Status Table::bottom() { return goToEnd(false); }

Status Table::goToEnd(bool first) {
  ENGINE_RETURN_IF_ERROR(prepareMove());
  m_bof = false;
  if (m_selected == nullptr) {
    m_cursorOnCurrent = false;
    if (m_store->count() == 0) {
      setEof();
      m_bof = true;
      return Status::success();
    }
    return loadCurrent(first ? 1 : m_store->count());
  }
  ENGINE_RETURN_IF_ERROR(beginReadAll());
  bool positioned = false;
  Status st = first ? m_cursor->first(&positioned) : m_cursor->last(&positioned);
  if (st.ok()) st = positionFromCursor(positioned);
  endReadAll();
  // An empty order is at both ends at once.
  if (st.ok() && m_eof) m_bof = true;
  return st;
}

Status Table::go(std::uint32_t recordNumber) {
  ENGINE_RETURN_IF_ERROR(prepareMove());
  m_bof = false;
  m_cursorOnCurrent = false;
  if (recordNumber < 1 || recordNumber > m_store->count()) {
    setEof();
    return Status::invalid(kErrRead, m_alias + ": record " + std::to_string(recordNumber) + " does not exist (" +
                                         std::to_string(m_store->count()) + " records)");
  }
  return loadCurrent(recordNumber);
}

Status Table::goEof() {
  ENGINE_RETURN_IF_ERROR(prepareMove());
  m_bof = false;
  setEof();
  return Status::success();
}

Status Table::syncCursor() {
  // Caller is inside a read section of the selected tag's index.
  bool exact = false;
  cdx::SeekOutcome outcome;
  std::string key = m_selected->currentKey();
  ENGINE_RETURN_IF_ERROR(m_cursor->seekEntry(reinterpret_cast<const std::uint8_t*>(key.data()), m_recordNumber, &exact,
                                             &outcome));
  m_cursorOnCurrent = exact;
  return Status::success();
}

Result<SkipOutcome> Table::skip(long count) {
  ENGINE_RETURN_IF_ERROR(prepareMove());
  m_bof = false;
  if (count == 0) {
    if (!m_eof) ENGINE_RETURN_IF_ERROR(loadCurrent(m_recordNumber));
    return SkipOutcome::Moved;
  }
  if (m_selected == nullptr) {
    const std::int64_t target = static_cast<std::int64_t>(m_eof ? m_store->count() + 1 : m_recordNumber) + count;
    if (target > static_cast<std::int64_t>(m_store->count())) {
      setEof();
      return SkipOutcome::EndOfFile;
    }
    if (target < 1) {
      if (m_store->count() == 0) {
        setEof();
        m_bof = true;
        return SkipOutcome::BeginningOfFile;
      }
      ENGINE_RETURN_IF_ERROR(loadCurrent(1));
      m_bof = true;
      return SkipOutcome::BeginningOfFile;
    }
    ENGINE_RETURN_IF_ERROR(loadCurrent(static_cast<std::uint32_t>(target)));
    return SkipOutcome::Moved;
  }

  ENGINE_RETURN_IF_ERROR(beginReadAll());
  struct Guard {
    Table* t;
    ~Guard() { t->endReadAll(); }
  } guard{this};

  long steps = count > 0 ? count : -count;
  if (m_eof) {
    if (count > 0) return SkipOutcome::EndOfFile;
    bool positioned = false;
    ENGINE_RETURN_IF_ERROR(m_cursor->last(&positioned));
    if (!positioned) {
      setEof();
      m_bof = true;
      return SkipOutcome::BeginningOfFile;
    }
    --steps;
  } else {
    bool exact = m_cursorOnCurrent && m_cursor->positioned() && m_cursor->recordNumber() == m_recordNumber;
    if (!exact) {
      std::string key = m_selected->currentKey();
      cdx::SeekOutcome outcome;
      ENGINE_RETURN_IF_ERROR(m_cursor->seekEntry(reinterpret_cast<const std::uint8_t*>(key.data()), m_recordNumber,
                                                 &exact, &outcome));
      if (outcome == cdx::SeekOutcome::Eof) {
        // Nothing follows the current record in tag order.
        if (count > 0) {
          setEof();
          return SkipOutcome::EndOfFile;
        }
        bool positioned = false;
        ENGINE_RETURN_IF_ERROR(m_cursor->last(&positioned));
        if (!positioned) {
          setEof();
          m_bof = true;
          return SkipOutcome::BeginningOfFile;
        }
        --steps;
      } else if (!exact && count > 0) {
        --steps;  // the record the cursor now stands on is already the next one
      }
    }
  }
  for (long i = 0; i < steps; ++i) {
    bool moved = false;
    if (count > 0) {
      ENGINE_RETURN_IF_ERROR(m_cursor->next(&moved));
      if (!moved) {
        setEof();
        return SkipOutcome::EndOfFile;
      }
    } else {
      ENGINE_RETURN_IF_ERROR(m_cursor->prev(&moved));
      if (!moved) {
        ENGINE_RETURN_IF_ERROR(positionFromCursor(true));
        m_bof = true;
        return SkipOutcome::BeginningOfFile;
      }
    }
  }
  ENGINE_RETURN_IF_ERROR(positionFromCursor(true));
  return SkipOutcome::Moved;
}

Result<SeekOutcome> Table::seek(std::string_view key) {
  if (m_selected == nullptr) return Status::invalid(kErrSeek, m_alias + ": seek needs a selected tag");
  if (m_selected->characterKey()) {
    std::size_t len = std::min<std::size_t>(key.size(), static_cast<std::size_t>(m_selected->keyLength()));
    ENGINE_RETURN_IF_ERROR(prepareMove());
    m_bof = false;
    ENGINE_RETURN_IF_ERROR(beginReadAll());
    cdx::SeekOutcome outcome;
    Status st = m_cursor->seek(reinterpret_cast<const std::uint8_t*>(key.data()), len, &outcome);
    if (st.ok()) st = positionFromCursor(outcome != cdx::SeekOutcome::Eof);
    endReadAll();
    if (!st.ok()) return st;
    return outcome == cdx::SeekOutcome::Found ? SeekOutcome::Found
           : outcome == cdx::SeekOutcome::After ? SeekOutcome::After
                                                : SeekOutcome::EndOfFile;
  }
  // Numeric or date tags take the number (or CCYYMMDD date) as text.
  std::string text(key);
  while (!text.empty() && text.front() == ' ') text.erase(text.begin());
  auto* probe = m_selected->m_key.get();
  if (probe->type() == expr::ValueType::Date) return seekDouble(date::dayNumber(text.substr(0, 8)));
  return seekDouble(parseNumber(text));
}

Result<SeekOutcome> Table::seekDouble(double value) {
  if (m_selected == nullptr) return Status::invalid(kErrSeek, m_alias + ": seek needs a selected tag");
  if (m_selected->characterKey()) return seek(formatNumber(value, m_selected->keyLength(), 0));
  std::uint8_t key[8];
  expr::encodeNumberKey(value, key);
  ENGINE_RETURN_IF_ERROR(prepareMove());
  m_bof = false;
  ENGINE_RETURN_IF_ERROR(beginReadAll());
  cdx::SeekOutcome outcome;
  Status st = m_cursor->seek(key, std::min(8, m_selected->keyLength()), &outcome);
  if (st.ok()) st = positionFromCursor(outcome != cdx::SeekOutcome::Eof);
  endReadAll();
  if (!st.ok()) return st;
  return outcome == cdx::SeekOutcome::Found ? SeekOutcome::Found
         : outcome == cdx::SeekOutcome::After ? SeekOutcome::After
                                              : SeekOutcome::EndOfFile;
}

Result<SeekOutcome> Table::seekNext(std::string_view key) {
  if (m_selected == nullptr) return Status::invalid(kErrSeek, m_alias + ": seek needs a selected tag");
  if (m_eof || !m_selected->characterKey()) return seek(key);
  std::string current = m_selected->currentKey();
  std::size_t len = std::min<std::size_t>(key.size(), current.size());
  if (current.compare(0, len, key.substr(0, len)) != 0 || !m_selected->currentPassesFilter()) return seek(key);
  auto moved = skip(1);
  if (!moved.ok()) return moved.status();
  if (m_eof) return SeekOutcome::EndOfFile;
  current = m_selected->currentKey();
  return current.compare(0, len, key.substr(0, len)) == 0 ? SeekOutcome::Found : SeekOutcome::After;
}

Status Table::refreshRecord() {
  m_changed = false;
  m_appending = false;
  ENGINE_RETURN_IF_ERROR(m_store->refreshCount());
  if (m_eof || m_recordNumber > m_store->count()) {
    setEof();
    return Status::success();
  }
  return loadCurrent(m_recordNumber);
}

// ---------------------------------------------------------------- record changes

bool Table::deleted() const { return !m_eof && m_record[0] == dbf::kDeletedMark; }

void Table::markDeleted() {
  if (m_eof && !m_appending) return;
  if (m_record[0] != dbf::kDeletedMark) {
    m_record[0] = dbf::kDeletedMark;
    m_changed = true;
  }
}

void Table::recall() {
  if (m_eof && !m_appending) return;
  if (m_record[0] != dbf::kLiveMark) {
    m_record[0] = dbf::kLiveMark;
    m_changed = true;
  }
}

Status Table::appendStart() {
  if (m_readOnly) {
    Status bad = Status::invalid(kErrWrite, m_path + " is open read-only");
    m_engine->report(bad);
    return bad;
  }
  if (m_changed && !m_eof) ENGINE_RETURN_IF_ERROR(write());
  m_appending = true;
  m_changed = false;
  m_record[0] = dbf::kLiveMark;
  return Status::success();
}

Status Table::append() {
  if (!m_appending) return Status::invalid(kErrWrite, m_alias + ": append without appendStart");
  Status st = writeRecordAt(0, true);
  if (!st.ok()) {
    // A record that reached the data file ended the append (writeRecordAt:
    // the table stands on it; keys it lacks, a reindex adds). One that did
    // not leaves the table appending, so the buffer (the new record) is never
    // written over the record the table stood on; a positioning drops it.
    if (!m_appending) {
      m_changed = false;
      m_eof = false;
      m_bof = false;
      m_cursorOnCurrent = false;
    }
    m_engine->report(st);
    return st;
  }
  m_appending = false;
  m_changed = false;
  m_eof = false;
  m_bof = false;
  m_cursorOnCurrent = false;
  return Status::success();
}

Status Table::appendBlank() {
  ENGINE_RETURN_IF_ERROR(appendStart());
  blank();
  m_record[0] = dbf::kLiveMark;
  return append();
}

Status Table::write() {
  if (!m_changed) return Status::success();
  if (m_appending) return Status::success();  // written by append()
  if (m_eof) {
    m_changed = false;
    return Status::success();
  }
  Status st = writeRecordAt(m_recordNumber, false);
  if (!st.ok()) {
    m_engine->report(st);
    return st;
  }
  m_changed = false;
  return Status::success();
}

Status Table::flush() {
  ENGINE_RETURN_IF_ERROR(write());
  ENGINE_RETURN_IF_ERROR(m_store->flush(false));
  for (auto& idx : m_indexes) ENGINE_RETURN_IF_ERROR(idx->m_file->flush(false));
  return Status::success();
}

Status Table::writeRecordAt(std::uint32_t recordNumber, bool isNew) {
  if (m_readOnly) return Status::invalid(kErrWrite, m_path + " is open read-only");
  // An index another station left half changed takes no more changes: refuse
  // before the record changes (as seen at the last positioning; one noticed
  // only now refuses the keys after the record is written).
  for (const auto& idx : m_indexes) ENGINE_RETURN_IF_ERROR(idx->m_file->checkWritable());
  // Memo texts go to the memo file first; the record then points at them.
  for (const auto& f : m_fields) {
    auto n = static_cast<std::size_t>(f->number());
    if (!f->isMemo() || !m_memoAssigned[n]) continue;
    if (!m_memo) return Status::invalid(kErrWrite, m_path + " has no memo file for field " + f->name());
    std::uint32_t oldBlock = 0;
    if (!isNew) {
      std::string_view r = f->raw();
      if (f->width() == 4) std::memcpy(&oldBlock, r.data(), 4);
      else oldBlock = static_cast<std::uint32_t>(parseNumber(r));
    }
    std::uint32_t block = 0;
    ENGINE_RETURN_IF_ERROR(m_memo->write(m_pendingMemos[n], oldBlock, f->type() == 'M' ? fpt::kBlockText : fpt::kBlockPicture, &block));
    std::uint8_t* dst = m_record.data() + f->m_offset;
    if (f->width() == 4) {
      std::memcpy(dst, &block, 4);
    } else {
      std::string s = block == 0 ? std::string(static_cast<std::size_t>(f->width()), ' ')
                                 : formatNumber(block, f->width(), 0);
      std::memcpy(dst, s.data(), static_cast<std::size_t>(f->width()));
    }
  }
  if (isNew) {
    bool took = false;
    if (!m_exclusive && !m_appendLocked && !m_fileLocked) {
      ENGINE_RETURN_IF_ERROR(acquire(kAppendLockOffset, 1));
      took = true;
    }
    // The new record is locked before it is counted: another station that
    // sees it and changes it must wait until its keys are in the index, or it
    // would look for keys not yet there.
    Status st = m_store->refreshCount();
    std::uint32_t n = m_store->count() + 1;
    bool tookRecord = false;
    if (st.ok()) st = lockFor(n, &tookRecord);
    if (st.ok()) st = m_store->append(m_record.data(), &n);
    if (st.ok()) {
      // From here the record is in the table, whatever becomes of its keys.
      m_recordNumber = n;
      m_appending = false;
      std::fill(m_memoAssigned.begin(), m_memoAssigned.end(), false);
    }
    if (st.ok()) st = updateIndexes(nullptr, m_record.data(), n);
    if (tookRecord) m_store->file().unlock(recordLockOffset(n), 1);
    if (took) m_store->file().unlock(kAppendLockOffset, 1);
    if (!st.ok()) return st;
    m_recordNumber = n;
    std::fill(m_memoAssigned.begin(), m_memoAssigned.end(), false);
    return Status::success();
  }
  bool took = false;
  ENGINE_RETURN_IF_ERROR(lockFor(recordNumber, &took));
  // The keys to remove are those of the record as it stands in the file now,
  // which another station may have changed since this one read it.
  Status st = m_store->read(recordNumber, m_scratch.data());
  if (st.ok()) st = m_store->write(recordNumber, m_record.data());
  if (st.ok()) st = updateIndexes(m_scratch.data(), m_record.data(), recordNumber);
  if (took) m_store->file().unlock(recordLockOffset(recordNumber), 1);
  if (st.ok()) std::fill(m_memoAssigned.begin(), m_memoAssigned.end(), false);
  return st;
}

Status Table::updateIndexes(const std::uint8_t* oldRecord, const std::uint8_t* newRecord, std::uint32_t recordNumber) {
  std::uint8_t oldKey[cdx::kMaxKeyLength];
  std::uint8_t newKey[cdx::kMaxKeyLength];
  const expr::RecordView oldView{oldRecord, recordNumber};
  const expr::RecordView newView{newRecord, recordNumber};
  for (auto& index : m_indexes) {
    cdx::CompoundIndex& file = *index->m_file;
    bool writing = false;
    for (Tag* tag : index->m_tagList) {
      const bool oldIn = oldRecord != nullptr && (!tag->m_filterExpr || tag->m_filterExpr->isTrue(oldView));
      const bool newIn = !tag->m_filterExpr || tag->m_filterExpr->isTrue(newView);
      const auto len = static_cast<std::size_t>(tag->m_keyLength);
      if (oldIn) tag->m_key->makeKey(oldView, oldKey);
      if (newIn) tag->m_key->makeKey(newView, newKey);
      if (oldIn && newIn && std::memcmp(oldKey, newKey, len) == 0) continue;
      if (!oldIn && !newIn) continue;
      if (!writing) {
        ENGINE_RETURN_IF_ERROR(file.beginWrite());
        writing = true;
      }
      Status st;
      if (oldIn) {
        st = file.remove(tag->m_tagIndex, oldKey, recordNumber);
        // An entry missing from a damaged index must not stop the write; a
        // reindex repairs the tag.
        if (st.code() == StatusCode::NotFound) st = Status::success();
      }
      if (st.ok() && newIn) st = file.insert(tag->m_tagIndex, newKey, recordNumber);
      if (!st.ok()) {
        (void)file.endWrite();
        return st;
      }
    }
    if (writing) ENGINE_RETURN_IF_ERROR(file.endWrite());
  }
  return Status::success();
}

// ---------------------------------------------------------------- locks

Status Table::acquire(std::uint64_t offset, std::uint64_t length) {
  int attempts = m_engine->settings().lockAttempts;
  if (attempts == -1) return m_store->file().lock(offset, length, io::LockKind::Exclusive, true);
  if (attempts < 1) attempts = 1;
  for (;;) {
    Status st = m_store->file().lock(offset, length, io::LockKind::Exclusive, false);
    if (st.ok() || !st.isLocked()) return st;
    if (--attempts <= 0) return Status::locked(m_alias + ": locked by another user");
    std::this_thread::sleep_for(std::chrono::milliseconds(m_engine->settings().lockDelayMs));
  }
}

Status Table::lockFor(std::uint32_t recordNumber, bool* tookLock) {
  *tookLock = false;
  if (m_exclusive || m_fileLocked || holdsRecordLock(recordNumber)) return Status::success();
  ENGINE_RETURN_IF_ERROR(acquire(recordLockOffset(recordNumber), 1));
  *tookLock = true;
  return Status::success();
}

bool Table::holdsRecordLock(std::uint32_t recordNumber) const {
  return m_fileLocked || std::find(m_recordLocks.begin(), m_recordLocks.end(), recordNumber) != m_recordLocks.end();
}

Status Table::lockRecord(std::uint32_t recordNumber) {
  if (recordNumber < 1) return Status::invalid(kErrLock, m_alias + ": no record " + std::to_string(recordNumber) + " to lock");
  if (m_exclusive || holdsRecordLock(recordNumber)) return Status::success();
  Status st = acquire(recordLockOffset(recordNumber), 1);
  if (!st.ok()) {
    if (!st.isLocked()) m_engine->report(st);
    return st;
  }
  m_recordLocks.push_back(recordNumber);
  return Status::success();
}

Status Table::lockAppend() {
  if (m_exclusive || m_appendLocked || m_fileLocked) return Status::success();
  Status st = acquire(kAppendLockOffset, 1);
  if (!st.ok()) {
    if (!st.isLocked()) m_engine->report(st);
    return st;
  }
  m_appendLocked = true;
  return Status::success();
}

Status Table::lockFile() {
  if (m_exclusive || m_fileLocked) return Status::success();
  Status st = acquire(kFileLockOffset, kFileLockLength);
  if (!st.ok()) {
    if (!st.isLocked()) m_engine->report(st);
    return st;
  }
  m_fileLocked = true;
  return Status::success();
}

void Table::unlock() {
  // Pending changes are written while the locks still protect them.
  if (m_changed && !m_appending && !m_eof) (void)write();
  if (m_store) (void)m_store->flush(false);
  if (m_exclusive) return;
  io::File& f = m_store->file();
  if (m_fileLocked) {
    f.unlock(kFileLockOffset, kFileLockLength);
  } else {
    for (std::uint32_t r : m_recordLocks) f.unlock(recordLockOffset(r), 1);
    if (m_appendLocked) f.unlock(kAppendLockOffset, 1);
  }
  m_recordLocks.clear();
  m_appendLocked = false;
  m_fileLocked = false;
}

// ---------------------------------------------------------------- maintenance

Status Table::buildIndexKeys(Index& index) {
  const std::size_t len = m_store->recordLength();
  const std::uint32_t count = m_store->count();
  const std::size_t chunkRecords = std::max<std::size_t>(1, (1u << 20) / len);
  return index.m_file->rebuild([&](cdx::KeySink& sink) -> Status {
    std::vector<std::uint8_t> chunk(chunkRecords * len);
    std::uint8_t key[cdx::kMaxKeyLength];
    io::File& f = m_store->file();
    const std::uint64_t base = m_store->header().headerLength;
    for (std::uint32_t first = 1; first <= count; first += static_cast<std::uint32_t>(chunkRecords)) {
      const std::uint32_t n = std::min<std::uint32_t>(static_cast<std::uint32_t>(chunkRecords), count - first + 1);
      ENGINE_RETURN_IF_ERROR(f.readExact(base + static_cast<std::uint64_t>(first - 1) * len, chunk.data(), n * len));
      for (std::uint32_t i = 0; i < n; ++i) {
        const expr::RecordView view{chunk.data() + i * len, first + i};
        for (Tag* tag : index.m_tagList) {
          if (tag->m_filterExpr && !tag->m_filterExpr->isTrue(view)) continue;
          tag->m_key->makeKey(view, key);
          ENGINE_RETURN_IF_ERROR(sink.add(tag->m_tagIndex, key, first + i));
        }
      }
    }
    return Status::success();
  });
}

Status Table::reindex() {
  if (!m_exclusive) return Status::invalid(kErrLock, m_alias + ": reindex needs the table opened exclusively");
  ENGINE_RETURN_IF_ERROR(flush());
  for (auto& index : m_indexes) {
    Status st = buildIndexKeys(*index);
    if (!st.ok()) {
      m_engine->report(st);
      return st;
    }
  }
  if (m_selected != nullptr) m_cursor = m_selected->m_index->m_file->cursor(m_selected->m_tagIndex);
  m_cursorOnCurrent = false;
  return Status::success();
}

Status Table::pack() {
  if (!m_exclusive) return Status::invalid(kErrLock, m_alias + ": pack needs the table opened exclusively");
  ENGINE_RETURN_IF_ERROR(flush());
  m_store->dropWindow();
  const std::size_t len = m_store->recordLength();
  const std::uint32_t count = m_store->count();
  const std::uint64_t base = m_store->header().headerLength;
  const std::size_t chunkRecords = std::max<std::size_t>(1, (1u << 20) / len);
  std::vector<std::uint8_t> in(chunkRecords * len);
  std::vector<std::uint8_t> out;
  out.reserve(chunkRecords * len);
  io::File& f = m_store->file();
  std::uint32_t kept = 0;
  std::uint64_t writeAt = base;
  // Live records move towards the front; every record is read before the
  // space it occupied can be overwritten, so no live record is ever lost.
  for (std::uint32_t first = 1; first <= count; first += static_cast<std::uint32_t>(chunkRecords)) {
    const std::uint32_t n = std::min<std::uint32_t>(static_cast<std::uint32_t>(chunkRecords), count - first + 1);
    ENGINE_RETURN_IF_ERROR(f.readExact(base + static_cast<std::uint64_t>(first - 1) * len, in.data(), n * len));
    out.clear();
    for (std::uint32_t i = 0; i < n; ++i) {
      const std::uint8_t* r = in.data() + i * len;
      if (r[0] == dbf::kDeletedMark) continue;
      out.insert(out.end(), r, r + len);
      ++kept;
    }
    const std::uint64_t readAt = base + static_cast<std::uint64_t>(first - 1) * len;
    const bool unchanged = writeAt == readAt && out.size() == static_cast<std::size_t>(n) * len;
    if (!out.empty() && !unchanged) ENGINE_RETURN_IF_ERROR(f.writeAt(writeAt, out.data(), out.size()));
    writeAt += out.size();
  }
  ENGINE_RETURN_IF_ERROR(m_store->truncate(kept));
  ENGINE_RETURN_IF_ERROR(reindex());
  return top();
}

Status Table::zap() {
  if (!m_exclusive) return Status::invalid(kErrLock, m_alias + ": zap needs the table opened exclusively");
  ENGINE_RETURN_IF_ERROR(flush());
  ENGINE_RETURN_IF_ERROR(m_store->truncate(0));
  ENGINE_RETURN_IF_ERROR(reindex());
  return top();
}

Status Table::close() {
  if (!m_store) return Status::success();
  Status first;
  if (!m_readOnly) {
    if (m_changed && !m_eof && !m_appending) first = write();
    Status st = m_store->flush(true);
    if (first.ok()) first = st;
    for (auto& idx : m_indexes) {
      st = idx->m_file->flush(true);
      if (first.ok()) first = st;
    }
  }
  if (!m_exclusive) {
    m_changed = false;
    unlock();
  }
  m_cursor.reset();
  m_selected = nullptr;
  m_tags.clear();
  m_indexes.clear();
  m_memo.reset();
  m_store.reset();
  if (!first.ok()) m_engine->report(first);
  return first;
}

}  // namespace engine
