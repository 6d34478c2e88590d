// data4.cpp: see dbtool/objects/data4.h.
#include "dbtool/objects/data4.h"

#include <cmath>
#include <string>
#include <vector>

#include "dbtool/objects/code4.h"
#include "objects/info_lists.h"
#include "objects/legacy_codes.h"

// Turns an engine status into a legacy return code through the table's engine; it needs m_table to
// be set.
int Data4::code(const engine::Status& st) const { return dbtool::legacy::fromStatus(m_table->engine(), st); }

// On failure it returns the engine's pending error code if one is set, and kErrOpen otherwise.
int Data4::open(Code4& code, const char* name) {
  m_table = name == nullptr ? nullptr : code.engine().open(name);
  return m_table != nullptr ? 0 : (code.errorCode() != 0 ? code.errorCode() : engine::kErrOpen);
}

// m_table is cleared first so any failure leaves this object unbound. The name and fields are
// required; tags go to tagSpecs even when null.
int Data4::create(Code4& code, const char* name, const FIELD4INFO* fields, const TAG4INFO* tags) {
  m_table = nullptr;
  if (name == nullptr || fields == nullptr) return engine::kErrParameter;
  m_table = code.engine().create(name, dbtool::fieldSpecs(fields), dbtool::tagSpecs(tags));
  return m_table != nullptr ? 0 : (code.errorCode() != 0 ? code.errorCode() : engine::kErrOpen);
}

// The engine reference is taken before the table is closed and forgotten, because it is still
// needed to convert the status after m_table is cleared. An unbound object returns 0.
int Data4::close() {
  if (m_table == nullptr) return 0;
  engine::Engine& handle = m_table->engine();
  engine::Status st = m_table->close();
  handle.forget(m_table);
  m_table = nullptr;
  return dbtool::legacy::fromStatus(handle, st);
}

// The pointer is into the table's own alias string and follows any later setAlias.
const char* Data4::alias() const { return m_table == nullptr ? "" : m_table->alias().c_str(); }

void Data4::setAlias(const char* alias) {
  if (m_table != nullptr && alias != nullptr) m_table->setAlias(alias);
}

// Like most members here, an unbound object gives kErrParameter.
int Data4::append() { return m_table == nullptr ? engine::kErrParameter : code(m_table->append()); }

int Data4::appendBlank() { return m_table == nullptr ? engine::kErrParameter : code(m_table->appendBlank()); }

int Data4::appendStart(int) {
  if (m_table == nullptr) return engine::kErrParameter;
  // The engine's appendStart keeps the buffer as it is: the current record
  // serves as the template of the new one.
  return code(m_table->appendStart());
}

void Data4::blank() {
  if (m_table != nullptr) m_table->blank();
}

void Data4::deleteRec() {
  if (m_table != nullptr) m_table->markDeleted();
}

void Data4::recall() {
  if (m_table != nullptr) m_table->recall();
}

int Data4::deleted() const { return m_table != nullptr && m_table->deleted() ? 1 : 0; }

// Record numbers below 1 move to end of file instead of failing.
int Data4::go(long recordNumber) {
  if (m_table == nullptr) return engine::kErrParameter;
  if (recordNumber < 1) return code(m_table->goEof());
  return code(m_table->go(static_cast<std::uint32_t>(recordNumber)));
}

int Data4::top() {
  if (m_table == nullptr) return engine::kErrParameter;
  int rc = code(m_table->top());
  // An empty table returns 0 from top but sits at end of file, and that is turned into kResultEof.
  return rc == 0 && m_table->eof() ? engine::kResultEof : rc;
}

int Data4::bottom() {
  if (m_table == nullptr) return engine::kErrParameter;
  int rc = code(m_table->bottom());
  return rc == 0 && m_table->eof() ? engine::kResultEof : rc;
}

int Data4::skip(long count) {
  if (m_table == nullptr) return engine::kErrParameter;
  return dbtool::legacy::fromSkip(m_table->engine(), m_table->skip(count));
}

int Data4::goEof() { return m_table == nullptr ? engine::kErrParameter : code(m_table->goEof()); }

// A negative result from top is returned as it is. Any other result, including the end-of-file
// result of an empty table, still goes on to the step back.
int Data4::goBof() {
  if (m_table == nullptr) return engine::kErrParameter;
  int rc = top();
  if (rc < 0) return rc;
  // One step back from the first record sets the beginning-of-file mark.
  return dbtool::legacy::fromSkip(m_table->engine(), m_table->skip(-1));
}

// With no table, both eof and bof report 1.
int Data4::eof() const { return m_table == nullptr || m_table->eof() ? 1 : 0; }

int Data4::bof() const { return m_table == nullptr || m_table->bof() ? 1 : 0; }

int Data4::seek(const char* key) {
  if (m_table == nullptr) return engine::kErrParameter;
  return dbtool::legacy::fromSeek(m_table->engine(), m_table->seek(key == nullptr ? "" : key));
}

// Only the first length bytes form the key, so ("ABCD", 2) seeks "AB". A null key or a negative
// length seeks the empty key.
int Data4::seek(const char* key, int length) {
  if (m_table == nullptr) return engine::kErrParameter;
  std::string_view k(key == nullptr ? "" : key, key == nullptr || length < 0 ? 0 : static_cast<std::size_t>(length));
  return dbtool::legacy::fromSeek(m_table->engine(), m_table->seek(k));
}

int Data4::seek(double value) {
  if (m_table == nullptr) return engine::kErrParameter;
  return dbtool::legacy::fromSeek(m_table->engine(), m_table->seekDouble(value));
}

int Data4::seekNext(const char* key) {
  if (m_table == nullptr) return engine::kErrParameter;
  return dbtool::legacy::fromSeek(m_table->engine(), m_table->seekNext(key == nullptr ? "" : key));
}

int Data4::seekNext(const char* key, int length) {
  if (m_table == nullptr) return engine::kErrParameter;
  std::string_view k(key == nullptr ? "" : key, key == nullptr || length < 0 ? 0 : static_cast<std::size_t>(length));
  return dbtool::legacy::fromSeek(m_table->engine(), m_table->seekNext(k));
}

void Data4::select(TAG4St* tag) {
  if (m_table != nullptr) m_table->select(tag);
}

// A null name clears the selection, and seeks and skips then use whatever order the table has with
// no tag. An unknown name returns kErrTagName and leaves the selection as it was.
int Data4::select(const char* tagName) {
  if (m_table == nullptr) return engine::kErrParameter;
  if (tagName == nullptr) {
    m_table->select(nullptr);
    return 0;
  }
  TAG4St* tag = m_table->tag(tagName);
  if (tag == nullptr) return engine::kErrTagName;
  m_table->select(tag);
  return 0;
}

TAG4St* Data4::tagSelected() const { return m_table == nullptr ? nullptr : m_table->selected(); }

// Falls back to the first tag when none is selected.
TAG4St* Data4::tagDefault() const {
  if (m_table == nullptr) return nullptr;
  return m_table->selected() != nullptr ? m_table->selected() : m_table->firstTag();
}

// Does nothing and reports success.
int Data4::tagSync(TAG4St*) { return 0; }

int Data4::lock(long recordNumber) {
  if (m_table == nullptr) return engine::kErrParameter;
  // Record numbers below 1 cannot be locked and give kErrLock.
  if (recordNumber < 1) return engine::kErrLock;
  return code(m_table->lockRecord(static_cast<std::uint32_t>(recordNumber)));
}

int Data4::lockAll() { return m_table == nullptr ? engine::kErrParameter : code(m_table->lockFile()); }

int Data4::lockAppend() { return m_table == nullptr ? engine::kErrParameter : code(m_table->lockAppend()); }

int Data4::unlock() {
  if (m_table != nullptr) m_table->unlock();
  return 0;
}

int Data4::pack() { return m_table == nullptr ? engine::kErrParameter : code(m_table->pack()); }

int Data4::reindex() { return m_table == nullptr ? engine::kErrParameter : code(m_table->reindex()); }

// Only a range covering the whole table is done, through zap. With 10 records, (1, 10) empties the
// table, while (2, 9) returns kErrParameter.
int Data4::zap(long first, long count) {
  if (m_table == nullptr) return engine::kErrParameter;
  const long total = static_cast<long>(m_table->recordCount());
  if (first <= 1 && count >= total) return code(m_table->zap());
  return engine::kErrParameter;
}

int Data4::flush() { return m_table == nullptr ? engine::kErrParameter : code(m_table->flush()); }

int Data4::refresh() { return m_table == nullptr ? engine::kErrParameter : code(m_table->refreshRecord()); }

// Only the current record, or -1 for it, may be written. The record is marked changed first, so
// write runs even when nothing was assigned.
int Data4::write(long recordNumber) {
  if (m_table == nullptr) return engine::kErrParameter;
  if (recordNumber != -1 && recordNumber != static_cast<long>(m_table->recordNumber())) return engine::kErrParameter;
  m_table->markChanged();
  return code(m_table->write());
}

// The const is cast away so callers can write straight into the table's record buffer.
char* Data4::record() const {
  return m_table == nullptr ? nullptr : reinterpret_cast<char*>(const_cast<std::uint8_t*>(m_table->recordBuffer()));
}

long Data4::recCount() { return m_table == nullptr ? 0 : static_cast<long>(m_table->recordCount()); }

long Data4::recNo() const { return m_table == nullptr ? 0 : static_cast<long>(m_table->recordNumber()); }

unsigned Data4::recWidth() const { return m_table == nullptr ? 0u : static_cast<unsigned>(m_table->recordLength()); }

int Data4::numFields() const { return m_table == nullptr ? 0 : m_table->fieldCount(); }

int Data4::fieldNumber(const char* name) const {
  return m_table == nullptr || name == nullptr ? 0 : m_table->fieldNumber(name);
}

FIELD4St* Data4::field(int number) const { return m_table == nullptr ? nullptr : m_table->field(number); }

FIELD4St* Data4::field(const char* name) const {
  return m_table == nullptr || name == nullptr ? nullptr : m_table->field(std::string_view(name));
}

// Gives (recNo - 1) / (count - 1), so record 3 of 5 gives 0.5. End of file or an empty table gives
// 1.0, and a one-record table gives 0.0.
double Data4::position() {
  if (m_table == nullptr) return 0.0;
  const double count = m_table->recordCount();
  if (m_table->eof() || count < 1) return 1.0;
  if (count < 2) return 0.0;
  return (static_cast<double>(m_table->recordNumber()) - 1.0) / (count - 1.0);
}

// A fraction above 1 or an empty table moves to end of file: kResultEof if that worked, kErrRead
// if not. Negative fractions become 0. With 5 records, 0.5 goes to 1 + lround(2) = record 3.
int Data4::position(double fraction) {
  if (m_table == nullptr) return engine::kErrParameter;
  const long count = static_cast<long>(m_table->recordCount());
  if (count < 1 || fraction > 1.0) return goEof() == 0 ? engine::kResultEof : engine::kErrRead;
  if (fraction < 0) fraction = 0;
  return go(1 + std::lround(fraction * static_cast<double>(count - 1)));
}
