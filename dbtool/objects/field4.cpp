// field4.cpp: see dbtool/objects/field4.h.
#include "dbtool/objects/field4.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>

#include "dbtool/code_page.h"
#include "dbtool/objects/data4.h"
#include "engine/date.h"
#include "objects/legacy_codes.h"

namespace {

std::size_t offsetOf(const engine::Field& f) {
  // The field's byte offset within the record: its raw bytes are taken to point into the table's
  // record buffer.
  return static_cast<std::size_t>(f.raw().data() - reinterpret_cast<const char*>(f.table().recordBuffer()));
}

// The byte of _NULLFLAGS holding `bit`, or null when the table has none.
unsigned char* nullFlagByte(engine::Table& table, int bit) {
  // Scans from the last field backward and uses the first one of type '0'. Bit 10 lives in byte 1
  // of that field under mask 1 << 2, and a byte number at or past the field's width gives null.
  for (int i = table.fieldCount(); i >= 1; --i) {
    engine::Field* f = table.field(i);
    if (f->type() != '0') continue;
    if (bit / 8 >= f->width()) return nullptr;
    auto* record = const_cast<std::uint8_t*>(table.recordBuffer());
    return record + offsetOf(*f) + bit / 8;
  }
  return nullptr;
}

// Converts a failure through the engine of the table that owns the field.
int reportStatus(engine::Field* f, const engine::Status& st) {
  return dbtool::legacy::fromStatus(f->table().engine(), st);
}

}  // namespace

int Field4::init(Data4& data, const char* name) {
  // Cleared first so any failure leaves the object unbound.
  m_field = nullptr;
  if (!data.isValid() || name == nullptr) return engine::kErrFieldName;
  m_field = data.table()->field(std::string_view(name));
  return m_field != nullptr ? 0 : engine::kErrFieldName;
}

int Field4::init(Data4& data, int number) {
  m_field = data.isValid() ? data.table()->field(number) : nullptr;
  return m_field != nullptr ? 0 : engine::kErrFieldName;
}

char* Field4::ptr() {
  // An unbound field gives an empty string.
  if (m_field == nullptr) return const_cast<char*>("");
  return const_cast<char*>(m_field->raw().data());
}

const char* Field4::ptr() const { return m_field == nullptr ? "" : m_field->raw().data(); }

unsigned Field4::len() const { return m_field == nullptr ? 0u : static_cast<unsigned>(m_field->width()); }

void Field4::changed() { markChanged(); }

// Besides marking the record changed, it clears the field's null bit, so every successful assign
// below makes the field non-null.
void Field4::markChanged() {
  if (m_field == nullptr) return;
  engine::Table& t = m_field->table();
  t.markChanged();
  if (m_field->nullBit() >= 0) {
    if (unsigned char* b = nullFlagByte(t, m_field->nullBit())) *b &= static_cast<unsigned char>(~(1u << (m_field->nullBit() % 8)));
  }
}

int Field4::assign(const char* text, unsigned length) {
  if (m_field == nullptr) return engine::kErrFieldName;
  const std::string_view value(text == nullptr ? "" : text, text == nullptr ? 0 : length);
  // Compares the requested length to the field width before assigning. Memo and 'X' fields never
  // count as narrower.
  const bool narrower = !m_field->isMemo() && m_field->type() != 'X' && static_cast<unsigned>(m_field->width()) < length;
  engine::Status st = m_field->assign(value);
  if (!st.ok()) return reportStatus(m_field, st);
  markChanged();
  // -1 tells the caller the value was longer than the field: 8 bytes into a width-5 field still
  // assigns and returns -1.
  return narrower ? -1 : 0;
}

int Field4::assignField(const Field4& from) {
  if (m_field == nullptr || from.m_field == nullptr) return engine::kErrFieldName;
  engine::Status st = m_field->assignField(*from.m_field);
  if (!st.ok()) return reportStatus(m_field, st);
  markChanged();
  return 0;
}

int Field4::assignCurrency(const char* text) {
  if (m_field == nullptr) return engine::kErrFieldName;
  // Fields other than 'Y' take the text through Str4::assign unchanged; a null text parses as 0.
  if (m_field->type() != 'Y') return Str4::assign(text);
  engine::Status st = m_field->assignDouble(std::strtod(text == nullptr ? "0" : text, nullptr));
  if (!st.ok()) return reportStatus(m_field, st);
  markChanged();
  return 0;
}

int Field4::assignDateTime(const char* text) {
  if (m_field == nullptr) return engine::kErrFieldName;
  // Fields other than 'T' take the text as plain text.
  if (m_field->type() != 'T') return Str4::assign(text);
  const std::string value = text == nullptr ? std::string() : std::string(text);
  std::int32_t day = 0;
  std::int32_t ms = 0;
  // Text shorter than eight characters stores day 0 and time 0.
  if (value.size() >= 8) {
    day = engine::date::dayNumber(std::string_view(value).substr(0, 8));
    if (day < 0) return reportStatus(m_field, engine::Status::invalid(engine::kErrParameter, "\"" + value + "\" is not a date-time"));
    std::string digits;
    // After the date, only the digits are kept and padded to six with '0'. "19980305 13:45" keeps
    // "1345", pads to "134500", and stores ((13*60+45)*60)*1000 = 49500000 ms.
    for (std::size_t i = 8; i < value.size(); ++i)
      if (value[i] >= '0' && value[i] <= '9') digits += value[i];
    digits.resize(6, '0');
    const int h = std::atoi(digits.substr(0, 2).c_str());
    const int m = std::atoi(digits.substr(2, 2).c_str());
    const int s = std::atoi(digits.substr(4, 2).c_str());
    ms = ((h * 60 + m) * 60 + s) * 1000;
  }
  engine::Table& t = m_field->table();
  std::uint8_t* dst = t.mutableRecordBuffer() + offsetOf(*m_field);
  // The day number and milliseconds are written as two 4-byte values in native byte order,
  // straight into the record buffer.
  std::memcpy(dst, &day, 4);
  std::memcpy(dst + 4, &ms, 4);
  markChanged();
  return 0;
}

void Field4::assignNull() {
  if (m_field == nullptr) return;
  engine::Table& t = m_field->table();
  // Without a null bit, null is stored as an empty value.
  if (m_field->nullBit() < 0) {
    (void)m_field->assign("");
    t.markChanged();
    return;
  }
  if (unsigned char* b = nullFlagByte(t, m_field->nullBit())) {
    *b |= static_cast<unsigned char>(1u << (m_field->nullBit() % 8));
    t.markChanged();
  }
}

int Field4::assignUnicode(const wchar_t* text) {
  std::string utf8;
  // Each wchar_t is encoded by its range: under 0x80 takes one byte, under 0x800 two (U+00E9
  // becomes C3 A9), under 0x10000 three, and higher four. A null pointer gives an empty value.
  for (const wchar_t* p = text; p != nullptr && *p != L'\0'; ++p) {
    const auto c = static_cast<std::uint32_t>(*p);
    if (c < 0x80) {
      utf8 += static_cast<char>(c);
    } else if (c < 0x800) {
      utf8 += static_cast<char>(0xC0 | (c >> 6));
      utf8 += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      utf8 += static_cast<char>(0xE0 | (c >> 12));
      utf8 += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      utf8 += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      utf8 += static_cast<char>(0xF0 | (c >> 18));
      utf8 += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      utf8 += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      utf8 += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  // The UTF-8 is converted to the active code page before it is stored.
  const std::string bytes = dbtool::fromUtf8(utf8);
  return assign(bytes.data(), static_cast<unsigned>(bytes.size()));
}

long Field4::getLong() const { return m_field == nullptr ? 0 : static_cast<long>(m_field->asLong()); }

double Field4::getDouble() const { return m_field == nullptr ? 0.0 : m_field->asDouble(); }

char Field4::type() const { return m_field == nullptr ? '\0' : m_field->type(); }

int Field4::decimals() const { return m_field == nullptr ? 0 : m_field->decimals(); }

const char* Field4::name() const { return m_field == nullptr ? "" : m_field->name().c_str(); }

int Field4::isNull() const {
  // A field with no null bit is never null.
  if (m_field == nullptr || m_field->nullBit() < 0) return 0;
  const unsigned char* b = nullFlagByte(m_field->table(), m_field->nullBit());
  return b != nullptr && (*b & (1u << (m_field->nullBit() % 8))) != 0 ? 1 : 0;
}

bool Field4::assignLongDirect(long value) {
  // False means the caller must assign another way: the object is unbound or the field is 'C'.
  // True is returned even when the engine refused the value, and then nothing is marked changed.
  if (m_field == nullptr || m_field->type() == 'C') return false;
  if (m_field->assignLong(value).ok()) markChanged();
  return true;
}

bool Field4::assignDoubleDirect(double value) {
  if (m_field == nullptr || m_field->type() == 'C') return false;
  if (m_field->assignDouble(value).ok()) markChanged();
  return true;
}

// ---------------------------------------------------------------- memo

void Field4memo::load() const {
  // While an edit is open, the cached contents are kept so reading does not discard pending
  // changes. A non-memo field or a failed read leaves the cache empty.
  if (m_editing) return;
  m_contents.clear();
  if (field() == nullptr || !field()->isMemo()) return;
  auto text = field()->memo();
  if (text.ok()) m_contents = text.take();
}

char* Field4memo::ptr() {
  load();
  // Handing out a writable pointer opens an edit, which lasts until changed writes the contents
  // back.
  m_editing = true;
  return m_contents.data();
}

const char* Field4memo::ptr() const {
  load();
  return m_contents.c_str();
}

unsigned Field4memo::len() const {
  load();
  return static_cast<unsigned>(m_contents.size());
}

int Field4memo::setLen(unsigned length) {
  load();
  // Pads with blanks or cuts to the new length.
  m_contents.resize(length, ' ');
  m_editing = true;
  return 0;
}

void Field4memo::changed() {
  // The edit is closed even if the field is not a memo, so the next read reloads from the table.
  m_editing = false;
  if (field() == nullptr || !field()->isMemo()) return;
  if (field()->assignMemo(m_contents).ok()) markChanged();
}

void Field4memo::free() {
  // Drops the cache and its memory; pending edits are lost.
  m_contents.clear();
  m_contents.shrink_to_fit();
  m_editing = false;
}

// Reads the whole file in 4096-byte blocks. A failed open gives kErrOpen and a read error gives
// kErrRead. The bytes go through Field4::assign, not the memo cache.
int Field4memo::assignFile(const char* fileName) {
  if (field() == nullptr) return engine::kErrFieldName;
  std::FILE* f = fileName == nullptr ? nullptr : std::fopen(fileName, "rb");
  if (f == nullptr) return engine::kErrOpen;
  std::string bytes;
  char buf[4096];
  while (std::size_t n = std::fread(buf, 1, sizeof buf, f)) bytes.append(buf, n);
  const bool failed = std::ferror(f) != 0;
  std::fclose(f);
  if (failed) return engine::kErrRead;
  return Field4::assign(bytes.data(), static_cast<unsigned>(bytes.size()));
}

int Field4memo::writeStart(long totalLength) {
  m_pieces.clear();
  // The total length only reserves space; write appends whatever is given.
  if (totalLength > 0) m_pieces.reserve(static_cast<std::size_t>(totalLength));
  m_writing = true;
  return 0;
}

int Field4memo::write(const char* bytes, unsigned length) {
  // Pieces are accepted only between writeStart and writeFinish.
  if (!m_writing) return engine::kErrParameter;
  if (bytes != nullptr) m_pieces.append(bytes, length);
  return 0;
}

int Field4memo::writeFinish() {
  if (!m_writing) return engine::kErrParameter;
  m_writing = false;
  // All pieces are assigned in one call, and its result is returned.
  int rc = Field4::assign(m_pieces.data(), static_cast<unsigned>(m_pieces.size()));
  m_pieces.clear();
  return rc;
}
