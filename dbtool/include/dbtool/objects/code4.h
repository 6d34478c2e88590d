// code4.h: Code4, the engine handle of the exported object layer. It owns one
// engine::Engine; every table opened through it belongs to that engine until
// closed. The legacy table functions (legacy_tables.h) take a Code4.
// Results follow the exported conventions: 0 success, negative engine error
// values on failure. Features this engine does not have (transactions, log
// files, client/server connections, compression, encryption) keep their
// methods: they change nothing and return -1.
#pragma once

#include <memory>
#include <string>

#include "dbtool/legacy_types.h"
#include "engine/engine.h"

class Code4 {
 public:
  Code4();
  ~Code4();
  Code4(const Code4&) = delete;
  Code4& operator=(const Code4&) = delete;

  engine::Engine& engine() { return *m_engine; }
  const engine::Engine& engine() const { return *m_engine; }

  // The engine's own initialisation: closes every table, returns every
  // setting to the engine's default and clears the error code and log name.
  int init();
  // Closes every table (the handle stays usable).
  int initUndo();
  int closeAll();
  // Group locks are not queued by this engine: lock() has nothing to take.
  int lock() { return 0; }
  // Releases every lock on every table of the handle.
  int unlock();
  int flush();

  // Reports `code` as the engine would (error code, error log); returns it.
  int error(int code, const char* text1 = nullptr, const char* text2 = nullptr);
  // A short English text for an engine error value.
  static const char* errorText(int code);
  int errorCode() const { return m_engine->errorCode(); }
  void setErrorCode(int code) { m_engine->setErrorCode(code); }
  // Names the engine's error log; every reported error appends a line to it.
  void setErrorLog(const char* fileName);

  // Settings (engine::Settings), in the legacy integer form.
  int accessMode() const { return m_engine->settings().accessMode; }
  void setAccessMode(int mode) { m_engine->settings().accessMode = mode == 1 ? 1 : 0; }
  int autoOpen() const { return m_engine->settings().autoOpen ? 1 : 0; }
  void setAutoOpen(int on) { m_engine->settings().autoOpen = on != 0; }
  int errOpen() const { return m_engine->settings().errOpen ? 1 : 0; }
  void setErrOpen(int on) { m_engine->settings().errOpen = on != 0; }
  int errFieldName() const { return m_engine->settings().fieldNameErrors ? 1 : 0; }
  void setErrFieldName(int on) { m_engine->settings().fieldNameErrors = on != 0; }
  int safety() const { return m_engine->settings().safety ? 1 : 0; }
  void setSafety(int on) { m_engine->settings().safety = on != 0; }
  int lockAttempts() const { return m_engine->settings().lockAttempts; }
  void setLockAttempts(int attempts) { m_engine->settings().lockAttempts = attempts; }
  int readOnly() const { return m_engine->settings().readOnly ? 1 : 0; }
  void setReadOnly(int on) { m_engine->settings().readOnly = on != 0; }
  int compatibility() const { return m_engine->settings().compatibility; }
  void setCompatibility(int level) { m_engine->settings().compatibility = level; }

  // Time-out of client/server calls in seconds: kept, without effect here.
  long timeout() const { return m_timeoutSeconds; }
  void setTimeout(long seconds) { m_timeoutSeconds = seconds; }

  // Not supported by this engine: no effect, result -1.
  int tranStart();
  int tranCommit();
  int tranRollback();
  int logOpen(const char* fileName = nullptr, const char* userId = nullptr);
  int logCreate(const char* fileName = nullptr, const char* userId = nullptr);
  int connect(const char* serverId = nullptr, const char* processId = nullptr, const char* userName = nullptr,
              const char* password = nullptr, const char* protocol = nullptr);
  int compress(int level);
  int encrypt(const char* key, int keyLength);

  // Index files of this engine are compound indexes.
  const char* indexExtension() const { return "cdx"; }
  int indexBlockSize() const { return 512; }

  // Picture used by Date4::format when none is given ("CCYYMMDD" by default).
  const char* dateFormat() const { return m_dateFormat.c_str(); }
  int setDateFormat(const char* picture);

  // The open table with that alias (case-insensitive), or null.
  DATA4St* data(const char* alias) const;

 private:
  std::unique_ptr<engine::Engine> m_engine;
  long m_timeoutSeconds = 0;
  std::string m_dateFormat = "CCYYMMDD";
};
