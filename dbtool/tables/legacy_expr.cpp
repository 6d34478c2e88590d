// legacy_expr.cpp: the global expression, one-off evaluation and the
// hand-driven relation refresh (legacy_tables.h).
#include <string>

#include "dbtool/legacy_report.h"
#include "dbtool/legacy_tables.h"
#include "dbtool/objects/expr4.h"
#include "dbtool/table_cursor.h"
#include "objects/legacy_codes.h"
#include "tables/call_site.h"

// The current parsed expression. Only e0parse2 replaces it, and e0string reads it; result points
// into the text returned by the last e0string.
EXPR4St* expr = nullptr;
char* result = nullptr;

namespace {

// Source names the fault report shows for this part of the library.
constexpr const char* kOldSource = "..\\P0old";
constexpr unsigned kEvalTooLongLine = 164;
constexpr unsigned kRelateTooLongLine = 110;

// Expression values handed out in 80-byte buffers: at most 79 characters.
constexpr std::size_t kValueCapacity = 80;

std::string g_resultText;
// The shared return buffer for e0eval2, which each call overwrites.
char g_evalBuffer[kValueCapacity];

// Refreshes one slave of a relation from its master's current record.
void refreshSlave(RELATE4St* relation) {
  DATA4St* slave = relation->slaveTable();
  if (slave == nullptr) return;
  std::string masterValue = relation->masterKey();
  if (masterValue.size() >= kValueCapacity) {
    dbtool::internalFault("lens >= 80", kOldSource, kRelateTooLongLine);
    masterValue.resize(dbtool::boundedLength(masterValue, kValueCapacity - 1));
  }
  // The slave's own selected tag wins over the tag given to the relation.
  TAG4St* tag = slave->selected() != nullptr ? slave->selected() : relation->slaveTag();
  auto matches = [&] {
    if (tag == nullptr || slave->eof()) return false;
    const std::string key = tag->currentKeyText();
    return key.size() >= masterValue.size() && key.compare(0, masterValue.size(), masterValue) == 0;
  };
  // Deleted records are stepped over only when the current key already matches. If that step lands
  // past the matching keys, the second check fails and the slave reads as empty.
  if (matches()) {
    engine::Status st = dbtool::TableCursor(*slave).skipDeletedForward();
    if (!st.ok()) (void)dbtool::legacy::fromStatus(slave->engine(), st);
  }
  if (matches()) return;
  // A fresh blank buffer that is never written (the next positioning drops
  // it): the slave reads as empty.
  if (slave->appendStart().ok()) {
    slave->blank();
  } else {
    (void)slave->goEof();
  }
}

// Refreshes parents before their children, so each child's master key comes from a record that is
// already refreshed.
void refreshTree(RELATE4St* relation) {
  refreshSlave(relation);
  for (RELATE4St* r : relation->slaves()) refreshTree(r);
}

}  // namespace

// Frees the previous expression before parsing, so a failed parse leaves expr null rather than
// pointing at the old expression.
void e0parse2(DATA4St* data, const char* text) {
  delete expr;
  expr = nullptr;
  if (data == nullptr) return;
  auto parsed = dbtool::parseExpression(data, text);
  if (!parsed.ok()) {
    (void)dbtool::legacy::fromStatus(data->engine(), parsed.status());
    return;
  }
  // expr now owns the parsed object; the next e0parse2 deletes it.
  expr = parsed.take().release();
}

char* e0string() {
  g_resultText.clear();
  if (expr != nullptr) {
    g_resultText = dbtool::expressionText(*expr);
    // The text is cut to the parsed length. Example: with a length of 10 and a 14-character value,
    // e0string returns the first 10 characters.
    const auto length = static_cast<std::size_t>(expr->parsed->length());
    if (g_resultText.size() > length) g_resultText.resize(length);
  }
  result = g_resultText.data();
  return result;
}

// Parses and evaluates text once and leaves expr untouched. Values of 80 characters or more are
// reported, then copied with the buffer's size as the bound.
char* e0eval2(DATA4St* data, const char* text) {
  g_evalBuffer[0] = '\0';
  if (data == nullptr) return g_evalBuffer;
  auto parsed = dbtool::parseExpression(data, text);
  if (!parsed.ok()) {
    (void)dbtool::legacy::fromStatus(data->engine(), parsed.status());
    return g_evalBuffer;
  }
  const std::string value = dbtool::expressionText(**parsed);
  if (value.size() >= kValueCapacity) dbtool::internalFault("lens >= 80", kOldSource, kEvalTooLongLine);
  dbtool::copyBounded(g_evalBuffer, sizeof g_evalBuffer, value);
  return g_evalBuffer;
}

// Always returns 0. The relation is handed back even when adding the slave failed, and the unnamed
// int argument is ignored.
int x0relate(DATA4St* master, const char* masterExpression, DATA4St* slave, TAG4St* slaveTag, int,
             RELATE4St** relation) {
  if (master == nullptr || slave == nullptr || masterExpression == nullptr) return 0;
  RELATE4St* top = master->engine().createRelation(master);
  auto added = top->createSlave(slave, masterExpression, slaveTag);
  if (!added.ok()) (void)dbtool::legacy::fromStatus(master->engine(), added.status());
  if (relation != nullptr) *relation = top;
  return 0;
}

void p0relate(RELATE4St* relation) {
  if (relation != nullptr) refreshTree(relation);
}
