// code4.cpp: see dbtool/objects/code4.h.
#include "dbtool/objects/code4.h"

#include "engine/status.h"
#include "objects/legacy_codes.h"

// Each Code4 owns one engine for its whole life, and the tables opened through it live in that
// engine.
Code4::Code4() : m_engine(std::make_unique<engine::Engine>()) {}

Code4::~Code4() = default;

// Closes every table before it resets settings, error state and the date picture. It returns
// closeAll's result, not the result of the resets.
int Code4::init() {
  int first = m_engine->closeAll();
  m_engine->settings() = engine::Settings{};
  m_engine->setErrorCode(0);
  m_engine->setErrorLog(std::string());
  m_dateFormat = "CCYYMMDD";
  return first;
}

// Only closes tables; settings, error log and date picture keep their values.
int Code4::initUndo() { return m_engine->closeAll(); }

int Code4::closeAll() { return m_engine->closeAll(); }

// Always reports 0 whatever the engine does.
int Code4::unlock() {
  m_engine->unlockAll();
  return 0;
}

int Code4::flush() { return m_engine->flushAll(); }

// Builds "<text of code>: text1 text2" with each part added only when given, so kErrOpen with
// "a.dbf" and null gives "Opening file: a.dbf". The return value is whatever the engine's report
// gives back.
int Code4::error(int code, const char* text1, const char* text2) {
  std::string message = errorText(code);
  if (text1 != nullptr) message += std::string(": ") + text1;
  if (text2 != nullptr) message += std::string(" ") + text2;
  return m_engine->report(engine::Status(engine::StatusCode::InvalidArgument, code, message));
}

// Returns static texts, and any code not listed maps to "Unknown error".
const char* Code4::errorText(int code) {
  switch (code) {
    case 0: return "No error";
    case engine::kErrLock: return "Locking";
    case engine::kErrOpen: return "Opening file";
    case engine::kErrRead: return "Reading file";
    case engine::kErrSeek: return "Seeking";
    case engine::kErrWrite: return "Writing file";
    case engine::kErrData: return "Data file format";
    case engine::kErrFieldName: return "Unknown field name";
    case engine::kErrIndex: return "Index file format";
    case engine::kErrTagName: return "Unknown tag name";
    case engine::kErrExpression: return "Expression";
    case engine::kErrUnknownFunction: return "Unknown function";
    case engine::kErrParameter: return "Parameter";
    case engine::kErrMemory: return "Out of memory";
    case engine::kResultLocked: return "Locked by another user";
    default: return "Unknown error";
  }
}

// A null name is passed on as an empty name.
void Code4::setErrorLog(const char* fileName) { m_engine->setErrorLog(fileName != nullptr ? fileName : ""); }

// Transactions, logs, connect, compress and encrypt only return kNotSupported and change nothing.
int Code4::tranStart() { return dbtool::legacy::kNotSupported; }
int Code4::tranCommit() { return dbtool::legacy::kNotSupported; }
int Code4::tranRollback() { return dbtool::legacy::kNotSupported; }
int Code4::logOpen(const char*, const char*) { return dbtool::legacy::kNotSupported; }
int Code4::logCreate(const char*, const char*) { return dbtool::legacy::kNotSupported; }
int Code4::connect(const char*, const char*, const char*, const char*, const char*) {
  return dbtool::legacy::kNotSupported;
}
int Code4::compress(int) { return dbtool::legacy::kNotSupported; }
int Code4::encrypt(const char*, int) { return dbtool::legacy::kNotSupported; }

// A null or empty picture is refused and the current picture stays.
int Code4::setDateFormat(const char* picture) {
  if (picture == nullptr || *picture == '\0') return engine::kErrParameter;
  m_dateFormat = picture;
  return 0;
}

// A null alias gives null without asking the engine.
DATA4St* Code4::data(const char* alias) const {
  return alias == nullptr ? nullptr : m_engine->findAlias(alias);
}
